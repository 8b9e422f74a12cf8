/*
 * Each byte becomes two characters from a digit table, high half first, so 0x4F gives "4F" or
 * "4f".
 */
#include "protocol/hex_text.h"

namespace tavo {

std::string hexText(const uint8_t* bytes, size_t count, HexDigits digits) {
  const char* symbols = digits == HexDigits::upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text.push_back(symbols[bytes[i] >> 4]);
    text.push_back(symbols[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace tavo
