#include "commands/sales/whole_invoice.h"

#include "api/amount_verification.h"
#include "api/transaction_state.h"
#include "commands/sales/invoice.h"
#include "commands/sales/receipt.h"
#include "commands/sales/whole_receipt.h"
#include "protocol/status.h"

namespace tavo {

namespace {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = -1;
constexpr int64_t kNoTotals = -1;

enum ClosingKind : int32_t { invoiceEndClosing = 0, receiptEndClosing = 1 };

void sendInvoiceBody(OnlineFDev& device, WholeInvoice& record) {
  beginInvoice(device, record.header);
  for (int32_t line = 0; line < record.lineCount; ++line) sendItemLine(device, record.lines[line]);
}

// False for an unknown closingKind, which sends nothing.
bool sendClosing(OnlineFDev& device, WholeInvoice& record) {
  switch (record.closingKind) {
    case invoiceEndClosing:
      endInvoice(device, record.invoiceEnd);
      return true;
    case receiptEndClosing:
      sendInvoiceDetails(device, record.details);
      endReceipt(device, record.receiptEnd);
      // Only fills lastError for the caller; the totals decide the call.
      postCommandCheck(device, theTransactionState.lastError);
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t printWholeInvoice(OnlineFDev& device, WholeInvoice& record) {
  if (record.lineCount > kWholeInvoiceMaxLines) return kFailure;
  clearTransactionState();
  theTransactionState.invoiceMode = 1;
  theTransactionState.startTotal = awaitStartTotals(device, invoiceTotals);
  if (theTransactionState.startTotal == kNoTotals) return kFailure;

  sendInvoiceBody(device, record);
  if (!sendClosing(device, record)) return kFailure;
  return totalsGrewBy(device, invoiceTotals, record.invoiceEnd.total) ? kSuccess : kFailure;
}

}  // namespace tavo
