#include "commands/edocs/e_params.h"

#include <cstddef>
#include <string>

#include "protocol/answer.h"
#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendIntParameter;
using fields::appendNumberField;
using fields::finishAndSend;
using fields::kCr;

namespace {

constexpr char kEParamsTag[] = "?EPAR";
constexpr size_t kEParamsTagLength = sizeof kEParamsTag - 1;

// The setValues an answer of each set carries, in the order it carries
// them: set 2 skips the fifth, set 3 sends the fifth last.
constexpr size_t kSet1Read[] = {0, 1, 2, 3};
constexpr size_t kSet2Read[] = {0, 1, 2, 3, 5, 6, 7, 8, 9};
constexpr size_t kSet3Read[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 4};

// How many of the setValues a set writes, from the first.
size_t setValuesWritten(int32_t paramSet) {
  if (paramSet == 2) return 4;
  if (paramSet == 3) return 5;
  return 0;
}

// value1/value2/value3/text2 CR, the part every set but set 1 writes.
void appendNumbersAndText2(OnlineFDev& device, const EParamRecord& record) {
  appendNumberField(device, record.value1);
  appendNumberField(device, record.value2);
  appendNumberField(device, record.value3);
  appendRaw(device, boundedText(record.text2));
  appendRaw(device, kCr);
}

// The digit that ends the answer's parameters, as in ESC 'P' "2?EPAR";
// anything else counts as set 0.
int32_t setNumberOf(const std::string& parameters) {
  if (parameters.empty()) return 0;
  const char last = parameters.back();
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

template <size_t N>
void readSetValues(OnlineFDev& device, EParamRecord& record, const size_t (&order)[N]) {
  for (size_t index : order) record.setValues[index] = nextInt(device);
}

}  // namespace

int32_t setEParams(OnlineFDev& device, EParamRecord& record) {
  beginFrame(device);
  appendRaw(device, "@EPAR");
  appendRaw(device, boundedText(record.text1));
  appendRaw(device, kCr);
  appendNumbersAndText2(device, record);
  return finishAndSend(device);
}

int32_t setEParamSet(OnlineFDev& device, EParamRecord& record) {
  beginFrame(device);
  if (record.paramSet != 0) appendIntParameter(device, record.paramSet);
  appendRaw(device, "@EPAR");
  appendRaw(device, boundedText(record.text1));
  appendRaw(device, kCr);
  if (record.paramSet == 1) {
    // Set 1 takes only its text: three empty numbers and an empty text2.
    appendRaw(device, "///");
    appendRaw(device, kCr);
    return finishAndSend(device);
  }
  appendNumbersAndText2(device, record);
  const size_t written = setValuesWritten(record.paramSet);
  for (size_t i = 0; i < written; ++i) appendNumberField(device, record.setValues[i]);
  return finishAndSend(device);
}

int32_t requestEParams(OnlineFDev& device, EParamRecord& record) {
  if (record.paramSet < 1 || record.paramSet > 3) record.paramSet = 0;
  beginFrame(device);
  appendIntParameter(device, record.paramSet);
  appendRaw(device, kEParamsTag);
  appendRaw(device, kCr);
  return finishAndSend(device);
}

int32_t readEParams(OnlineFDev& device, EParamRecord& record) {
  if (!readAnswerSkippingZ(device)) return resultOfAnAlwaysSucceedingReader(device);
  const size_t tag = findInAnswer(device, kEParamsTag);
  if (tag == std::string::npos) {
    noteMissingTag(device, kEParamsTag);
    return resultOfAnAlwaysSucceedingReader(device);
  }
  if (record.paramSet == 0) {
    device.answerPos = static_cast<int32_t>(tag + kEParamsTagLength);
  } else {
    record.paramSet = setNumberOf(fieldUntil(device, kEParamsTag));
  }
  copyToField(record.text1, nextLine(device));
  record.value1 = nextInt(device);
  record.value2 = nextInt(device);
  record.value3 = nextInt(device);
  copyToField(record.text2, nextField(device));
  if (record.paramSet == 1) readSetValues(device, record, kSet1Read);
  if (record.paramSet == 2) readSetValues(device, record, kSet2Read);
  if (record.paramSet == 3) readSetValues(device, record, kSet3Read);
  return 0;
}

int32_t sendZ100(OnlineFDev& device, ZTextRequest& record) {
  beginFrame(device);
  appendRaw(device, "100;1$z");
  appendPrinterText(device, record.text);
  appendRaw(device, kCr);
  return finishAndSend(device);
}

}  // namespace tavo
