#include "protocol/charset.h"

#include <cstring>

namespace tavo {

namespace {

// Where each Polish letter of Windows-1250 sits in the printer's set.
struct LetterMove {
  uint8_t cp1250;
  uint8_t printer;
};

constexpr LetterMove kPolishLetters[] = {
    {0x8C, 0x98},  // Ś
    {0x8F, 0xA0},  // Ź
    {0x9C, 0x9E},  // ś
    {0x9F, 0xA6},  // ź
    {0xA3, 0x9C},  // Ł
    {0xA5, 0x8F},  // Ą
    {0xAF, 0xA1},  // Ż
    {0xB3, 0x92},  // ł
    {0xB9, 0x86},  // ą
    {0xBF, 0xA7},  // ż
    {0xC6, 0x95},  // Ć
    {0xCA, 0x90},  // Ę
    {0xD1, 0xA5},  // Ń
    {0xD3, 0xA3},  // Ó
    {0xE6, 0x8D},  // ć
    {0xEA, 0x91},  // ę
    {0xF1, 0xA4},  // ń
    {0xF3, 0xA2},  // ó
};

// textEncoding value of a caller that sends UTF-8 (1 is Windows-1250).
constexpr int32_t kUtf8TextEncoding = 2;

// Stands in for every character the printer's set cannot show.
constexpr char kUnmappable = '?';

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed sequence that starts at text[0], or 0 when no
// well-formed sequence starts there (bad lead byte, missing or wrong
// continuation, or too few bytes left).
size_t sequenceLength(const uint8_t* text, size_t remaining) {
  const uint8_t lead = text[0];
  if (lead < 0x80) return 1;

  size_t length = 0;
  uint8_t minSecond = 0x80;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) minSecond = 0xA0;  // shorter forms are overlong
  } else if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
    if (lead == 0xF0) minSecond = 0x90;  // shorter forms are overlong
  } else {
    return 0;
  }

  if (remaining < length || text[1] < minSecond) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!isContinuation(text[i])) return 0;
  }
  return length;
}

// Code point of a sequence that sequenceLength accepted.
uint32_t decodeSequence(const uint8_t* text, size_t length) {
  static const uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t codePoint = text[0] & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) {
    codePoint = (codePoint << 6) | (text[i] & 0x3F);
  }
  return codePoint;
}

char cp1250ByteFor(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  for (size_t j = 0; j < 128; ++j) {
    if (kCp1250ToUnicode[j] == codePoint) return static_cast<char>(0x80 + j);
  }
  return kUnmappable;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

// Every Windows-1250 byte's place in the printer's set, so that a text is
// translated with one lookup per byte.
struct PrinterCharsetTable {
  uint8_t toPrinter[256];
  uint8_t fromPrinter[256];
};

constexpr PrinterCharsetTable makePrinterCharsetTable() {
  PrinterCharsetTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    table.toPrinter[byte] = static_cast<uint8_t>(byte);
    table.fromPrinter[byte] = static_cast<uint8_t>(byte);
  }
  for (const LetterMove& move : kPolishLetters) table.toPrinter[move.cp1250] = move.printer;
  // Where two letters shared a printer byte the first in the list would
  // win, as a search of the list finds it first.
  for (size_t i = sizeof kPolishLetters / sizeof kPolishLetters[0]; i-- > 0;) {
    table.fromPrinter[kPolishLetters[i].printer] = kPolishLetters[i].cp1250;
  }
  return table;
}

constexpr PrinterCharsetTable kPrinterCharset = makePrinterCharsetTable();

void appendTranslated(std::string& out, const char* text, size_t length) {
  const size_t start = out.size();
  out.resize(start + length);
  for (size_t i = 0; i < length; ++i) {
    out[start + i] = static_cast<char>(kPrinterCharset.toPrinter[static_cast<uint8_t>(text[i])]);
  }
}

}  // namespace

const uint16_t kCp1250ToUnicode[128] = {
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

uint8_t toPrinterCharset(uint8_t cp1250Byte) { return kPrinterCharset.toPrinter[cp1250Byte]; }

uint8_t fromPrinterCharset(uint8_t printerByte) { return kPrinterCharset.fromPrinter[printerByte]; }

bool isWellFormedUtf8(const char* text, size_t length) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t pos = 0;
  while (pos < length) {
    const size_t step = sequenceLength(bytes + pos, length - pos);
    if (step == 0) return false;
    pos += step;
  }
  return true;
}

std::string utf8ToCp1250(const char* text, size_t length) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  std::string result;
  result.reserve(length);
  size_t pos = 0;
  while (pos < length) {
    const size_t step = sequenceLength(bytes + pos, length - pos);
    if (step == 0) {
      result += kUnmappable;
      ++pos;
      continue;
    }
    // Windows-1250 has nothing outside the Basic Multilingual Plane.
    result += step == 4 ? kUnmappable : cp1250ByteFor(decodeSequence(bytes + pos, step));
    pos += step;
  }
  return result;
}

std::string cp1250ToUtf8(const char* text, size_t length) {
  std::string result;
  result.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      result += static_cast<char>(byte);
      continue;
    }
    const uint16_t codePoint = kCp1250ToUnicode[byte - 0x80];
    if (codePoint == 0) {
      result += kUnmappable;
    } else {
      appendUtf8(result, codePoint);
    }
  }
  return result;
}

void appendAsPrinterText(std::string& out, const char* text, size_t maxLength,
                         int32_t textEncoding) {
  if (text == nullptr) return;
  const void* nul = std::memchr(text, 0, maxLength);
  const size_t length =
      nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : maxLength;

  // A UTF-8 caller that still passes Windows-1250 bytes fails the test
  // and is served as a Windows-1250 caller.
  if (textEncoding == kUtf8TextEncoding && length > 0 && isWellFormedUtf8(text, length)) {
    const std::string converted = utf8ToCp1250(text, length);
    appendTranslated(out, converted.data(), converted.size());
  } else {
    appendTranslated(out, text, length);
  }
}

}  // namespace tavo
