/*
 * Follows a printer total across one document: an opening stores the starting total, a closing
 * record turns it into an expected total, and the total read afterwards is compared with that. The
 * steps share theTransactionState, so the order is startVerification, setExpectedTotal, the
 * closing command itself, then verifyClosingTotals. The role in the code table decides whether
 * receipt or invoice totals are read.
 */
#include "api/amount_verification.h"

#include "api/command_table.h"
#include "api/transaction_state.h"
#include "commands/sales/amount_check.h"
#include "protocol/status.h"
#include "tavo.h"

namespace tavo {

namespace {

DocumentRole roleOf(int32_t code) {
  const CommandRow* row = findCommand(code);
  return row != nullptr ? row->role : DocumentRole::none;
}

bool dleShowsReady(const DleStatus& dle) {
  return dle.IsOnline == 1 && dle.isPaperOut == 0 && dle.isPrinterErr == 0 && dle.statusValid == 1;
}

}  // namespace

bool startVerification(OnlineFDev* device, int32_t code, int32_t flags) {
  TransactionState& state = theTransactionState;
  const DocumentRole role = roleOf(code);
  if ((flags & TAVO_AMOUNT_CHECK) == 0) {
    // Without the flag an opening turns checking off, while other codes leave the setting alone,
    // so a flag given at the opening still holds at the closing.
    if (isOpening(role)) state.verifyAmounts = 0;
    return true;
  }
  clearTransactionState();
  state.verifyAmounts = 1;
  if (!isOpening(role)) return true;
  if (device == nullptr) return false;
  const TotalsReader read = role == DocumentRole::opensReceipt ? receiptTotals : invoiceTotals;
  state.startTotal = read(*device);
  return state.startTotal != kTotalsUnreadable;
}

void setExpectedTotal(int32_t code, const void* record) {
  const CommandRow* row = findCommand(code);
  int64_t amount = 0;
  if (row != nullptr && row->closingAmount != nullptr && record != nullptr &&
      row->closingAmount(record, amount)) {
    // A start total of 10000 and a closing amount of 1250 give 11250.
    theTransactionState.expectedTotal = wrappingSum(theTransactionState.startTotal, amount);
  }
}

bool verifyClosingTotals(OnlineFDev& device, int32_t code) {
  TransactionState& state = theTransactionState;
  const TotalsReader read =
      roleOf(code) == DocumentRole::closesInvoice ? invoiceTotals : totalsOfOpenDocument(state);
  return endTotalsMatch(device, state, read, 1);
}

int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags) {
  LastError& lastError = theTransactionState.lastError;
  if (!dleShowsReady(lastError.dle)) {
    sendDle(device);
    readDle(device, lastError.dle);
  }
  if (lastError.dle.IsOnline != 1) return -1;
  postCommandCheck(device, lastError);
  if (lastError.enq.bit0 == 0) return -1;
  // With this flag startVerification has just cleared the state, leaving no expected total to
  // compare.
  if (flags & TAVO_AMOUNT_CHECK) return -1;
  const TotalsReader read = totalsOfOpenDocument(theTransactionState);
  const int64_t totals = read != nullptr ? read(device) : kTotalsUnreadable;
  if (totals == kTotalsUnreadable || totals != theTransactionState.expectedTotal) return -1;
  return 0;
}

}  // namespace tavo
