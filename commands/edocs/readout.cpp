#include "commands/edocs/readout.h"

#include <cstddef>
#include <string>

#include "protocol/answer.h"
#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendNumberField;
using fields::finishAndSend;
using fields::kCr;

namespace {

constexpr char kEdbTag[] = "?EDB";
// sizeof counts the terminator, so the length is 5 - 1 = 4.
constexpr size_t kEdbTagLength = sizeof kEdbTag - 1;

// Only these two statuses are followed by the document's fields.
bool answersDocument(int32_t status) { return status == 0 || status == 1; }

// Kind 0: the three numbers after the tag.
void readEdbNumbers(OnlineFDev& device, EdbRecord& record) {
  const size_t tag = findInAnswer(device, kEdbTag);
  if (tag == std::string::npos) return noteMissingTag(device, kEdbTag);
  device.answerPos = static_cast<int32_t>(tag + kEdbTagLength);
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
}

// Kinds 1 and 2: the result code stands as the answer's parameter, between
// the 'P' of the frame start and the tag, and the numbers come only with a
// result of 0.
void readEdbResult(OnlineFDev& device, EdbRecord& record) {
  const size_t frameStart = findInAnswer(device, "P");
  if (frameStart == std::string::npos) return;
  device.answerPos = static_cast<int32_t>(frameStart + 1);
  if (findInAnswer(device, kEdbTag) == std::string::npos) return noteMissingTag(device, kEdbTag);
  const std::string result = fieldUntil(device, kEdbTag);
  if (result.empty()) return;
  record.resultCode = parseInt32(result);
  if (record.resultCode != 0) return;
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number4 = nextInt(device);
}

}  // namespace

// Uses the two texts of the record; sendO11 uses its two numbers instead.
int32_t sendO10(OnlineFDev& device, OReadoutRequest& record) {
  beginFrame(device);
  appendRaw(device, "10$o");
  appendRaw(device, boundedText(record.fromText));
  appendRaw(device, kCr);
  appendRaw(device, boundedText(record.toText));
  appendRaw(device, kCr);
  return finishAndSend(device);
}

int32_t sendO11(OnlineFDev& device, OReadoutRequest& record) {
  beginFrame(device);
  appendRaw(device, "11$o");
  appendNumberField(device, record.fromNumber);
  appendNumberField(device, record.toNumber);
  return finishAndSend(device);
}

int32_t sendO12(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "12;1$o");
  return finishAndSend(device);
}

// Reads the answer to any of the three selectors, as all share one layout.
int32_t readOAnswer(OnlineFDev& device, OReadoutAnswer& record) {
  if (!readTaggedAnswer(device, "#X")) return 0;
  // The field that fills a 64-bit number is read in 64 bits, so a count
  // beyond 2^31 arrives whole.
  record.number64 = nextInt64(device);
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  copyToField(record.text, nextField(device));
  return 1;
}

int32_t requestEDoc(OnlineFDev& device, EDocRecord& record) {
  beginFrame(device);
  appendRaw(device, "!e");
  appendNumberField(device, record.number1);
  appendNumberField(device, record.number2);
  appendNumberField(device, record.number3);
  appendNumberField(device, record.number4);
  return finishAndSend(device);
}

int32_t readEDoc(OnlineFDev& device, EDocRecord& record) {
  if (!readTaggedAnswer(device, "!e")) return resultOfAnAlwaysSucceedingReader(device);
  record.status = nextInt(device);
  if (!answersDocument(record.status)) return 0;
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  record.value1 = nextInt(device);
  record.value2 = nextInt(device);
  record.value3 = nextInt(device);
  copyToField(record.data, nextLine(device));
  return 0;
}

// Kind 2 with the numbers 7 and 9 gives "2?EDB7/9/".
int32_t requestEdb(OnlineFDev& device, EdbRecord& record) {
  beginFrame(device);
  appendInt(device, record.queryKind);
  appendRaw(device, kEdbTag);
  appendNumberField(device, record.number1);
  appendNumberField(device, record.number2);
  return finishAndSend(device);
}

int32_t readEdb(OnlineFDev& device, EdbRecord& record) {
  if (!readAnswerSkippingZ(device)) return resultOfAnAlwaysSucceedingReader(device);
  if (record.queryKind == 0) readEdbNumbers(device, record);
  if (record.queryKind == 1 || record.queryKind == 2) readEdbResult(device, record);
  return resultOfAnAlwaysSucceedingReader(device);
}

// Sends number4, the field that readEdb fills for kinds 1 and 2 when the result is 0.
int32_t sendEdbNumber(OnlineFDev& device, EdbRecord& record) {
  beginFrame(device);
  appendRaw(device, "!EDB");
  appendNumberField(device, record.number4);
  return finishAndSend(device);
}

}  // namespace tavo
