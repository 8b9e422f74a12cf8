/*
 * Writes the frames of a receipt from its opening through the item lines to its closing or
 * cancelling. No state is kept between calls and none is checked, so the caller is responsible for
 * the order: an opening, the items, then endReceipt or cancelReceipt.
 */
#include "commands/sales/receipt.h"

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendAmountField;
using fields::appendQuantityField;
using fields::appendTextLine;
using fields::appendTextLines;
using fields::finishAndSend;
using fields::isEmpty;
using fields::kCr;

namespace {

constexpr int32_t kLongLineForm = 1;        // "$l" with the extra text
// Any other lineForm also sends "^l", but without the description.
constexpr int32_t kDescribedShortForm = 0;  // "^l" with the description

// The header count goes out as the caller gave it; only the lines that
// exist in the record are sent.
int32_t sendReceiptOpening(OnlineFDev& device, const char* firstParameter, ReceiptBegin& record) {
  beginFrame(device);
  // firstParameter brings its own semicolon; without it the value would run into lineCount.
  appendRaw(device, firstParameter);
  appendInt(device, record.lineCount);
  appendRaw(device, ";0;1;");
  appendInt(device, record.headerOption);
  appendRaw(device, "$h");
  appendTextLines(device, record.lines, record.lineCount);
  appendTextLine(device, record.closingLine);
  return finishAndSend(device);
}

}  // namespace

int32_t beginReceipt(OnlineFDev& device, ReceiptBegin& record) {
  return sendReceiptOpening(device, "0;", record);
}

int32_t beginReceiptAlt(OnlineFDev& device, ReceiptBegin& record) {
  return sendReceiptOpening(device, "1;", record);
}

int32_t sendItemLine(OnlineFDev& device, ReceiptLine& record) {
  beginFrame(device);
  appendInt(device, record.param1);
  appendRaw(device, ';');
  appendInt(device, record.param2);
  appendRaw(device, ';');
  appendInt(device, record.param3);
  // The form chosen here also decides the optional texts below: the description needs form 0,
  // extraText form 1. These tests must stay in step.
  appendRaw(device, record.lineForm == kLongLineForm ? ";1$l" : "^l");
  appendTextLine(device, record.name);
  if (record.lineForm == kDescribedShortForm) appendTextLine(device, record.description);

  appendQuantityField(device, record.quantity, record.quantityText);
  // Quantity and unit share one line, such as "2 kg"; without a unit the blank is left out too.
  if (!isEmpty(record.unit)) {
    appendRaw(device, ' ');
    appendPrinterText(device, record.unit);
  }
  appendRaw(device, kCr);

  appendRaw(device, boundedText(record.rateSymbol));
  appendRaw(device, '/');
  appendAmountField(device, record.price);
  appendAmountField(device, record.value);
  // The discount amount and its text go out only together: with an amount of 0 a filled
  // discountText is ignored.
  if (record.discountAmount != 0) {
    appendAmountField(device, record.discountAmount);
    appendTextLine(device, record.discountText);
  }
  if (record.lineForm == kLongLineForm) appendTextLine(device, record.extraText);
  return finishAndSend(device);
}

int32_t sendNumberedItemLine(OnlineFDev& device, NumberedItemLine& record) {
  beginFrame(device);
  appendInt(device, record.param1);
  appendRaw(device, "$l");
  appendInt(device, record.itemNumber);
  appendRaw(device, kCr);
  appendQuantityField(device, record.quantity, record.quantityText);
  appendRaw(device, kCr);
  // Fixed text in the place where sendItemLine writes the rate symbol.
  appendRaw(device, "P/");
  appendAmountField(device, record.price);
  appendAmountField(device, record.value);
  return finishAndSend(device);
}

int32_t endReceipt(OnlineFDev& device, ReceiptEnd& record) {
  beginFrame(device);
  appendInt(device, record.param1);
  appendRaw(device, ';');
  // The rate is in hundredths of a percent, as roundedPart takes it, so it is written as an amount
  // and not as a plain integer.
  appendAmount32(device, record.discountRate);
  appendRaw(device, ';');
  appendInt(device, record.lineCount);
  appendRaw(device, ";0;");
  appendInt(device, record.discountKind);
  appendRaw(device, ";0$e");
  appendTextLine(device, record.firstLine);
  appendTextLines(device, record.lines, record.lineCount);
  appendAmountField(device, record.amount1);
  appendAmountField(device, record.total);
  // receiptEndAmount takes this same field as the rate when it is positive, so both places must
  // agree on its meaning.
  appendAmountField(device, record.amount3);
  return finishAndSend(device);
}

int32_t cancelReceipt(OnlineFDev& device, ReceiptCancel& record) {
  beginFrame(device);
  appendRaw(device, "0$e");
  // An empty text is skipped with its line, so text2 becomes the first line when text1 is empty.
  if (!isEmpty(record.text1)) appendTextLine(device, record.text1);
  if (!isEmpty(record.text2)) appendTextLine(device, record.text2);
  return finishAndSend(device);
}

}  // namespace tavo
