/*
 * Checks how caller text becomes the bytes a printer expects, by way of Windows-1250, and how
 * printer bytes are turned back. One table of the Polish letters drives the tests of the byte
 * mapping in both directions and of the Unicode table. The UTF-8 tests cover encoding, decoding
 * and the well-formedness rule. The last group runs the whole path through appendAsPrinterText,
 * where encoding 1 means Windows-1250 and 2 means UTF-8, with Windows-1250 as the fallback for
 * text that is not well formed.
 */
#include "protocol/charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tavo {
namespace {

// The default length suits literals, whose NUL ends the copy earlier. A field that may lack its
// NUL needs its real width passed as maxLength, or the call would read beyond it.
std::string printerText(const char* text, int32_t textEncoding, size_t maxLength = 256) {
  std::string out;
  appendAsPrinterText(out, text, maxLength, textEncoding);
  return out;
}

// Builds the string from a range, so zero bytes are kept and no hex escape can run into a
// following letter.
std::string bytes(std::initializer_list<uint8_t> values) {
  return std::string(values.begin(), values.end());
}

// The 18 Polish letters as Windows-1250 byte, Unicode code point and the
// byte the printer expects.
struct PolishLetter {
  uint8_t cp1250;
  uint16_t codePoint;
  uint8_t printer;
};

// Several printer bytes are also the Windows-1250 bytes of other letters, so the conversion must
// be applied exactly once. Ł is 0xA3 and becomes 0x9C; a second pass would take that for ś and
// give 0x9E.
constexpr PolishLetter kLetters[] = {
    {0x8C, 0x015A, 0x98}, {0x8F, 0x0179, 0xA0}, {0x9C, 0x015B, 0x9E}, {0x9F, 0x017A, 0xA6},
    {0xA3, 0x0141, 0x9C}, {0xA5, 0x0104, 0x8F}, {0xAF, 0x017B, 0xA1}, {0xB3, 0x0142, 0x92},
    {0xB9, 0x0105, 0x86}, {0xBF, 0x017C, 0xA7}, {0xC6, 0x0106, 0x95}, {0xCA, 0x0118, 0x90},
    {0xD1, 0x0143, 0xA5}, {0xD3, 0x00D3, 0xA3}, {0xE6, 0x0107, 0x8D}, {0xEA, 0x0119, 0x91},
    {0xF1, 0x0144, 0xA4}, {0xF3, 0x00F3, 0xA2},
};

bool isPolishLetter(uint8_t byte) {
  for (const PolishLetter& letter : kLetters) {
    if (letter.cp1250 == byte) return true;
  }
  return false;
}

TEST(PrinterCharset, MovesEachPolishLetter) {
  for (const PolishLetter& letter : kLetters) {
    SCOPED_TRACE(letter.cp1250);
    EXPECT_EQ(toPrinterCharset(letter.cp1250), letter.printer);
    EXPECT_EQ(fromPrinterCharset(letter.printer), letter.cp1250);
    // The table covers the upper half of the code page, so its index is the byte less 0x80.
    EXPECT_EQ(kCp1250ToUnicode[letter.cp1250 - 0x80], letter.codePoint);
  }
}

// Together with the test above this covers all 256 input bytes. The mapping is not one-to-one:
// 0x98 stays 0x98, and Ś (0x8C) is moved there too.
TEST(PrinterCharset, LeavesEveryOtherByteUnchanged) {
  for (int byte = 0; byte < 256; ++byte) {
    if (isPolishLetter(static_cast<uint8_t>(byte))) continue;
    EXPECT_EQ(toPrinterCharset(static_cast<uint8_t>(byte)), byte) << byte;
  }
}

TEST(PrinterCharset, InverseTakesTargetsBackToTheirLetters) {
  // 0x9C is both the byte of ś and the printer's byte for Ł: rendering
  // printer output must give Ł.
  EXPECT_EQ(fromPrinterCharset(0x9C), 0xA3);
  // Not the target of any letter, although ą's source byte.
  EXPECT_EQ(fromPrinterCharset(0xB9), 0xB9);
  EXPECT_EQ(fromPrinterCharset('A'), 'A');
  for (const PolishLetter& letter : kLetters) {
    // The round trip holds when it starts from a letter. Started from a printer byte it may not:
    // 0xB9 comes back as 0xB9, yet toPrinterCharset turns that into 0x86.
    EXPECT_EQ(fromPrinterCharset(toPrinterCharset(letter.cp1250)), letter.cp1250);
  }
}

// Zero marks a byte without a character, and the round trip test below skips bytes by that mark.
TEST(Cp1250Table, UndefinedBytesHoldZero) {
  for (int byte : {0x81, 0x83, 0x88, 0x90, 0x98}) {
    EXPECT_EQ(kCp1250ToUnicode[byte - 0x80], 0) << byte;
  }
}

TEST(Cp1250Table, SpotValuesOfTheCodePage) {
  EXPECT_EQ(kCp1250ToUnicode[0x80 - 0x80], 0x20AC);  // €
  EXPECT_EQ(kCp1250ToUnicode[0x96 - 0x80], 0x2013);  // en dash
  EXPECT_EQ(kCp1250ToUnicode[0xA0 - 0x80], 0x00A0);  // no-break space
  EXPECT_EQ(kCp1250ToUnicode[0xFF - 0x80], 0x02D9);  // dot above
}

TEST(Cp1250Table, EveryDefinedByteSurvivesARoundTripThroughUtf8) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (kCp1250ToUnicode[byte - 0x80] == 0) continue;
    const char cp1250 = static_cast<char>(byte);
    // A single char with no NUL behind it, so the conversion must go by the length given.
    const std::string utf8 = cp1250ToUtf8(&cp1250, 1);
    ASSERT_TRUE(isWellFormedUtf8(utf8.data(), utf8.size())) << byte;
    EXPECT_EQ(utf8ToCp1250(utf8.data(), utf8.size()), std::string(1, cp1250)) << byte;
  }
}

TEST(Cp1250ToUtf8, EncodesTwoAndThreeByteForms) {
  // The literal is split because "d" is a hex digit and would become part of the escape before it.
  // Ł is U+0141, whose upper bits give 0xC5 and lower six bits 0x81.
  EXPECT_EQ(cp1250ToUtf8("\xA3\xF3"
                         "d\x9F",
                         4),
            "\xC5\x81\xC3\xB3"
            "d\xC5\xBA");
  // U+20AC needs more than 11 bits and therefore takes the three-byte form.
  EXPECT_EQ(cp1250ToUtf8("\x80", 1), "\xE2\x82\xAC");
  // Each undefined byte gives its own question mark, so the number of characters is kept.
  EXPECT_EQ(cp1250ToUtf8("\x81\x98", 2), "??");
  EXPECT_EQ(cp1250ToUtf8("abc", 3), "abc");
}

struct Utf8Case {
  const char* name;
  std::string text;
  bool wellFormed;
};

TEST(IsWellFormedUtf8, FollowsTheDriverRule) {
  // The rule checks the lead byte, the number of continuation bytes and overlong forms, but
  // neither surrogates nor the upper limit of Unicode. E0 A0 80 is U+0800, the first character
  // that needs three bytes, so a second byte below A0 after E0 is overlong; after F0 the limit is
  // 90. The Windows-1250 word fails at once, since 0xA3 is a continuation byte with no lead.
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii", "abc", true},
      {"two-byte", bytes({0xC5, 0x81}), true},
      {"three-byte", bytes({0xE2, 0x82, 0xAC}), true},
      {"E0 with A0", bytes({0xE0, 0xA0, 0x80}), true},
      {"four-byte", bytes({0xF0, 0x9F, 0x98, 0x80}), true},
      {"F4 above U+10FFFF is not rejected", bytes({0xF4, 0x90, 0x80, 0x80}), true},
      {"surrogate is not rejected", bytes({0xED, 0xA0, 0x80}), true},
      {"lone continuation", bytes({0x80}), false},
      {"continuation after a sequence", bytes({0xC5, 0x81, 0x81}), false},
      {"continuation after ascii", bytes({'a', 0xBF}), false},
      {"truncated two-byte", bytes({0xC5}), false},
      {"truncated three-byte", bytes({0xE2, 0x82}), false},
      {"truncated four-byte", bytes({0xF0, 0x9F, 0x98}), false},
      {"ascii in place of a continuation", bytes({0xE2, 'a', 0xAC}), false},
      {"overlong C0", bytes({0xC0, 0x80}), false},
      {"overlong C1", bytes({0xC1, 0xBF}), false},
      {"overlong E0 80", bytes({0xE0, 0x80, 0x80}), false},
      {"overlong E0 9F", bytes({0xE0, 0x9F, 0xBF}), false},
      {"overlong F0 80", bytes({0xF0, 0x80, 0x80, 0x80}), false},
      {"overlong F0 8F", bytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
      {"F8 lead", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false},
      {"FF lead", bytes({0xFF}), false},
      {"windows-1250 word", bytes({0xA3, 0xF3, 'd', 0x9F}), false},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(isWellFormedUtf8(c.text.data(), c.text.size()), c.wellFormed) << c.name;
  }
}

TEST(Utf8ToCp1250, MalformedInputGivesOneMarkPerBadByte) {
  // Never reads past the given length, even for a cut-off sequence.
  const std::string cut = bytes({'a', 0xE2, 0x82});
  // Both bytes of the cut-off sequence count as bad and give a mark each, whereas a complete
  // character outside the code page gives a single one.
  EXPECT_EQ(utf8ToCp1250(cut.data(), cut.size()), "a??");
}

TEST(AppendAsPrinterText, Cp1250CallerGetsOnlyTheLetterMoves) {
  EXPECT_EQ(printerText("\xA3\xF3"
                        "d\x9F",
                        1),
            bytes({0x9C, 0xA2, 0x64, 0xA6}));
}

struct Utf8Translation {
  const char* name;
  std::string utf8;
  std::string sent;
};

TEST(AppendAsPrinterText, Utf8CallerIsDecodedAndTranslated) {
  // Two steps run one after the other: C5 81 decodes to U+0141, which is 0xA3 in Windows-1250, and
  // that moves to 0x9C for the printer. The euro sign stops at 0x80, as it is no Polish letter.
  // U+0081 gives a question mark because the code page has no character at byte 0x81.
  const Utf8Translation cases[] = {
      {"Lodz", bytes({0xC5, 0x81, 0xC3, 0xB3, 0x64, 0xC5, 0xBA}), bytes({0x9C, 0xA2, 0x64, 0xA6})},
      {"euro", bytes({0xE2, 0x82, 0xAC}), bytes({0x80})},
      {"en dash", bytes({0xE2, 0x80, 0x93}), bytes({0x96})},
      {"outside the code page", bytes({0xC4, 0x80}), "?"},
      {"four-byte character", bytes({'x', 0xF0, 0x9F, 0x98, 0x80, 'y'}), "x?y"},
      {"C1 control is not in the code page", bytes({0xC2, 0x81}), "?"},
      {"ascii", "Paragon 1", "Paragon 1"},
  };
  for (const Utf8Translation& c : cases) {
    EXPECT_EQ(printerText(c.utf8.c_str(), 2), c.sent) << c.name;
  }
}

TEST(AppendAsPrinterText, Cp1250BytesFromAUtf8CallerAreServedAsCp1250) {
  // 0xA3 cannot begin a UTF-8 character, so the text is read as Windows-1250 despite encoding 2
  // and gives the same bytes as with encoding 1.
  EXPECT_EQ(printerText("\xA3\xF3"
                        "d\x9F",
                        2),
            bytes({0x9C, 0xA2, 0x64, 0xA6}));
}

TEST(AppendAsPrinterText, EmptyAndNullTextAppendNothing) {
  for (int32_t encoding : {1, 2}) {
    std::string out = "keep";
    appendAsPrinterText(out, "", 10, encoding);
    appendAsPrinterText(out, nullptr, 10, encoding);
    // A length of zero wins over text that is present.
    appendAsPrinterText(out, "abc", 0, encoding);
    EXPECT_EQ(out, "keep");
  }
}

TEST(AppendAsPrinterText, AppendsToWhatIsAlreadyThere) {
  std::string out = "1$l";
  appendAsPrinterText(out,
                      "\xB3"
                      "a",
                      10, 1);
  EXPECT_EQ(out,
            "1$l"
            "\x92"
            "a");
}

TEST(AppendAsPrinterText, StopsAtTheFirstNul) {
  // The letters behind the NUL stand for old contents of a fixed-width field. The length is an
  // upper limit, not a count of bytes to send.
  const char field[8] = {'a', 'b', '\0', 'c', 'd', '\0', '\0', '\0'};
  EXPECT_EQ(printerText(field, 1, sizeof field), "ab");
}

TEST(AppendAsPrinterText, NeverReadsPastAnUnterminatedField) {
  // A record whose text field is filled to its width with no NUL; the
  // bytes behind it belong to the next field.
  struct Record {
    // Arrays of char need no padding, so next follows name directly and reading one byte too many
    // would add an "X" to the result.
    char name[4];
    char next[4];
  } record;
  std::memcpy(record.name,
              "\xA3\xF3"
              "d\x9F",
              4);
  std::memcpy(record.next, "XYZ", 4);
  for (int32_t encoding : {1, 2}) {
    EXPECT_EQ(printerText(record.name, encoding, sizeof record.name),
              bytes({0x9C, 0xA2, 0x64, 0xA6}));
  }
  // Unlike the bytes before, "abcd" is well-formed UTF-8, so the field width is also tested where
  // no fallback to Windows-1250 takes place.
  std::memcpy(record.name, "abcd", 4);
  EXPECT_EQ(printerText(record.name, 2, sizeof record.name), "abcd");
}

}  // namespace
}  // namespace tavo
