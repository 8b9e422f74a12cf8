/*
 * Computes, writes and reads the one-byte XOR check of a frame. Empty content leaves the start
 * value, written "ff".
 */
#include "core/checksum.h"

#include <cstdio>

namespace tavo_sim {

std::uint8_t frameChecksum(std::string_view content) {
  std::uint8_t value = 0xFF;
  // "1#Z" gives 0xFF ^ 0x31 ^ 0x23 ^ 0x5A = 0xB7, written "b7".
  for (char c : content) value ^= static_cast<std::uint8_t>(c);
  return value;
}

std::string checksumDigits(std::string_view content) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", frameChecksum(content));
  return digits;
}

namespace {

std::optional<std::uint8_t> lowerHexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> parseChecksumDigits(std::string_view twoDigits) {
  if (twoDigits.size() != 2) return std::nullopt;
  const auto high = lowerHexDigit(twoDigits[0]);
  const auto low = lowerHexDigit(twoDigits[1]);
  if (!high || !low) return std::nullopt;
  // "3a" gives 3 << 4 | 10 = 58.
  return static_cast<std::uint8_t>(*high << 4 | *low);
}

}  // namespace tavo_sim
