#pragma once
// Character sets of the printer and of the caller.
//
// Callers hand texts over in Windows-1250 or in UTF-8; the printer prints an
// 8-bit set that is Windows-1250 with the 18 Polish letters moved to their
// Mazovia code points. Everything here is pure byte work with no state.
// The virtual printer keeps a table of its own (sim/core/charset.*) on
// purpose: a letter this table moved wrongly shows on its paper roll
// instead of being undone by the same mistake.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

// Windows-1250 byte -> printer byte. Only the 18 Polish letters move; every
// other byte value is returned unchanged.
uint8_t toPrinterCharset(uint8_t cp1250Byte);

// Printer byte -> Windows-1250 byte, used to render what the printer would
// print. The forward mapping is not a bijection over all 256 bytes (0x9C is
// the target of Ł and also the source byte of ś), so this undoes the 18
// moves only: a byte that is the target of one of the 18 letters maps back
// to that letter, any other byte is returned unchanged.
uint8_t fromPrinterCharset(uint8_t printerByte);

// Unicode code point of each Windows-1250 byte 0x80..0xFF (index = byte -
// 0x80). The five bytes the code page leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98) hold 0, which matches no decoded code point.
extern const uint16_t kCp1250ToUnicode[128];

// True when the bytes are well-formed UTF-8 in the sense the printer driver
// uses: ASCII bytes stand alone; C2..DF take one continuation byte; E0..EF
// take two (E0 needs a second byte of at least A0); F0..F7 take three (F0
// needs a second byte of at least 90). 80..C1 and F8..FF never start a
// sequence. Surrogates and values above U+10FFFF are not rejected: callers
// rely on exactly this rule, and such code points end up as '?' anyway.
bool isWellFormedUtf8(const char* text, size_t length);

// Decodes UTF-8 into Windows-1250: ASCII stays, a code point of the code
// page gives its byte, anything else (including every four-byte sequence)
// gives '?'. Meant for text that passed isWellFormedUtf8; a byte that does
// not start a complete sequence gives one '?' so malformed input is never
// over-read.
std::string utf8ToCp1250(const char* text, size_t length);

// Encodes Windows-1250 as UTF-8; the five undefined bytes give '?'.
std::string cp1250ToUtf8(const char* text, size_t length);

// Appends a caller's text as printer text: the bytes up to the first NUL,
// never more than maxLength (the width of the caller's record field, so an
// unterminated field is not over-read). With textEncoding 2 a non-empty,
// well-formed UTF-8 text is converted to Windows-1250 first; text that is
// not well-formed UTF-8 is taken as Windows-1250. Every byte is then
// translated with toPrinterCharset. A null text appends nothing.
void appendAsPrinterText(std::string& out, const char* text, size_t maxLength,
                         int32_t textEncoding);

}  // namespace tavo
