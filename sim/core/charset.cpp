/*
 * Translates text between UTF-8, Windows-1250 and the printer's bytes, with Windows-1250 as the
 * middle step in both printer directions. The letter table is searched by either column; the code
 * point table is indexed by byte on the way to UTF-8 and searched on the way back. A character
 * without a counterpart becomes '?', so no conversion fails.
 */
#include "core/charset.h"

#include <array>
#include <cstdint>

namespace tavo_sim {

namespace {

struct LetterMove {
  unsigned char windows1250;
  unsigned char printer;
};

// Both lookups take the first match, so a value may stand just once in its column. The order of
// the rows does not matter.
constexpr std::array<LetterMove, 18> kPolishLetters = {{
    {0x8C, 0x98},
    {0x8F, 0xA0},
    {0x9C, 0x9E},
    {0x9F, 0xA6},
    {0xA3, 0x9C},
    {0xA5, 0x8F},
    {0xAF, 0xA1},
    {0xB3, 0x92},
    {0xB9, 0x86},
    {0xBF, 0xA7},
    {0xC6, 0x95},
    {0xCA, 0x90},
    {0xD1, 0xA5},
    {0xD3, 0xA3},
    {0xE6, 0x8D},
    {0xEA, 0x91},
    {0xF1, 0xA4},
    {0xF3, 0xA2},
}};

// Unicode code points of Windows-1250 bytes 0x80 to 0xFF; 0 where the code
// page defines nothing.
constexpr std::array<std::uint16_t, 128> kWindows1250High = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Writes three bytes at most, which is enough for the 16-bit table values passed in. U+0141 gives
// C5 81.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | codePoint >> 6);
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | codePoint >> 12);
    out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

unsigned char printerToWindows1250(unsigned char printerByte) {
  for (const LetterMove& letter : kPolishLetters) {
    if (letter.printer == printerByte) return letter.windows1250;
  }
  // Bytes outside the table keep their value, ASCII included.
  return printerByte;
}

namespace {

void appendWindows1250Byte(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  // The table starts at 0x80, so 0x9C reads entry 0x1C, which is U+015B.
  const std::uint16_t codePoint = kWindows1250High[byte - 0x80];
  appendUtf8(out, codePoint == 0 ? '?' : codePoint);
}

}  // namespace

std::string printerTextToUtf8(std::string_view printerText) {
  std::string out;
  out.reserve(printerText.size());
  for (char c : printerText) {
    // Two lookups per byte: printer byte 0x86 becomes 0xB9, then U+0105, written as C4 85.
    appendWindows1250Byte(out, printerToWindows1250(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string windows1250ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // No letter move here: printer text passed to this function would show wrong Polish letters.
  for (char c : text) appendWindows1250Byte(out, static_cast<unsigned char>(c));
  return out;
}

namespace {

unsigned char windows1250ToPrinter(unsigned char windows1250Byte) {
  for (const LetterMove& letter : kPolishLetters) {
    if (letter.windows1250 == windows1250Byte) return letter.printer;
  }
  // Other bytes stay as they are, even where the value is also a letter's printer byte: 0x86 stays
  // 0x86 and reads back as 0xB9.
  return windows1250Byte;
}

unsigned char windows1250ByteOf(std::uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<unsigned char>(codePoint);
  // The code point table searched backwards: U+0142 is found at index 0x33 and gives 0xB3.
  for (std::size_t i = 0; i < kWindows1250High.size(); ++i) {
    if (kWindows1250High[i] != 0 && kWindows1250High[i] == codePoint) {
      return static_cast<unsigned char>(0x80 + i);
    }
  }
  return '?';
}

// The code point of the UTF-8 sequence at `at`, moving `at` past it; a
// malformed sequence gives '?' and moves one byte.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  std::uint32_t codePoint = lead;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the malformed case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else if (lead >= 0x80) {
    ++at;
    return '?';
  }
  // The text ends inside the sequence. Moving one byte means each leftover continuation byte gives
  // a '?' of its own.
  if (at + length > text.size()) {
    ++at;
    return '?';
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return '?';
    }
    // Each further byte adds six bits: C5 82 gives 5 << 6 | 2 = 0x142.
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  at += length;
  return codePoint;
}

}  // namespace

std::string utf8ToPrinterText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // The header has no step because nextCodePoint moves `at` by at least one byte, which is what
  // ends the loop.
  for (std::size_t at = 0; at < utf8.size();) {
    out += static_cast<char>(windows1250ToPrinter(windows1250ByteOf(nextCodePoint(utf8, at))));
  }
  return out;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. A combining mark counts
    // as a character of its own.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
  }
  return length;
}

}  // namespace tavo_sim
