#include "commands/reports/cash_and_printouts.h"

#include <string>

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendAmountField;
using fields::appendNumberField;
using fields::appendTextLine;
using fields::appendTextLineIfSet;
using fields::finishAndSend;
using fields::isEmpty;

namespace {

// An array, not a pointer, because readPAnswer takes the tag's length from sizeof, which would
// otherwise give the size of a pointer.
constexpr char kPAnswerTag[] = "#P";

// The first text decides alone: without it neither text is sent, with it
// both are, an empty second one as a bare CR.
int32_t sendCashMove(OnlineFDev& device, const char* mnemonic, const CashMoveRequest& record) {
  beginFrame(device);
  appendInt(device, record.param1);
  appendRaw(device, mnemonic);
  appendAmountField(device, record.amount);
  if (!isEmpty(record.text1)) {
    appendTextLine(device, record.text1);
    appendTextLine(device, record.text2);
  }
  return finishAndSend(device);
}

// Accepts any record type with the members number1, number2, text1 and text2, so both requests
// share one layout and differ only in the mnemonic. Both text lines are written even when empty.
template <typename Record>
int32_t sendTwoNumbersTwoTexts(OnlineFDev& device, const char* mnemonic, const Record& record) {
  beginFrame(device);
  appendRaw(device, mnemonic);
  appendNumberField(device, record.number1);
  appendNumberField(device, record.number2);
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  return finishAndSend(device);
}

}  // namespace

int32_t cashIn(OnlineFDev& device, CashMoveRequest& record) {
  return sendCashMove(device, "#i", record);
}

int32_t cashOut(OnlineFDev& device, CashMoveRequest& record) {
  return sendCashMove(device, "#d", record);
}

int32_t sendTReport(OnlineFDev& device, TReportRequest& record) {
  beginFrame(device);
  appendRaw(device, "0#t");
  // Each text is judged by itself, unlike in a cash movement: text2 is sent even when text1 is
  // empty.
  appendTextLineIfSet(device, record.text1);
  appendTextLineIfSet(device, record.text2);
  return finishAndSend(device);
}

int32_t sendPrRequest(OnlineFDev& device, PrRequest& record) {
  return sendTwoNumbersTwoTexts(device, "@PR", record);
}

int32_t sendPmrRequest(OnlineFDev& device, PmrRequest& record) {
  return sendTwoNumbersTwoTexts(device, "@PMR", record);
}

int32_t sendPFrame(OnlineFDev& device, PFrameRequest& record) {
  beginFrame(device);
  appendInt(device, record.param1);
  appendRaw(device, "#p");
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  return finishAndSend(device);
}

// Shares its record type with sendPFrame but does not read param1; the parameter is fixed at 0.
int32_t sendQFrame(OnlineFDev& device, PFrameRequest& record) {
  beginFrame(device);
  appendRaw(device, "0#q");
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  return finishAndSend(device);
}

// Not the same as sendPFrame with a param1 of 1, which would still add its two text lines.
int32_t sendP1Frame(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "1#p");
  return finishAndSend(device);
}

int32_t readPAnswer(OnlineFDev& device, PAnswer& record) {
  const std::string* answer = readAnswer(device);
  if (answer == nullptr || device.answerEnd != AnswerEnd::whole) return 0;
  const size_t tag = findInAnswer(device, kPAnswerTag);
  if (tag == std::string::npos) {
    noteMissingTag(device, kPAnswerTag);
    return 0;
  }
  device.answerPos = static_cast<int32_t>(tag + sizeof kPAnswerTag - 1);
  copyToField(record.text1, nextField(device));
  copyToField(record.text2, nextField(device));
  record.number = nextInt(device);
  return 1;
}

}  // namespace tavo
