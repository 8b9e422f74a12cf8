/*
 * Turns caller records into the supplementary frames of an open receipt. A sender begins a frame
 * on the device, appends parameters, mnemonic and fields in wire order, and lets finishAndSend
 * complete it; that result goes back to the caller unchanged. The order of the append calls is the
 * frame format: "$n" and "@z" put the text before the amounts, "$L", "$Y" and "$b" after them, so
 * the senders cannot share one field order. Nothing is kept here between calls, and the records
 * are only read.
 */
#include "commands/sales/receipt_lines.h"

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendAmountField;
using fields::appendIntParameter;
using fields::appendQuantityField;
using fields::appendTextLine;
using fields::finishAndSend;
using fields::kCr;

namespace {

constexpr int32_t kNoParameters = 0;
// Mode 3 of an "@e" line adds two parameters and the trailer. Modes other than 0 and 3 send only
// themselves, so mode 1 gives "1;@e".
constexpr int32_t kFullParameters = 3;

// "6$d" and its siblings: the mnemonic carries the entry's kind and stands
// first, with no parameter before it.
int32_t sendEntry(OnlineFDev& device, const char* mnemonic, const AmountEntry& record) {
  beginFrame(device);
  appendRaw(device, mnemonic);
  appendAmountField(device, record.amount);
  // The entry number and the quantity are separate fields, each ended by a CR written here.
  // Without the first CR nothing here would part the two.
  appendInt(device, record.entryNumber);
  appendRaw(device, kCr);
  appendQuantityField(device, record.quantity, record.quantityText);
  appendRaw(device, kCr);
  return finishAndSend(device);
}

// The numbers after the text of an "@e" line in its three-parameter mode.
void appendELineTrailer(OnlineFDev& device, const ELine& record) {
  if (record.number1 != 0) {
    appendInt(device, record.number3);
    appendRaw(device, '/');
  }
  if (record.number2 != 0) {
    appendInt(device, record.number2);
    appendRaw(device, '/');
  }
}

}  // namespace

int32_t sendEntry6(OnlineFDev& device, AmountEntry& record) {
  return sendEntry(device, "6$d", record);
}
int32_t sendEntry7(OnlineFDev& device, AmountEntry& record) {
  return sendEntry(device, "7$d", record);
}
int32_t sendEntry10(OnlineFDev& device, AmountEntry& record) {
  return sendEntry(device, "10$d", record);
}
int32_t sendEntry11(OnlineFDev& device, AmountEntry& record) {
  return sendEntry(device, "11$d", record);
}

int32_t sendNLine(OnlineFDev& device, NLine& record) {
  beginFrame(device);
  // The last parameter before a "$" mnemonic takes no semicolon, hence appendInt and not
  // appendIntParameter: param1 5 gives "5$n".
  appendInt(device, record.param1);
  appendRaw(device, "$n");
  appendTextLine(device, record.text);
  appendAmountField(device, record.amount);
  return finishAndSend(device);
}

int32_t sendLLine(OnlineFDev& device, LLine& record) {
  beginFrame(device);
  appendIntParameter(device, record.param1);
  appendIntParameter(device, record.param2);
  // With parameters 1, 2 and 3 the frame starts "1;2;3$L"; a semicolon after the 3 would announce
  // one more parameter.
  appendInt(device, record.param3);
  appendRaw(device, "$L");
  appendAmountField(device, record.amountA);
  appendAmountField(device, record.amountB);
  appendTextLine(device, record.text);
  return finishAndSend(device);
}

int32_t sendYLine(OnlineFDev& device, YLine& record) {
  beginFrame(device);
  appendIntParameter(device, record.param1);
  appendInt(device, record.param2);
  appendRaw(device, "$Y");
  appendAmountField(device, record.amountA);
  appendAmountField(device, record.amountB);
  appendTextLine(device, record.text);
  return finishAndSend(device);
}

int32_t sendBLine(OnlineFDev& device, BLine& record) {
  beginFrame(device);
  appendIntParameter(device, record.param1);
  appendInt(device, record.param2);
  appendRaw(device, "$b");
  appendAmountField(device, record.amount);
  appendTextLine(device, record.text);
  return finishAndSend(device);
}

// The code line goes out as the caller wrote it: it is a code, not a text
// to be shown, so its bytes are not converted.
int32_t sendZLine(OnlineFDev& device, ZLine& record) {
  beginFrame(device);
  // Unlike the "$" lines, "@z" keeps the semicolon after its last parameter: param1 4 gives
  // "4;@z".
  appendIntParameter(device, record.param1);
  appendRaw(device, "@z");
  appendTextLine(device, record.text);
  appendRaw(device, boundedText(record.code));
  appendRaw(device, kCr);
  appendAmountField(device, record.amountA);
  appendAmountField(device, record.amountB);
  return finishAndSend(device);
}

int32_t sendELine(OnlineFDev& device, ELine& record) {
  beginFrame(device);
  // Mode 0 puts nothing before the mnemonic. Mode 3 with number1 12 and number2 5 gives
  // "3;12;5;@e"; a zero is sent there as well, so both parameters keep their positions.
  if (record.mode != kNoParameters) appendIntParameter(device, record.mode);
  if (record.mode == kFullParameters) {
    appendIntParameter(device, record.number1);
    appendIntParameter(device, record.number2);
  }
  appendRaw(device, "@e");
  appendTextLine(device, record.text);
  if (record.mode == kFullParameters) appendELineTrailer(device, record);
  return finishAndSend(device);
}

}  // namespace tavo
