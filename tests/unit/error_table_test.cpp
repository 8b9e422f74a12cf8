/*
 * Checks how error codes become the Windows-1250 text that an application reads from a fixed-size
 * field, and checks the table behind that text. The message tests go through a helper that hands
 * translateError a dirty field and returns what stands before the first zero byte. The tests on
 * clearing, cutting and missing fields call translateError directly and put marker bytes where it
 * must not write. The remaining tests read kErrorTable and errorTableText themselves, for row
 * order, the stored form of a text and its bytes. No test keeps state for another, so they can run
 * in any order.
 */
#include "protocol/error_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tavo {
namespace {

// Also the limit for the table itself: the last test requires every row, with its prefix where it
// has one, to stay below this size.
constexpr size_t kMessageFieldSize = 200;  // LastError.message
// Neither zero nor a byte of the messages written next to it, so both clearing and copying too far
// would change it.
constexpr char kMarker = '\x7E';

// The message as the application would read it from its record.
std::string messageFor(int32_t code) {
  char field[kMessageFieldSize];
  // Without this fill a call that wrote nothing could pass for an empty message; with it the
  // result would be 200 letters x.
  std::memset(field, 'x', sizeof field);
  translateError(code, field, sizeof field);
  const char* begin = field;
  // The search stops at the field's end, so a message left without its zero byte gives a wrong
  // 200-byte string and not a read past the array.
  const char* end = std::find(begin, begin + sizeof field, '\0');
  return std::string(begin, end);
}

struct ExpectedMessage {
  int32_t code;
  std::string message;
};

TEST(TranslateError, GivesTheMessageByteForByte) {
  // A literal is split after an escape when the next letter is a hex digit, because a hex escape
  // takes in every hex digit that follows: \xB9 directly before "d" would be read as one number.
  // Before "w" no split is needed.
  const ExpectedMessage cases[] = {
      // Suffix rows: "Błąd " plus a text with its own leading blank.
      {2,
       "B\xB3\xB9"
       "d  transmisji"},
      {1032,
       "B\xB3\xB9"
       "d  transmisji"},
      {3,
       "B\xB3\xB9"
       "d  ilo\x9C"
       "ci parametr\xF3w"},
      {12, "Zmiana nagl\xF3wka niedozwolona"},
      {13, "Zmiana nagl\xF3wka niedozwolona"},
      {14, "Zmiana nagl\xF3wka niedozwolona"},
      {82, "Niedozwolony rozkaz"},
      {99, "Niedozwolony rozkaz"},
      {11, "Zla ilosc stawek PTU"},
      {1028,
       "B\xB3\xB9"
       "d  danych w\npamieci fisk."},
      {1071,
       "Niezako\xF1"
       "czony miesiac"},
      {1074, "Bledna grafika\nwydruku"},
      {1500,
       "B\xB3\xB9"
       "d  bazy zapasowej\npisu tre\x9C"
       "ci"},
      {1501,
       "B\xB3\xB9"
       "d  pami\xEA\xE6\nchroniona pe\xB3na"},
      {1502,
       "B\xB3\xB9"
       "d  weryfikacji\npami\xEA"
       "ci chronionej"},
      {1503, "Zmiana adresu serwera zablokowana"},
      {1504, "Obs\xB3uga eDokument\xF3w nie jest aktywna"},
      {1505,
       "B\xB3\xEA"
       "dna suma kontrolna programu PF"},
  };
  for (const ExpectedMessage& c : cases) {
    // The code is printed because several codes share one text, such as 12, 13 and 14, and the
    // text alone would not tell which row failed.
    EXPECT_EQ(messageFor(c.code), c.message) << c.code;
  }
}

// Rows from every stretch of the table, byte for byte. The unaccented
// words, "pararagonu" and "pozycjina" are the messages as tills have always
// shown them; a well-meant correction would break what operators look for.
TEST(TranslateError, KeepsTheListedSpellingsAcrossTheTable) {
  const ExpectedMessage cases[] = {
      {1, "Niezaprogramowany zegar"},
      {8, "Sprzedaz musi byc zerowa"},
      {17,
       "B\xB3\xB9"
       "d  ilosci towaru"},
      {20,
       "B\xB3\xB9"
       "d  wartosci towaru"},
      {27,
       "B\xB3\xB9"
       "d  kwoty SUMA lub OBNIZKA"},
      {31, "Przepelnienie stanu got\xF3wki"},
      {40, "Brak nagl\xF3wka"},
      {43,
       "B\xB3\xB9"
       "d  numeru pararagonu"},
      {84, "Przekroczona liczba wyslanych napisow"},
      {1000,
       "B\xB3\xB9"
       "d  inicjalizacji"},
      {1002, "Paragon juz rozpoczety"},
      {1011,
       "B\xB3\xB9"
       "d  nagl\xF3wka"},
      {1019, "Pamiec fiskalna z innego urzadzenia"},
      {1025, "Brak raport\xF3w w tym zakresie"},
      {1029, "Przekroczony limit pam. fisk."},
      {1036,
       "B\xB3\xB9"
       "d  nieprawidlowe logo graficzne"},
      {1046, "Brak danych"},
      {1054, "Brak dostepu"},
      {1070,
       "B\xB3\xB9"
       "d  graficznego nagl\xF3wka wydruku"},
      {1075, "Bledna grafika"},
      {1085, "Niezgodnosc daty/czasu z ostatnim zapisem w p.f."},
      {1092, "Brak pozycjina paragonie"},
      {1093,
       "B\xB3\xB9"
       "d  stanu statusu proces\xF3w"},
      {1094,
       "B\xB3\xB9"
       "d  konfiguracji harmonogram\xF3w"},
      {1098, "Brak/bledny numer NIP nabywcy"},
      {1105, "Bledna suma kontrolna programu/programu PF"},
      {1111, "Osiagnieto limit zerowan RAM"},
      {1117, "Obnizka/Narzut zabronion(a/y)"},
      {1118, "Osiagnieto maks. liczbe pozycji biletowych"},
      {1120, "Wydruk z pamieci chronionej nie jest otwarty"},
      {1121, "Identyczne stawki juz zaprogramowane"},
  };
  for (const ExpectedMessage& c : cases) {
    EXPECT_EQ(messageFor(c.code), c.message) << c.code;
  }
}

// The codes lie below the first row (0, -1), above the last (1506) and in gaps between rows. The
// lookup reports a missing row as a null pointer, while translateError turns it into an empty
// field.
TEST(TranslateError, UnknownCodesGiveAnEmptyMessage) {
  for (int32_t code : {0, -1, 52, 81, 100, 999, 1038, 1122, 1499, 1506}) {
    EXPECT_EQ(messageFor(code), "") << code;
    EXPECT_EQ(errorTableText(code), nullptr) << code;
  }
}

TEST(TranslateError, ClearsTheWholeFieldAndNothingBeyondIt) {
  char field[kMessageFieldSize + 1];
  std::memset(field, 'x', sizeof field);
  // The array is one byte longer than the size passed below, so this byte is the first one outside
  // the field.
  field[kMessageFieldSize] = kMarker;

  translateError(2, field, kMessageFieldSize);
  // The length is 16: five bytes of prefix and eleven of row text. Bytes 16 to 199 must then all
  // be zero, not just the first one after the text.
  const size_t length = std::strlen(
      "B\xB3\xB9"
      "d  transmisji");
  for (size_t i = length; i < kMessageFieldSize; ++i) {
    ASSERT_EQ(field[i], '\0') << i;
  }
  EXPECT_EQ(field[kMessageFieldSize], kMarker);

  // A later unknown code must not leave the earlier message behind.
  translateError(52, field, kMessageFieldSize);
  for (size_t i = 0; i < kMessageFieldSize; ++i) ASSERT_EQ(field[i], '\0') << i;
  EXPECT_EQ(field[kMessageFieldSize], kMarker);
}

TEST(TranslateError, CutsAMessageTooLongForTheField) {
  struct Cut {
    size_t fieldSize;
    std::string message;
  };
  // A field of n bytes holds n - 1 bytes of text and the closing zero. Size 6 therefore holds the
  // five-byte prefix, and size 8 adds two bytes of the row, its blank and the "t".
  const Cut cases[] = {
      {1, ""},
      {4, "B\xB3\xB9"},  // inside the prefix
      {6,
       "B\xB3\xB9"
       "d "},  // exactly the prefix
      {8,
       "B\xB3\xB9"
       "d  t"},  // into the suffix
  };
  for (const Cut& c : cases) {
    // Must stay larger than the largest size in the cases, since the byte at index fieldSize is
    // read below.
    char field[16];
    std::memset(field, kMarker, sizeof field);
    translateError(1032, field, c.fieldSize);
    EXPECT_EQ(std::string(field), c.message) << c.fieldSize;
    EXPECT_EQ(field[c.fieldSize], kMarker) << c.fieldSize;
  }
}

// With size 0 not even a closing zero may be written. The null pointer comes with a normal size,
// so the size cannot be what stops that write.
TEST(TranslateError, NoFieldIsNoWrite) {
  char field[4] = {kMarker, kMarker, kMarker, kMarker};
  translateError(2, field, 0);
  EXPECT_EQ(field[0], kMarker);
  translateError(2, nullptr, 200);  // must not crash
}

// The leading blank of a stored text marks a row that gets the prefix; row 1 has none and is given
// out as it stands.
TEST(ErrorTable, RowTextIsStoredWithoutThePrefix) {
  EXPECT_STREQ(errorTableText(2), " transmisji");
  EXPECT_STREQ(errorTableText(1), "Niezaprogramowany zegar");
}

TEST(ErrorTable, HasTheListedRowsInAscendingOrder) {
  // Has to change with each row added or removed. It is an ASSERT because the index of the last
  // row below depends on the count.
  ASSERT_EQ(kErrorTableRowCount, 152u);
  EXPECT_EQ(kErrorTable[0].code, 1);
  EXPECT_EQ(kErrorTable[kErrorTableRowCount - 1].code, 1505);
  for (size_t i = 1; i < kErrorTableRowCount; ++i) {
    // Strictly less, so a code listed twice fails as well as one out of order.
    EXPECT_LT(kErrorTable[i - 1].code, kErrorTable[i].code) << i;
  }
}

// Catches a text typed as UTF-8 or with a stray character: every byte must
// be printable ASCII, a line feed, or one of the Polish letters.
TEST(ErrorTable, TextsAreWindows1250AndFitTheField) {
  // Nine letters in both cases. A letter typed as UTF-8 is caught by its lead byte: "ó" would be
  // C3 B3, and C3 is not listed although B3 is.
  const std::string polish =
      "\x8C\x8F\x9C\x9F\xA3\xA5\xAF\xB3\xB9\xBF\xC6\xCA\xD1\xD3\xE6\xEA\xF1\xF3";
  for (size_t i = 0; i < kErrorTableRowCount; ++i) {
    const ErrorTableRow& row = kErrorTable[i];
    const std::string text = row.text;
    // Stops the test on an empty text, as text[0] and text.back() below need at least one byte.
    ASSERT_FALSE(text.empty()) << row.code;
    for (char byte : text) {
      // Works whether char is signed or not: B3 is either -77, below 0x20, or 179, above 0x7E, and
      // so goes on to the search in the Polish letters.
      const bool ascii = byte >= 0x20 && byte < 0x7F;
      EXPECT_TRUE(ascii || byte == '\n' || polish.find(byte) != std::string::npos)
          << row.code << " has byte " << int(static_cast<unsigned char>(byte));
    }
    const size_t prefixLength = text[0] == ' ' ? std::strlen(
                                                     "B\xB3\xB9"
                                                     "d ")
                                               : 0;
    // Less than, not equal: the longest message may have 199 bytes, which leaves one for the
    // closing zero.
    EXPECT_LT(prefixLength + text.size(), kMessageFieldSize) << row.code;
    EXPECT_NE(text.back(), ' ') << row.code;
  }
}

}  // namespace
}  // namespace tavo
