#pragma once
// Binary data carried in frames as hexadecimal text, two digits per byte:
// graphics go in upper case, uploaded files in lower case.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

enum class HexDigits { upper, lower };

std::string hexText(const uint8_t* bytes, size_t count, HexDigits digits);

}  // namespace tavo
