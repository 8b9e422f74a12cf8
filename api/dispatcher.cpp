// tavo_ioctrl: looks a command code up in the code table, runs it, judges
// its result by the code's rule and then applies the caller's flags.
#include <cstdio>
#include <cstring>

#include "api/amount_verification.h"
#include "api/command_table.h"
#include "api/guard.h"
#include "api/transaction_state.h"
#include "protocol/printer_error.h"
#include "protocol/status.h"
#include "tavo.h"

namespace tavo {

namespace {

constexpr int32_t kFailure = -1;
constexpr int32_t kSuccess = 0;
// The code that does nothing: it touches neither the device nor the printer.
constexpr int32_t kEmptyCode = 32;

bool succeeded(SuccessRule rule, int32_t result) {
  switch (rule) {
    case SuccessRule::nonzero:
      return result != 0;
    case SuccessRule::one:
      return result == 1;
    case SuccessRule::zero:
      return result == 0;
    case SuccessRule::positive:
      return result > 0;
    case SuccessRule::value:
    case SuccessRule::own:
      return result != -1;
    case SuccessRule::always:
      return true;
  }
  return false;
}

// What a successful command changes in the dispatcher's own state.
void applySideEffect(const CommandRow& row) {
  TransactionState& state = theTransactionState;
  if (row.role == DocumentRole::opensReceipt) {
    state.receiptMode = 1;
    state.invoiceMode = 0;
  } else if (row.role == DocumentRole::opensInvoice) {
    state.invoiceMode = 1;
    state.receiptMode = 0;
  }
  if (row.effect == SideEffect::clearTransaction) clearTransactionState();
}

bool printerReady(const LastError& lastError) {
  return lastError.dle.IsOnline == 1 && lastError.dle.isPaperOut == 0 &&
         lastError.dle.isPrinterErr == 0 && lastError.enq.lastCommandOK == 1;
}

int32_t applyStatusCheck(OnlineFDev& device) {
  LastError& lastError = theTransactionState.lastError;
  std::memset(&lastError, 0, sizeof lastError);
  postCommandCheck(device, lastError);
  return printerReady(lastError) ? kSuccess : kFailure;
}

// A status byte sets each field of EnqStatus to 0 or 1; a field that still
// holds this afterwards shows that no status byte came.
constexpr int32_t kNoEnqAnswer = -1;

// With errorQuery: when the printer says its last command was not executed,
// fetch its error, translate it, and hand its code to the caller. A printer
// that answers neither ENQ nor "#n" confirmed nothing: a dead printer must
// not read as one that executed the command.
int32_t applyErrorQuery(OnlineFDev& device, int32_t result) {
  EnqStatus enq{kNoEnqAnswer, kNoEnqAnswer, kNoEnqAnswer, kNoEnqAnswer};
  sendEnq(device);
  readEnq(device, enq);
  if (enq.lastCommandOK == 1) return result;
  const bool enqAnswered = enq.lastCommandOK != kNoEnqAnswer;

  LastError& lastError = theTransactionState.lastError;
  // An error query that never reached the printer must not hand back the
  // code of some earlier failure.
  if (sendErrorQuery(device) == 0 || readErrorIntoLastError(device, lastError) == 0) {
    return enqAnswered ? result : kFailure;
  }
  // The error reader keeps the last answer it read: empty when "#n" got none.
  const bool errorAnswered = !device.answerBuffer.empty();
  translateError(lastError);
  if (!enqAnswered && !errorAnswered) return kFailure;
  if (lastError.message[0] == '\0') return result;
  logMessage(device, std::string("Blad! ") + lastError.message);
  return lastError.code;
}

int32_t applyFlags(OnlineFDev& device, int32_t flags, int32_t result) {
  if (flags & TAVO_STATUS_CHECK) result = applyStatusCheck(device);
  if (flags & TAVO_ERROR_QUERY) result = applyErrorQuery(device, result);
  return result;
}

// A document closing: the status check always runs, and with verification
// on the printer's totals must have grown by exactly the document's amount.
int32_t runClosing(OnlineFDev& device, const CommandRow& row, void* record, int32_t flags) {
  if (theTransactionState.verifyAmounts == 1) setExpectedTotal(row.code, record);
  const bool commandOk = succeeded(row.rule, row.handler.run(device, record, flags));
  if (postCommandCheck(device, theTransactionState.lastError) != 0) return kFailure;
  if (theTransactionState.verifyAmounts == 1 && !verifyClosingTotals(device, row.code)) {
    return kFailure;
  }
  return commandOk ? kSuccess : kFailure;
}

int32_t runCommand(OnlineFDev& device, const CommandRow& row, void* record, int32_t flags) {
  if (isClosing(row.role)) return runClosing(device, row, record, flags);
  const int32_t result = row.handler.run(device, record, flags);
  if (!succeeded(row.rule, result)) return kFailure;
  applySideEffect(row);
  return row.rule == SuccessRule::value ? result : kSuccess;
}

// The reasons of the failures the library decides by itself, one message
// line each with the code, in the log of the connection when it is on. A
// refusal never switches the log on: it is no news from the printer.
int32_t refuse(int32_t code, const char* reason) {
  if (theDevice) {
    char text[256];
    std::snprintf(text, sizeof text, "tavo_ioctrl %d: %s", static_cast<int>(code), reason);
    logNote(*theDevice, text);
  }
  return kFailure;
}

// After a failed call: a record the command refused, or a connection that
// is not there (an open that failed) or no longer (closed by the printer or
// the line), is the reason; a printer that answered badly or not in time
// is not, its own lines tell.
void explainFailure(OnlineFDev& device, int32_t code) {
  if (!device.refusal.empty()) {
    refuse(code, device.refusal.c_str());
    return;
  }
  if (!device.transport || device.transport->waitForInput(0) != InputWait::closed) return;
  refuse(code, device.transportOpened ? "connection closed" : "no connection");
}

int32_t runWithFlags(OnlineFDev& device, const CommandRow& row, void* record, int32_t flags) {
  const int32_t result = runCommand(device, row, record, flags);
  if (result == kFailure) return kFailure;
  const int32_t flagged = applyFlags(device, flags, kSuccess);
  // Code 39 hands its own count to the caller when no flag overruled it.
  return (row.rule == SuccessRule::value && flagged == kSuccess) ? result : flagged;
}

int32_t dispatch(int32_t code, void* record, int32_t flags) {
  const CommandRow* row = findCommand(code);
  // A code that needs a record and gets none sends nothing.
  if (row != nullptr && row->handler.needsRecord && record == nullptr) {
    return refuse(code, "no record");
  }
  if (theDevice) theDevice->refusal.clear();
  if (!startVerification(theDevice.get(), code, flags)) {
    if (theDevice) explainFailure(*theDevice, code);
    return kFailure;
  }
  if (row == nullptr) return refuse(code, "unknown code");
  // Without a device only the empty code runs, and only while no flag asks
  // the printer something.
  if (!theDevice) {
    const bool asksPrinter = (flags & (TAVO_STATUS_CHECK | TAVO_ERROR_QUERY)) != 0;
    return row->code == kEmptyCode && !asksPrinter ? kSuccess : kFailure;
  }
  OnlineFDev& device = *theDevice;
  const int32_t result = runWithFlags(device, *row, record, flags);
  if (result == kFailure) explainFailure(device, code);
  return result;
}

}  // namespace

}  // namespace tavo

extern "C" TAVO_API int32_t TAVO_CALL tavo_ioctrl(int32_t code, void* record, int32_t reserved,
                                                  int32_t flags) {
  (void)reserved;
  return tavo::guarded(-1, [&] { return tavo::dispatch(code, record, flags); });
}
