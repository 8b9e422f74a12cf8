#pragma once
// Pieces that document and report frames are made of: texts closed by CR
// (optional ones dropped with their CR when empty), numbers and amounts
// with their separators, the run of list entries a caller's count selects,
// the quantity that may come as a number or as the caller's own text, and
// the checksummed frame end with the write.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/bounded_text.h"
#include "device/device.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {
namespace fields {

constexpr char kCr = '\r';
constexpr char kSlash = '/';
constexpr char kSeparator = ';';
// A quantity text longer than this is the caller's mistake; no quantity is
// sent for it.
constexpr size_t kMaxQuantityText = 10;

// Why a caller's count of entries cannot be used, for the reason of the
// command that refuses it: "lineCount 201 beyond its 200 entries" above
// the array, "lineCount -1 below 0" for a negative count; empty when the
// count names entries the array holds.
inline std::string countOutsideItsArray(const char* name, int32_t count, int32_t room) {
  if (count < 0) return std::string(name) + " " + std::to_string(count) + " below 0";
  if (count <= room) return std::string();
  return std::string(name) + " " + std::to_string(count) + " beyond its " + std::to_string(room) +
         " entries";
}

// How many of an array's `capacity` elements a caller's count selects: none
// for a count of 0 or less, never more than the array holds, so a count
// that is too large can never make a frame read past the record.
inline size_t entriesTaken(int32_t count, size_t capacity) {
  if (count <= 0) return 0;
  const size_t wanted = static_cast<size_t>(count);
  return wanted < capacity ? wanted : capacity;
}

template <size_t Width>
bool isEmpty(const char (&field)[Width]) {
  return field[0] == '\0';
}

// A number followed by ';', as parameters stand before a mnemonic.
inline void appendIntParameter(OnlineFDev& device, int32_t value) {
  appendInt(device, value);
  appendRaw(device, kSeparator);
}

// Numbers, amounts and short texts after the mnemonic end with '/'.
inline void appendNumberField(OnlineFDev& device, int32_t value) {
  appendInt(device, value);
  appendRaw(device, kSlash);
}

inline void appendAmountField(OnlineFDev& device, int64_t hundredths) {
  appendAmount(device, hundredths);
  appendRaw(device, kSlash);
}

template <size_t Width>
void appendTextField(OnlineFDev& device, const char (&field)[Width]) {
  appendPrinterText(device, field);
  appendRaw(device, kSlash);
}

// A text always sent: an empty one goes out as a lone CR.
template <size_t Width>
void appendTextLine(OnlineFDev& device, const char (&field)[Width]) {
  appendPrinterText(device, field);
  appendRaw(device, kCr);
}

// An optional text: left out together with its CR when empty, so that a
// later text moves into its place.
template <size_t Width>
void appendTextLineIfSet(OnlineFDev& device, const char (&field)[Width]) {
  if (!isEmpty(field)) appendTextLine(device, field);
}

// The first `count` of `lines` (cut to the array), one text line each.
template <size_t Lines, size_t Width>
void appendTextLines(OnlineFDev& device, const char (&lines)[Lines][Width], int32_t count) {
  const size_t taken = entriesTaken(count, Lines);
  for (size_t i = 0; i < taken; ++i) appendTextLine(device, lines[i]);
}

// The caller's quantity text unchanged when it has 1 to 10 characters, the
// numeric quantity when the text is empty, and nothing for a longer text.
template <size_t Width>
void appendQuantityField(OnlineFDev& device, int64_t quantity, const char (&text)[Width]) {
  const std::string written = boundedText(text);
  if (written.empty()) {
    appendQuantity(device, quantity);
  } else if (written.size() <= kMaxQuantityText) {
    appendRaw(device, written);
  }
}

// Document and report frames end with the checksum; the result is the write's.
inline int32_t finishAndSend(OnlineFDev& device) {
  endFrame(device, 1);
  return sendRequest(device);
}

}  // namespace fields
}  // namespace tavo
