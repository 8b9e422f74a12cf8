#include "protocol/encoding.h"

#include "protocol/charset.h"

namespace tavo {

namespace {

// The magnitude as unsigned, so that INT64_MIN has one too.
uint64_t magnitudeOf(int64_t value) {
  return value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value)
                   : static_cast<uint64_t>(value);
}

// The decimal digits of `value`, at least `minDigits` of them (zeros in
// front), written once at the end of `out`. Every number of every frame
// goes through here, so it builds in a local buffer instead of going
// through a temporary string or the printf family.
void appendDigits(std::string& out, uint64_t value, int minDigits = 1) {
  char digits[24];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const char* const lowest = digits + sizeof digits - (minDigits < 20 ? minDigits : 20);
  while (first > lowest) *--first = '0';
  out.append(first, static_cast<size_t>(digits + sizeof digits - first));
}

void appendSigned(std::string& out, int64_t value) {
  if (value < 0) out.push_back('-');
  appendDigits(out, magnitudeOf(value));
}

// "-12.05": the whole part, then the fraction with all its digits, left
// out when it is zero.
void appendFixed(std::string& out, int64_t value, uint64_t divisor, int fractionDigits) {
  if (value < 0) out.push_back('-');
  const uint64_t magnitude = magnitudeOf(value);
  appendDigits(out, magnitude / divisor);
  const uint64_t fraction = magnitude % divisor;
  if (fraction != 0) {
    out.push_back('.');
    appendDigits(out, fraction, fractionDigits);
  }
}

std::string formatFixed(int64_t value, uint64_t divisor, int fractionDigits) {
  std::string text;
  appendFixed(text, value, divisor, fractionDigits);
  return text;
}

constexpr uint64_t kAmountDivisor = 100;
constexpr int kAmountDigits = 2;
constexpr uint64_t kQuantityDivisor = 100000000;
constexpr int kQuantityDigits = 8;

}  // namespace

std::string formatAmount(int64_t hundredths) {
  return formatFixed(hundredths, kAmountDivisor, kAmountDigits);
}

std::string formatQuantity(int64_t units) {
  return formatFixed(units, kQuantityDivisor, kQuantityDigits);
}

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

std::string& appendInt(OnlineFDev& device, int32_t value) { return appendInt64(device, value); }

std::string& appendInt64(OnlineFDev& device, int64_t value) {
  appendSigned(device.requestBuffer, value);
  return device.requestBuffer;
}

std::string& appendUInt(OnlineFDev& device, uint32_t value) {
  appendDigits(device.requestBuffer, value);
  return device.requestBuffer;
}

std::string& appendAmount(OnlineFDev& device, int64_t hundredths) {
  appendFixed(device.requestBuffer, hundredths, kAmountDivisor, kAmountDigits);
  return device.requestBuffer;
}

std::string& appendAmount32(OnlineFDev& device, int32_t hundredths) {
  return appendAmount(device, hundredths);
}

std::string& appendQuantity(OnlineFDev& device, int64_t units) {
  appendFixed(device.requestBuffer, units, kQuantityDivisor, kQuantityDigits);
  return device.requestBuffer;
}

std::string& appendPrinterText(OnlineFDev& device, const char* text, size_t width) {
  appendAsPrinterText(device.requestBuffer, text, width, device.textEncoding);
  return device.requestBuffer;
}

}  // namespace tavo
