#include "commands/memory/parameter_frames.h"

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/frame_fields.h"

namespace tavo {

namespace {

using fields::appendIntParameter;
using fields::appendNumberField;
using fields::appendTextLine;
using fields::appendTextLineIfSet;
using fields::kSeparator;
using fields::kSlash;

constexpr size_t kFirstListLength = 7;
constexpr size_t kDefaultFirstValues = 4;  // what a valueCount of 0 sends
constexpr size_t kUpperFirstValues = 6;

// How many values of the first list "$p" carries for a caller's count.
size_t firstValuesSent(int32_t valueCount) {
  // A count of 0 does not mean an empty list here: four values follow, although the frame itself
  // still says 0.
  if (valueCount == 0) return kDefaultFirstValues;
  return fields::entriesTaken(valueCount, kFirstListLength);
}

void appendValueFields(OnlineFDev& device, const int32_t* values, size_t count) {
  for (size_t i = 0; i < count; ++i) appendNumberField(device, values[i]);
}

}  // namespace

int32_t sendProcRequest(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "?PROC");
  return fields::finishAndSend(device);
}

int32_t readProcAnswer(OnlineFDev& device, ProcAnswer& record) {
  // The tag is checked before anything is stored, which is what keeps the record untouched when
  // another answer arrives.
  if (!readTaggedAnswer(device, "?PROC")) return 0;
  copyToField(record.text1, nextField(device));
  copyToField(record.text2, nextField(device));
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  return 1;
}

int32_t sendCParams(OnlineFDev& device, CParamRecord& record) {
  beginFrame(device);
  appendIntParameter(device, record.number1);
  appendIntParameter(device, record.number2);
  appendIntParameter(device, record.number3);
  appendIntParameter(device, record.number4);
  appendIntParameter(device, record.number5);
  // The last number is written bare because the mnemonic follows it, not another parameter.
  appendInt(device, record.number6);
  appendRaw(device, "$c");
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  return fields::finishAndSend(device);
}

int32_t sendPParams(OnlineFDev& device, PParamRecord& record) {
  beginFrame(device);
  // The count goes out as the caller gave it, even where the number of values differs: 0 is
  // followed by four values, and 9 by no more than the seven the list holds.
  appendInt(device, record.valueCount);
  appendRaw(device, "$p");
  // An unset text leaves no line at all, so text2 on its own takes the first place.
  appendTextLineIfSet(device, record.text1);
  appendTextLineIfSet(device, record.text2);
  appendValueFields(device, record.firstValues, firstValuesSent(record.valueCount));
  return fields::finishAndSend(device);
}

// The seven values of the second list are parameters like any other, each
// after a ';': run together, the sixth and seventh would reach the printer
// as one number.
int32_t sendUpperPParams(OnlineFDev& device, PParamRecord& record) {
  beginFrame(device);
  appendRaw(device, '1');
  // The separator goes before each value because the leading 1 is itself a parameter: the values 1
  // to 7 give "1;1;2;3;4;5;6;7$P".
  for (int32_t value : record.secondValues) {
    appendRaw(device, kSeparator);
    appendInt(device, value);
  }
  appendRaw(device, "$P");
  // Six values are sent whatever valueCount says; the seventh entry of the first list belongs to
  // "$p" alone.
  appendValueFields(device, record.firstValues, kUpperFirstValues);
  return fields::finishAndSend(device);
}

int32_t sendMemoryReadRequest(OnlineFDev& device, PmiRequest& record) {
  beginFrame(device);
  appendInt(device, record.number1);
  appendRaw(device, "@PMI");
  // This number is written as 64 bits wide, so its slash is added by hand; the three after it go
  // through the number field helper.
  appendInt64(device, record.number2);
  appendRaw(device, kSlash);
  appendNumberField(device, record.number3);
  appendNumberField(device, record.number4);
  appendNumberField(device, record.number5);
  return fields::finishAndSend(device);
}

// The fifth field is a 32-bit number; the record keeps it sign-extended.
int32_t readMemoryReadAnswer(OnlineFDev& device, PmdAnswer& record) {
  if (!readTaggedAnswer(device, "@PMD")) return 0;
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  // Widening keeps the sign: a field read as -1 is stored as -1, not as 4294967295.
  record.number5 = static_cast<int64_t>(nextInt(device));
  copyToField(record.text1, nextField(device));
  copyToField(record.text2, nextField(device));
  return 1;
}

}  // namespace tavo
