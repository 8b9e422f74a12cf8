#include "protocol/encoding.h"

#include <cstdio>

#include "protocol/charset.h"

namespace tavo {

namespace {

// The magnitude as unsigned, so that INT64_MIN has one too.
uint64_t magnitudeOf(int64_t value) {
  return value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value)
                   : static_cast<uint64_t>(value);
}

std::string formatFixed(int64_t value, uint64_t divisor, int fractionDigits) {
  std::string text = value < 0 ? "-" : "";
  const uint64_t magnitude = magnitudeOf(value);
  text += std::to_string(magnitude / divisor);
  const uint64_t fraction = magnitude % divisor;
  if (fraction != 0) {
    char digits[32];
    std::snprintf(digits, sizeof digits, ".%0*llu", fractionDigits,
                  static_cast<unsigned long long>(fraction));
    text += digits;
  }
  return text;
}

}  // namespace

std::string formatAmount(int64_t hundredths) { return formatFixed(hundredths, 100, 2); }

std::string formatQuantity(int64_t units) { return formatFixed(units, 100000000, 8); }

std::string& appendRaw(OnlineFDev& device, const char* text) {
  if (text != nullptr) device.requestBuffer += text;
  return device.requestBuffer;
}

std::string& appendRaw(OnlineFDev& device, const std::string& bytes) {
  device.requestBuffer += bytes;
  return device.requestBuffer;
}

std::string& appendRaw(OnlineFDev& device, char byte) {
  device.requestBuffer.push_back(byte);
  return device.requestBuffer;
}

std::string& appendInt(OnlineFDev& device, int32_t value) {
  return appendRaw(device, std::to_string(value));
}

std::string& appendInt64(OnlineFDev& device, int64_t value) {
  return appendRaw(device, std::to_string(value));
}

std::string& appendUInt(OnlineFDev& device, uint32_t value) {
  return appendRaw(device, std::to_string(value));
}

std::string& appendAmount(OnlineFDev& device, int64_t hundredths) {
  return appendRaw(device, formatAmount(hundredths));
}

std::string& appendAmount32(OnlineFDev& device, int32_t hundredths) {
  return appendRaw(device, formatAmount(hundredths));
}

std::string& appendQuantity(OnlineFDev& device, int64_t units) {
  return appendRaw(device, formatQuantity(units));
}

std::string& appendPrinterText(OnlineFDev& device, const char* text, size_t width) {
  appendAsPrinterText(device.requestBuffer, text, width, device.textEncoding);
  return device.requestBuffer;
}

}  // namespace tavo
