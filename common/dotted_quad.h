#pragma once
// The one form of a printer's network address the library takes, the same
// on every system: strict dotted-decimal IPv4. The systems' own parsers do
// not agree (Winsock takes "127.1", "127.0.0.1 " and octal "010.0.0.1";
// Linux refuses them), so both socket files parse with this one. It lives
// in this header alone because the test programs build the socket files
// into themselves.
#include <cstdint>

namespace tavo {
namespace net {

namespace dotted_quad {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One number of the address at `text`, moving `text` past it; false when
// there is none, it has a leading zero or it is above 255.
inline bool takeOctet(const char*& text, uint8_t& octet) {
  if (!isDigit(*text)) return false;
  if (text[0] == '0' && isDigit(text[1])) return false;
  unsigned value = 0;
  int digits = 0;
  while (isDigit(*text)) {
    if (++digits > 3) return false;
    value = value * 10 + static_cast<unsigned>(*text++ - '0');
  }
  if (value > 255) return false;
  octet = static_cast<uint8_t>(value);
  return true;
}

}  // namespace dotted_quad

// Four numbers from 0 to 255, each of one to three decimal digits without
// a leading zero, joined by single dots, with nothing before, between or
// after them. `octets` receives them in order (the address's network byte
// order); untouched when the text is no such address.
inline bool parseDottedQuad(const char* text, uint8_t (&octets)[4]) {
  if (text == nullptr) return false;
  uint8_t parsed[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && *text++ != '.') return false;
    if (!dotted_quad::takeOctet(text, parsed[i])) return false;
  }
  if (*text != '\0') return false;
  for (int i = 0; i < 4; ++i) octets[i] = parsed[i];
  return true;
}

}  // namespace net
}  // namespace tavo
