#pragma once
// The frame checksum: XOR from 0xFF over the bytes between ESC 'P' and the
// checksum, written as two lower-case hexadecimal digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo_sim {

std::uint8_t frameChecksum(std::string_view content);

// "%02x" of the checksum of the content.
std::string checksumDigits(std::string_view content);

// The value of two lower-case hexadecimal digits; none for anything else
// (upper-case digits included: the library never writes them).
std::optional<std::uint8_t> parseChecksumDigits(std::string_view twoDigits);

}  // namespace tavo_sim
