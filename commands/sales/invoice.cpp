/*
 * Builds the frames that open an invoice, close it and carry its details block. Both openings go
 * through sendInvoiceOpening and differ only in the first parameter. Parameters are written before
 * the command letters, texts and amounts after them. The fields carry no names on the wire, so an
 * append that is moved or dropped shifts those behind it.
 */
#include "commands/sales/invoice.h"

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendAmountField;
using fields::appendIntParameter;
using fields::appendTextLine;
using fields::appendTextLines;
using fields::finishAndSend;
using fields::kCr;

namespace {

// The header count goes out as given; at most the eight lines the record
// holds are sent.
int32_t sendInvoiceOpening(OnlineFDev& device, int32_t firstParameter, InvoiceBegin& record) {
  beginFrame(device);
  appendIntParameter(device, firstParameter);
  appendIntParameter(device, record.lineCount);
  // Constants fill the positions the record has no field for: the third here, then the sixth,
  // eighth and ninth. They keep param10 in tenth place.
  appendRaw(device, "1;");
  appendIntParameter(device, record.param4);
  appendIntParameter(device, record.param5);
  appendRaw(device, "0;");
  appendIntParameter(device, record.param7);
  appendRaw(device, "0;0;");
  appendIntParameter(device, record.param10);
  // The last parameter takes no semicolon, hence appendInt; the command letters follow it
  // directly.
  appendInt(device, record.param11);
  appendRaw(device, "$h");
  // A firstNumber of 0 means not set, and firstText is sent instead. Any other number wins, and
  // firstText is then ignored.
  if (record.firstNumber != 0) {
    appendInt(device, record.firstNumber);
  } else {
    appendPrinterText(device, record.firstText);
  }
  appendRaw(device, kCr);
  appendTextLines(device, record.lines, record.lineCount);
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  appendTextLine(device, record.text3);
  appendTextLine(device, record.text4);
  appendTextLine(device, record.text5);
  appendTextLine(device, record.text6);
  appendTextLine(device, record.text7);
  return finishAndSend(device);
}

}  // namespace

int32_t beginInvoice(OnlineFDev& device, InvoiceBegin& record) {
  return sendInvoiceOpening(device, 1, record);
}

int32_t beginInvoiceAlt(OnlineFDev& device, InvoiceBegin& record) {
  return sendInvoiceOpening(device, 0, record);
}

int32_t endInvoice(OnlineFDev& device, InvoiceEnd& record) {
  beginFrame(device);
  appendIntParameter(device, record.param1);
  appendIntParameter(device, record.param2);
  appendIntParameter(device, record.lineCount);
  appendRaw(device, "0;");
  appendIntParameter(device, record.discountKind);
  appendRaw(device, "1;");
  appendIntParameter(device, record.param7);
  appendIntParameter(device, record.param8);
  appendInt(device, record.param9);
  appendRaw(device, "$e");
  // firstLine is not part of lineCount: with a lineCount of 2, six text lines go out, namely
  // firstLine, the two lines and text1 to text3.
  appendTextLine(device, record.firstLine);
  appendTextLines(device, record.lines, record.lineCount);
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  appendTextLine(device, record.text3);
  appendAmountField(device, record.amount1);
  appendAmountField(device, record.total);
  appendAmount32(device, record.discountValue);
  // The slash is added by hand because this amount does not go through appendAmountField.
  appendRaw(device, '/');
  return finishAndSend(device);
}

int32_t sendInvoiceDetails(OnlineFDev& device, InvoiceDetails& record) {
  beginFrame(device);
  appendIntParameter(device, record.param1);
  appendIntParameter(device, record.param2);
  appendIntParameter(device, record.param3);
  appendIntParameter(device, record.param4);
  appendPrinterText(device, record.code1);
  // The separators are written even around empty codes, so param8 stays the eighth parameter.
  appendRaw(device, ';');
  appendPrinterText(device, record.code2);
  appendRaw(device, ';');
  appendPrinterText(device, record.code3);
  appendRaw(device, ';');
  appendIntParameter(device, record.param8);
  appendIntParameter(device, record.param9);
  appendIntParameter(device, record.param10);
  appendIntParameter(device, record.param11);
  appendInt(device, record.param12);
  appendRaw(device, "@c");
  appendTextLine(device, record.line1);
  appendTextLine(device, record.line2);
  appendTextLine(device, record.line3);
  appendTextLine(device, record.line4);
  appendTextLine(device, record.line5);
  appendTextLine(device, record.line6);
  appendTextLine(device, record.line7);
  appendTextLine(device, record.line8);
  return finishAndSend(device);
}

}  // namespace tavo
