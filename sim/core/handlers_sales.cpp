// Receipts and invoices: opening, item lines, closings and cancellation.

#include <variant>

#include "core/handler_table.h"
#include "core/printer_errors.h"
#include "core/printout.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

// CR-terminated text lines; what follows the last CR is not a line.
std::vector<std::string> textLines(const Bytes& data) {
  std::vector<std::string> lines = splitOn(data, kCr);
  lines.pop_back();
  return lines;
}

// The receipt opening has five parameters, the invoice opening eleven.
DocumentKind openingKind(const Frame& frame) {
  return frame.params.size() >= 9 ? DocumentKind::Invoice : DocumentKind::Receipt;
}

Outcome openDocument(const Frame& frame, HandlerContext& context) {
  if (context.state.documentOpen()) return Outcome::failed(errors::kReceiptAlreadyOpen);
  const DocumentKind kind = openingKind(frame);
  context.state.document = OpenDocument{};
  context.state.document.kind = kind;
  printDocumentHeader(context.paper, kind, textLines(frame.data));
  return Outcome::executed();
}

Outcome addItemLine(const Frame& frame, HandlerContext& context) {
  if (!context.state.documentOpen()) return Outcome::failed(errors::kTransactionModeOff);
  const auto parsed = parseItemLine(frame);
  if (const int* refused = std::get_if<int>(&parsed)) return Outcome::failed(*refused);
  const ItemLine& line = std::get<ItemLine>(parsed);
  OpenDocument& document = context.state.document;
  const int rate = rateIndex(line.rateSymbol);
  if (rate >= 0) {
    document.lineValues[rate] += line.value;
    if (document.firstRate < 0) document.firstRate = rate;
  }
  ++document.itemLines;
  printItemLine(context.paper, line);
  return Outcome::executed();
}

// Adds the document to the totals of its kind: each rate gets its item
// lines, and whatever the booked amount differs from their sum (discounts,
// lines without a rate letter) goes to the rate of the first line.
void bookDocument(PrinterState& state, std::int64_t booked) {
  const OpenDocument& document = state.document;
  const bool invoice = document.kind == DocumentKind::Invoice;
  RateTotals& totals = invoice ? state.invoiceTotals : state.receiptTotals;
  for (int rate = 0; rate < kRateCount; ++rate) totals[rate] += document.lineValues[rate];
  const int remainderRate = document.firstRate >= 0 ? document.firstRate : 0;
  totals[remainderRate] += booked - sumOf(document.lineValues);
  ++(invoice ? state.invoicesClosed : state.receiptsClosed);
  state.document = OpenDocument{};
}

Outcome cancelDocument(const Frame& frame, HandlerContext& context) {
  printCancellation(context.paper, textLines(frame.data));
  ++context.state.documentsCancelled;
  context.state.document = OpenDocument{};
  return Outcome::executed();
}

Outcome closeDocument(const Frame& frame, HandlerContext& context) {
  if (!context.state.documentOpen()) return Outcome::failed(errors::kNoReceiptToClose);
  if (isCancellation(frame)) return cancelDocument(frame, context);
  const auto parsed = parseClosing(frame);
  if (const int* refused = std::get_if<int>(&parsed)) return Outcome::failed(*refused);
  const Closing& closing = std::get<Closing>(parsed);
  const std::int64_t booked = closing.booked + context.faults.bookOffset;
  printClosing(context.paper, context.state.document.kind, closing, booked);
  bookDocument(context.state, booked);
  return Outcome::executed();
}

Outcome addInvoiceDetails(const Frame& frame, HandlerContext& context) {
  const DocumentKind kind = context.state.document.kind;
  if (kind == DocumentKind::None) return Outcome::failed(errors::kTransactionModeOff);
  if (kind != DocumentKind::Invoice) return Outcome::failed(errors::kForbiddenInThisMode);
  printInvoiceDetails(context.paper, textLines(frame.data));
  return Outcome::executed();
}

HandlerEntry documentCommand(FrameHandler run) {
  return HandlerEntry{ChecksumRule::Required, FrameKind::Command, std::move(run)};
}

}  // namespace

void addSalesHandlers(HandlerTable& table) {
  table.add("$h", documentCommand(openDocument));
  table.add("$l", documentCommand(addItemLine));
  table.add("^l", documentCommand(addItemLine));
  table.add("$e", documentCommand(closeDocument));
  table.add("$x", documentCommand(closeDocument));
  table.add("$y", documentCommand(closeDocument));
  table.add("@c", documentCommand(addInvoiceDetails));
}

}  // namespace tavo_sim
