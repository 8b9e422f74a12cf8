#pragma once
// Values written into request frames: decimal integers, amounts in
// hundredths, quantities in 10^-8 units, and texts in the printer's
// character set. Each operation appends to the device's request buffer and
// returns it, so a command reads like its frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device.h"

namespace tavo {

std::string& appendRaw(OnlineFDev& device, const char* text);
std::string& appendRaw(OnlineFDev& device, const std::string& bytes);
std::string& appendRaw(OnlineFDev& device, char byte);
std::string& appendInt(OnlineFDev& device, int32_t value);
std::string& appendInt64(OnlineFDev& device, int64_t value);
std::string& appendUInt(OnlineFDev& device, uint32_t value);
std::string& appendAmount(OnlineFDev& device, int64_t hundredths);
std::string& appendAmount32(OnlineFDev& device, int32_t hundredths);
std::string& appendQuantity(OnlineFDev& device, int64_t units);
// A caller's text up to its NUL, never more than `width` bytes (the width of
// the record field it comes from), in the device's text encoding.
std::string& appendPrinterText(OnlineFDev& device, const char* text, size_t width);

template <size_t N>
std::string& appendPrinterText(OnlineFDev& device, const char (&field)[N]) {
  return appendPrinterText(device, field, N);
}

// The decimal forms, shared with the code that builds log texts.
std::string formatAmount(int64_t hundredths);
std::string formatQuantity(int64_t units);

}  // namespace tavo
