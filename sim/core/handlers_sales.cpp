// Receipts and invoices: opening, item lines, closings and cancellation.

#include <variant>

#include "core/handler_table.h"
#include "core/printer_errors.h"
#include "core/printout.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

// The receipt opening has five parameters, the invoice opening eleven.
DocumentKind openingKind(const Frame& frame) {
  return frame.params.size() >= 9 ? DocumentKind::Invoice : DocumentKind::Receipt;
}

// What a sales frame meets when no document of its own can take it: a
// non-fiscal printout forbids it, no document at all means no transaction.
int refusalOutsideADocument(const PrinterState& state) {
  return state.document.kind == DocumentKind::NonFiscal ? errors::kForbiddenInThisMode
                                                        : errors::kTransactionModeOff;
}

Outcome openDocument(const Frame& frame, HandlerContext& context) {
  if (context.state.document.kind == DocumentKind::NonFiscal) {
    return Outcome::failed(errors::kForbiddenInThisMode);
  }
  if (context.state.documentOpen()) return Outcome::failed(errors::kReceiptAlreadyOpen);
  const DocumentKind kind = openingKind(frame);
  context.state.document = OpenDocument{};
  context.state.document.kind = kind;
  context.paper.openDocument(kind == DocumentKind::Invoice ? "invoice" : "receipt");
  context.paper.startJournal();
  if (kind == DocumentKind::Invoice) {
    printInvoiceHeader(context.paper, frame);
  } else {
    printDocumentHeader(context.paper, kind, textLines(frame.data));
  }
  return Outcome::executed();
}

Outcome addItemLine(const Frame& frame, HandlerContext& context) {
  if (!context.state.fiscalDocumentOpen()) {
    return Outcome::failed(refusalOutsideADocument(context.state));
  }
  const auto parsed = parseItemLine(frame);
  if (const int* refused = std::get_if<int>(&parsed)) return Outcome::failed(*refused);
  const ItemLine& line = std::get<ItemLine>(parsed);
  OpenDocument& document = context.state.document;
  const int rate = rateIndex(line.rateSymbol);
  if (rate >= 0) {
    document.lineValues[rate] = wrappingAdd(document.lineValues[rate], line.value);
    if (document.firstRate < 0) document.firstRate = rate;
  }
  ++document.itemLines;
  printItemLine(context.paper, line);
  return Outcome::executed();
}

// What the document adds per rate: each rate gets its item lines, and
// whatever the booked amount differs from their sum (discounts, lines
// without a rate letter) goes to the rate of the first line.
RateTotals bookedPerRate(const OpenDocument& document, std::int64_t booked) {
  RateTotals perRate = document.lineValues;
  const int remainderRate = document.firstRate >= 0 ? document.firstRate : 0;
  perRate[remainderRate] = wrappingAdd(
      perRate[remainderRate],
      static_cast<std::int64_t>(static_cast<std::uint64_t>(booked) -
                                static_cast<std::uint64_t>(sumOf(document.lineValues))));
  return perRate;
}

// Adds the document to the running totals of its kind (those the amount
// check reads), to the day's totals (those the daily report prints and
// clears) and, as cash, to the drawer.
void bookDocument(PrinterState& state, std::int64_t booked) {
  const bool invoice = state.document.kind == DocumentKind::Invoice;
  const RateTotals perRate = bookedPerRate(state.document, booked);
  addTo(invoice ? state.invoiceTotals : state.receiptTotals, perRate);
  addTo(state.day.sales, perRate);
  state.cashDrawer = wrappingAdd(state.cashDrawer, booked);
  if (invoice) {
    ++state.invoicesClosed;
    ++state.day.invoices;
    state.events.add("FAKTURA " + formatAmount(booked));
  } else {
    ++state.receiptsClosed;
    ++state.day.receipts;
    state.events.add("PARAGON " + formatAmount(booked));
  }
  state.document = OpenDocument{};
}

// The electronic copy of the document just booked, numbered like it, in the
// day of the next daily report.
void fileDocumentCopy(HandlerContext& context, bool invoice) {
  const PrinterState& state = context.state;
  const std::int64_t number = invoice ? state.invoicesClosed : state.receiptsClosed;
  const auto day = static_cast<std::int64_t>(state.dailyReports.size()) + 1;
  fileEDocument(context.state.electronic, invoice ? kEDocInvoice : kEDocReceipt, number, day,
                context.paper.takeJournal());
}

// A cancelled document leaves no electronic copy.
Outcome cancelDocument(const Frame& frame, HandlerContext& context) {
  printCancellation(context.paper, textLines(frame.data));
  context.paper.closeDocument("cancelled");
  context.paper.takeJournal();
  ++context.state.documentsCancelled;
  ++context.state.day.cancelled;
  context.state.events.add("ANULOWANIE");
  context.state.document = OpenDocument{};
  return Outcome::executed();
}

Outcome closeDocument(const Frame& frame, HandlerContext& context) {
  if (context.state.document.kind == DocumentKind::NonFiscal) {
    return Outcome::failed(errors::kForbiddenInThisMode);
  }
  if (!context.state.documentOpen()) return Outcome::failed(errors::kNoReceiptToClose);
  if (isCancellation(frame)) return cancelDocument(frame, context);
  const auto parsed = parseClosing(frame);
  if (const int* refused = std::get_if<int>(&parsed)) return Outcome::failed(*refused);
  const Closing& closing = std::get<Closing>(parsed);
  const std::int64_t booked = closing.booked + context.faults.bookOffset;
  printClosing(context.paper, context.state.document.kind, closing, booked);
  const bool invoice = context.state.document.kind == DocumentKind::Invoice;
  bookDocument(context.state, booked);
  context.paper.closeDocument(
      "closed", invoice ? context.state.invoicesClosed : context.state.receiptsClosed, booked);
  fileDocumentCopy(context, invoice);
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
