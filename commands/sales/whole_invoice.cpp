/*
 * Prints a whole invoice in one call. Opening, lines and closing go out without a look at their
 * write results; success rests on the printer's invoice totals read before and after, with the
 * transaction state carrying the start total between the two readings.
 */
#include "commands/sales/whole_invoice.h"

#include <string>

#include "commands/sales/amount_check.h"
#include "commands/sales/invoice.h"
#include "commands/sales/receipt.h"
#include "commands/sales/whole_receipt.h"
#include "protocol/frame_fields.h"
#include "protocol/status.h"

namespace tavo {

namespace {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = -1;

enum ClosingKind : int32_t { invoiceEndClosing = 0, receiptEndClosing = 1 };

// Indexes record.lines unchecked, so lineCount must be tested first; 0 sends the opening alone.
void sendInvoiceBody(OnlineFDev& device, WholeInvoice& record) {
  beginInvoice(device, record.header);
  for (int32_t line = 0; line < record.lineCount; ++line) sendItemLine(device, record.lines[line]);
}

// False for an unknown closingKind, which sends nothing.
bool sendClosing(OnlineFDev& device, WholeInvoice& record, LastError& lastError) {
  switch (record.closingKind) {
    case invoiceEndClosing:
      endInvoice(device, record.invoiceEnd);
      return true;
    case receiptEndClosing:
      sendInvoiceDetails(device, record.details);
      endReceipt(device, record.receiptEnd);
      // Only fills lastError for the caller; the totals decide the call.
      postCommandCheck(device, lastError);
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t printWholeInvoice(OnlineFDev& device, WholeInvoice& record, TransactionState& state) {
  // Runs ahead of clear(state), so lineCount 201, with room for 200, is refused before the
  // previous document's state is wiped.
  const std::string beyond =
      fields::countOutsideItsArray("lineCount", record.lineCount, kWholeInvoiceMaxLines);
  if (!beyond.empty()) return refuseRecord(device, beyond, kFailure);
  clear(state);
  state.invoiceMode = 1;
  state.startTotal = awaitStartTotals(device, invoiceTotals);
  if (state.startTotal == kTotalsUnreadable) return refuseStartWithoutTotals(device);

  sendInvoiceBody(device, record);
  if (!sendClosing(device, record, state.lastError)) return kFailure;
  // From a start total of 50000, an invoiceEnd.total of 1200 needs 51200 afterwards; closingKind 1
  // must fill that field too.
  return totalsGrewBy(device, state, invoiceTotals, record.invoiceEnd.total) ? kSuccess : kFailure;
}

}  // namespace tavo
