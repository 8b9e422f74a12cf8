#pragma once
// Pieces every report and printout frame is made of: texts closed by CR,
// optional texts that vanish with their CR when empty, numbers and amounts
// closed by '/', the run of list entries a caller's count selects, and the
// checksummed frame end with the write. None of these commands reads an
// answer: each returns the bytes written, 0 without a transport.
#include <cstddef>
#include <cstdint>

#include "api/device.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {
namespace reports {

constexpr char kCr = '\r';
constexpr char kSlash = '/';
constexpr char kSeparator = ';';

template <size_t Width>
bool isEmpty(const char (&field)[Width]) {
  return field[0] == '\0';
}

// A text always sent: an empty one goes out as a bare CR.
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

template <size_t Width>
void appendTextField(OnlineFDev& device, const char (&field)[Width]) {
  appendPrinterText(device, field);
  appendRaw(device, kSlash);
}

inline void appendNumberField(OnlineFDev& device, int32_t value) {
  appendInt(device, value);
  appendRaw(device, kSlash);
}

inline void appendAmountField(OnlineFDev& device, int64_t hundredths) {
  appendAmount(device, hundredths);
  appendRaw(device, kSlash);
}

// How many of a list's `capacity` entries a caller's count selects: none for
// a count of 0 or less, never more than the list holds, so a count that is
// too large can never make a frame read past the record.
inline size_t entriesTaken(int32_t count, size_t capacity) {
  if (count <= 0) return 0;
  const size_t wanted = static_cast<size_t>(count);
  return wanted < capacity ? wanted : capacity;
}

inline int32_t finishAndSend(OnlineFDev& device) {
  endFrame(device, 1);
  return sendRequest(device);
}

}  // namespace reports
}  // namespace tavo
