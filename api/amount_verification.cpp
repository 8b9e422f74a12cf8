#include "api/amount_verification.h"

#include <cstring>
#include <string>

#include "api/command_table.h"
#include "api/last_reason.h"
#include "api/library_version.h"
#include "api/transaction_state.h"
#include "commands/sales/amount_check.h"
#include "protocol/frame.h"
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

// The expected total of a closing of `code` with `record`, as the closing
// itself would set it; false when the closing books no known amount.
bool expectedTotalOf(int32_t code, const void* record, int64_t& expected) {
  const CommandRow* row = findCommand(code);
  int64_t amount = 0;
  if (row == nullptr || row->closingAmount == nullptr || record == nullptr ||
      !row->closingAmount(record, amount)) {
    return false;
  }
  expected = wrappingSum(theTransactionState.startTotal, amount);
  return true;
}

Reason unknownOutcome(const std::string& why) {
  TransactionState& state = theTransactionState;
  Reason reason = outcomeOf(state, kTotalsUnreadable, state.receiptMode == 1, std::string());
  reason.text = "unknown: " + why;
  return reason;
}

// A serial line outlives a dying connection: the printer may still hold
// the start of a frame that was cut, and would take the status bytes sent
// now as part of it. ESC 'P' makes it drop that half frame and start
// another, which ESC '\' ends at once: an empty frame, no command. (The
// frame end alone would let the printer run a frame that was cut just
// before its end, booking a closing the till no longer waits for.)
void dropHalfReceivedFrame(OnlineFDev& device) {
  if (!device.transport || !device.transport->keepsHalfFrames()) return;
  device.requestBuffer.assign({static_cast<char>(kEsc), static_cast<char>(kFrameStart),
                               static_cast<char>(kEsc), static_cast<char>(kFrameEnd)});
  sendRequest(device);
}

// Whether the printer answers the status as 215 needs it: false, with the
// outcome decided unknown, when it gives no status or says it is offline.
bool printerAnswersOnline(OnlineFDev& device) {
  LastError& lastError = theTransactionState.lastError;
  bool answered = true;
  if (!dleShowsReady(lastError.dle)) {
    sendDle(device);
    answered = readDle(device, lastError.dle) == 1;
  }
  if (lastError.dle.IsOnline == 1) return true;
  const std::string why = device.noted.empty() ? "no status byte" : device.noted.text;
  device.decided =
      unknownOutcome(answered ? "the printer is not online"
                              : "the printer did not answer the status request (" + why + ")");
  return false;
}

uint32_t crc32Of(const void* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

constexpr size_t kCheckedBytes = offsetof(VerificationState, checksum);

int32_t documentKindOf(const TransactionState& state) {
  if (state.receiptMode == 1) return 1;
  if (state.invoiceMode == 1) return 2;
  return 0;
}

bool refuseState(const char* why) {
  decideReason(TAVO_REASON_STATE_REFUSED, std::string("verification state refused: ") + why);
  return false;
}

}  // namespace

bool startVerification(OnlineFDev* device, int32_t code, int32_t flags) {
  TransactionState& state = theTransactionState;
  const DocumentRole role = roleOf(code);
  if ((flags & TAVO_AMOUNT_CHECK) == 0) {
    if (isOpening(role)) state.verifyAmounts = 0;
    return true;
  }
  clearTransactionState();
  state.verifyAmounts = 1;
  if (!isOpening(role)) return true;
  if (device == nullptr) return false;
  const TotalsReader read = role == DocumentRole::opensReceipt ? receiptTotals : invoiceTotals;
  state.startTotal = read(*device);
  if (state.startTotal != kTotalsUnreadable) return true;
  refuseStartWithoutTotals(*device);
  return false;
}

void setExpectedTotal(int32_t code, const void* record) {
  int64_t expected = 0;
  if (expectedTotalOf(code, record, expected)) {
    theTransactionState.expectedTotal = expected;
    theTransactionState.closingKnown = 1;
  }
}

bool verifyClosingTotals(OnlineFDev& device, int32_t code) {
  TransactionState& state = theTransactionState;
  const TotalsReader read =
      roleOf(code) == DocumentRole::closesInvoice ? invoiceTotals : totalsOfOpenDocument(state);
  return endTotalsMatch(device, state, read, 1);
}

int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags) {
  TransactionState& state = theTransactionState;
  LastError& lastError = state.lastError;
  dropHalfReceivedFrame(device);
  if (!printerAnswersOnline(device)) return -1;
  postCommandCheck(device, lastError);
  const bool statusAllows = lastError.enq.bit0 == 1;
  if (!statusAllows && lastError.dle.statusValid != 1) {
    const std::string why = device.noted.empty() ? "no status byte" : device.noted.text;
    device.decided = unknownOutcome("the printer stopped answering (" + why + ")");
    return -1;
  }
  const TotalsReader read = totalsOfOpenDocument(state);
  if ((flags & TAVO_AMOUNT_CHECK) || read == nullptr) {
    refuseWith(device, TAVO_REASON_NOTHING_TO_VERIFY,
               (flags & TAVO_AMOUNT_CHECK)
                   ? "nothing to verify: TAVO_AMOUNT_CHECK given to the check cleared it"
                   : "nothing to verify: no document was opened with TAVO_AMOUNT_CHECK",
               -1);
    return -1;
  }
  // The totals are read even when the ENQ answer makes the check fail, so
  // that the outcome is known: a printer out of paper after the closing
  // still tells what it booked.
  const int64_t totals = read(device);
  device.decided = outcomeOf(state, totals, read == receiptTotals, device.noted.text);
  // A whole document verifies itself and leaves its expected totals
  // behind; a document opened without amountCheck has nothing to compare.
  if (state.verifyAmounts != 1 && state.closingKnown != 1) {
    refuseWith(device, TAVO_REASON_NOTHING_TO_VERIFY,
               "nothing to verify: the document was opened without TAVO_AMOUNT_CHECK", -1);
  }
  if (!statusAllows) return -1;
  if (totals == kTotalsUnreadable || totals != state.expectedTotal) return -1;
  return 0;
}

bool saveVerification(VerificationState& out, int32_t closingCode, const void* closingRecord) {
  const TransactionState& state = theTransactionState;
  std::memset(&out, 0, sizeof out);
  out.magic = TAVO_VERIFICATION_MAGIC;
  out.size = static_cast<int32_t>(sizeof out);
  out.libraryVersion = kLibraryVersionNumber;
  out.documentKind = documentKindOf(state);
  out.verifying = state.verifyAmounts == 1 ? 1 : 0;
  out.closingKnown = state.closingKnown == 1 ? 1 : 0;
  out.startTotal = state.startTotal;
  out.expectedTotal = state.expectedTotal;
  out.endTotal = state.endTotal;
  bool ok = true;
  if (closingCode != 0) {
    int64_t expected = 0;
    if (!isClosing(roleOf(closingCode)) || !expectedTotalOf(closingCode, closingRecord, expected)) {
      decideReason(TAVO_REASON_BAD_ARGUMENT,
                   "code " + std::to_string(closingCode) +
                       " with its record is not a closing whose amount is known");
      ok = false;
    } else {
      out.expectedTotal = expected;
      out.closingKnown = 1;
    }
  }
  if (ok && ((out.verifying != 1 && out.closingKnown != 1) || out.documentKind == 0)) {
    decideReason(TAVO_REASON_NOTHING_TO_VERIFY,
                 "nothing to verify: no document was opened with TAVO_AMOUNT_CHECK");
    ok = false;
  }
  out.checksum = crc32Of(&out, kCheckedBytes);
  return ok;
}

bool restoreVerification(const VerificationState& in) {
  if (in.magic != TAVO_VERIFICATION_MAGIC || in.size != static_cast<int32_t>(sizeof in)) {
    return refuseState("not a verification state of tavo");
  }
  if (crc32Of(&in, kCheckedBytes) != in.checksum) return refuseState("its checksum is wrong");
  if (in.libraryVersion != kLibraryVersionNumber) {
    return refuseState(("made by library version " + std::to_string(in.libraryVersion) +
                        ", this is " + std::to_string(kLibraryVersionNumber))
                           .c_str());
  }
  if (in.documentKind < 0 || in.documentKind > 2 || (in.verifying != 0 && in.verifying != 1) ||
      (in.closingKnown != 0 && in.closingKnown != 1)) {
    return refuseState("its fields are out of range");
  }
  TransactionState& state = theTransactionState;
  state.receiptMode = in.documentKind == 1 ? 1 : 0;
  state.invoiceMode = in.documentKind == 2 ? 1 : 0;
  state.verifyAmounts = in.verifying;
  state.closingKnown = in.closingKnown;
  state.startTotal = in.startTotal;
  state.expectedTotal = in.expectedTotal;
  state.endTotal = in.endTotal;
  return true;
}

}  // namespace tavo
