// The amount check where the dispatcher meets it: the document state, the
// prologue of every command, the closing, code 215, and the state a till
// keeps across processes.
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/sales/amount_check.h"
#include "protocol/frame.h"
#include "protocol/status.h"
#include "tavo_version.h"

namespace tavo {

TransactionState theTransactionState{};

void clearTransactionState() { clear(theTransactionState); }

namespace {

// What a stored state must have been made by: this library's own version,
// major * 1000000 + minor * 1000 + patch.
constexpr int32_t kLibraryVersionNumber =
    TAVO_VERSION_MAJOR * 1000000 + TAVO_VERSION_MINOR * 1000 + TAVO_VERSION_PATCH;
static_assert(TAVO_VERSION_MAJOR == (TAVO_DRIVER_VERSION >> 16) &&
                  TAVO_VERSION_MINOR == (TAVO_DRIVER_VERSION & 0xFFFF),
              "the project's version and TAVO_DRIVER_VERSION differ");

bool dleShowsReady(const DleStatus& dle) {
  return dle.IsOnline == 1 && dle.isPaperOut == 0 && dle.isPrinterErr == 0 && dle.statusValid == 1;
}

// The expected total of a closing booking `amount` of `record`; false when
// the closing books no known amount.
bool expectedTotalOf(ClosingAmount amount, const void* record, int64_t& expected) {
  int64_t booked = 0;
  if (amount == nullptr || record == nullptr || !amount(record, booked)) return false;
  expected = wrappingSum(theTransactionState.startTotal, booked);
  return true;
}

Reason unknownOutcome(const std::string& why) {
  TransactionState& state = theTransactionState;
  Reason reason = outcomeOf(state, kTotalsUnreadable, state.receiptMode == 1, std::string());
  reason.text = "unknown: " + why;
  return reason;
}

std::string whatWasNoted(const OnlineFDev& device) {
  return device.noted.empty() ? "no status byte" : device.noted.text;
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

// Asks DLE again unless the last status shows a ready printer; false when
// that asking brought no status byte.
bool askDleUnlessReady(OnlineFDev& device) {
  DleStatus& dle = theTransactionState.lastError.dle;
  if (dleShowsReady(dle)) return true;
  sendDle(device);
  return readDle(device, dle) == 1 && dle.statusValid == 1;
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

Reason refusedState(const std::string& why) {
  return reasonOf(TAVO_REASON_STATE_REFUSED, "verification state refused: " + why);
}

}  // namespace

bool startVerification(OnlineFDev* device, DocumentRole role, int32_t flags) {
  TransactionState& state = theTransactionState;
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

void setExpectedTotal(ClosingAmount amount, const void* record) {
  int64_t expected = 0;
  if (expectedTotalOf(amount, record, expected)) {
    theTransactionState.expectedTotal = expected;
    theTransactionState.closingKnown = 1;
  }
}

bool verifyClosingTotals(OnlineFDev& device, DocumentRole role) {
  TransactionState& state = theTransactionState;
  const TotalsReader read =
      role == DocumentRole::closesInvoice ? invoiceTotals : totalsOfOpenDocument(state);
  return endTotalsMatch(device, state, read, 1);
}

// A verified closing always ends with its outcome known to the caller:
// the totals are read also when the status check failed, as long as the
// printer answered it, since a printer out of paper after the closing may
// well have booked it.
bool runCheckedClosing(OnlineFDev& device, DocumentRole role, ClosingAmount amount,
                       const void* record, const std::function<ClosingRun()>& send) {
  TransactionState& state = theTransactionState;
  const bool verifying = state.verifyAmounts == 1;
  if (verifying) setExpectedTotal(amount, record);
  const ClosingRun run = send();
  if (!verifying) return run.printerReady && run.commandOk;
  bool booked = false;
  if (run.printerReady || state.lastError.dle.statusValid == 1) {
    booked = verifyClosingTotals(device, role);
  } else {
    device.decided = unknownOutcome("the printer did not answer the status check (" +
                                    whatWasNoted(device) + ")");
  }
  return run.printerReady && booked && run.commandOk;
}

int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags) {
  TransactionState& state = theTransactionState;
  LastError& lastError = state.lastError;
  dropHalfReceivedFrame(device);
  const bool dleCame = askDleUnlessReady(device);
  bool statusAllows = false;
  if (lastError.dle.IsOnline == 1) {
    postCommandCheck(device, lastError);
    statusAllows = lastError.enq.bit0 == 1;
    if (!statusAllows && lastError.dle.statusValid != 1) {
      device.decided =
          unknownOutcome("the printer stopped answering (" + whatWasNoted(device) + ")");
      return -1;
    }
  } else if (!dleCame) {
    device.decided = unknownOutcome("the printer did not answer the status request (" +
                                    whatWasNoted(device) + ")");
    return -1;
  }
  // An offline printer that answers its status fails the check, yet its
  // totals, still asked, tell the outcome.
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

Reason saveVerificationState(VerificationState& out, ClosingAmount amount, const void* record) {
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
  Reason problem;
  if (amount != nullptr) {
    int64_t expected = 0;
    if (!expectedTotalOf(amount, record, expected)) {
      problem = reasonOf(TAVO_REASON_BAD_ARGUMENT,
                         "the closing's record books no amount the check knows");
    } else {
      out.expectedTotal = expected;
      out.closingKnown = 1;
    }
  }
  if (problem.empty() && ((out.verifying != 1 && out.closingKnown != 1) || out.documentKind == 0)) {
    problem = reasonOf(TAVO_REASON_NOTHING_TO_VERIFY,
                       "nothing to verify: no document was opened with TAVO_AMOUNT_CHECK");
  }
  out.checksum = crc32Of(&out, kCheckedBytes);
  return problem;
}

Reason restoreVerificationState(const VerificationState& in) {
  if (in.magic != TAVO_VERIFICATION_MAGIC || in.size != static_cast<int32_t>(sizeof in)) {
    return refusedState("not a verification state of tavo");
  }
  if (crc32Of(&in, kCheckedBytes) != in.checksum) return refusedState("its checksum is wrong");
  if (in.libraryVersion != kLibraryVersionNumber) {
    return refusedState("made by library version " + std::to_string(in.libraryVersion) +
                        ", this is " + std::to_string(kLibraryVersionNumber));
  }
  if (in.documentKind < 0 || in.documentKind > 2 || (in.verifying != 0 && in.verifying != 1) ||
      (in.closingKnown != 0 && in.closingKnown != 1)) {
    return refusedState("its fields are out of range");
  }
  TransactionState& state = theTransactionState;
  state.receiptMode = in.documentKind == 1 ? 1 : 0;
  state.invoiceMode = in.documentKind == 2 ? 1 : 0;
  state.verifyAmounts = in.verifying;
  state.closingKnown = in.closingKnown;
  state.startTotal = in.startTotal;
  state.expectedTotal = in.expectedTotal;
  state.endTotal = in.endTotal;
  return Reason();
}

}  // namespace tavo
