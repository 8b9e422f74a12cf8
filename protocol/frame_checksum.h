#pragma once
// The checksum a request frame may carry before its end: 0xFF and every
// byte after ESC 'P' combined by exclusive or, sent as two lower-case hex
// digits. Apart from the exchange (frame.h), so that the programs around
// the library check a logged frame by the same rule without a device.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

// The XOR of every byte after ESC 'P', started from 0xFF.
inline uint8_t checksumOf(const std::string& frame) {
  uint8_t value = 0xFF;
  for (size_t i = 2; i < frame.size(); ++i) value ^= static_cast<uint8_t>(frame[i]);
  return value;
}

}  // namespace tavo
