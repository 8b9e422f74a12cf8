// tavo_ioctrl: looks a command code up in the code table, runs it, judges
// its result by the code's rule and then applies the caller's flags.
#include <cstdio>
#include <cstring>
#include <string>

#include "api/command_table.h"
#include "api/guard.h"
#include "api/last_reason.h"
#include "commands/sales/amount_check.h"
#include "protocol/printer_error.h"
#include "protocol/status.h"
#include "tavo.h"

namespace tavo {

namespace {

constexpr int32_t kFailure = -1;
constexpr int32_t kSuccess = 0;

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

// "DLE 0x76 (online, out of paper), ENQ 0x6A": the status bytes as the
// printer sent them, for the reason of a printer that is not ready; the
// ENQ byte only when it came.
std::string statusBitsText(const LastError& lastError, bool enqCame) {
  const DleStatus& dle = lastError.dle;
  const EnqStatus& enq = lastError.enq;
  char text[160];
  std::snprintf(text, sizeof text, "DLE 0x%02x (%s%s%s)",
                0x70 | dle.IsOnline << 2 | dle.isPaperOut << 1 | dle.isPrinterErr,
                dle.IsOnline == 1 ? "online" : "offline",
                dle.isPaperOut == 1 ? ", out of paper" : "",
                dle.isPrinterErr == 1 ? ", printer error" : "");
  std::string bits = text;
  if (enqCame) {
    std::snprintf(text, sizeof text, ", ENQ 0x%02x",
                  0x60 | enq.bit3 << 3 | enq.lastCommandOK << 2 | enq.bit1 << 1 | enq.bit0);
    bits += text;
  }
  return bits;
}

// Why a status check found the printer not ready. A printer that sent no
// status byte at all has the reason its reading noted (no answer, the
// connection closed).
void decideStatusReason(OnlineFDev& device, const LastError& lastError, const StatusAnswers& came) {
  if (!came.dle) return;
  const DleStatus& dle = lastError.dle;
  if (dle.IsOnline != 1 || dle.isPaperOut == 1 || dle.isPrinterErr == 1) {
    refuseWith(device, TAVO_REASON_NOT_READY,
               "printer not ready: " + statusBitsText(lastError, came.enq), 0);
  } else if (!came.enq) {
    return;  // the ENQ byte never came: what its reading noted stands
  } else if (lastError.enq.lastCommandOK != 1 && lastError.code != 0) {
    refuseWith(device, TAVO_REASON_PRINTER_ERROR,
               "the printer did not execute the command: error " + std::to_string(lastError.code) +
                   " " + lastError.message,
               0);
  } else if (lastError.enq.lastCommandOK != 1) {
    refuseWith(device, TAVO_REASON_NOT_READY,
               "the printer did not execute the command: " + statusBitsText(lastError, came.enq),
               0);
  }
}

int32_t applyStatusCheck(OnlineFDev& device) {
  LastError& lastError = theTransactionState.lastError;
  std::memset(&lastError, 0, sizeof lastError);
  StatusAnswers came;
  postCommandCheck(device, lastError, &came);
  if (printerReady(lastError)) return kSuccess;
  decideStatusReason(device, lastError, came);
  return kFailure;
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
  // An error number the library has no message for is still the printer's
  // refusal: the command was not executed, whatever the earlier steps found.
  if (lastError.message[0] == '\0' && lastError.code > 0) {
    refuseWith(device, TAVO_REASON_PRINTER_ERROR,
               "the printer did not execute the command: error " + std::to_string(lastError.code) +
                   ", a number without a message",
               0);
    return kFailure;
  }
  if (lastError.message[0] == '\0') return result;
  logMessage(device, std::string("Blad! ") + lastError.message);
  refuseWith(device, TAVO_REASON_PRINTER_ERROR,
             "the printer did not execute the command: error " + std::to_string(lastError.code) +
                 " " + lastError.message,
             0);
  return lastError.code;
}

int32_t applyFlags(OnlineFDev& device, int32_t flags, int32_t result) {
  if (flags & TAVO_STATUS_CHECK) result = applyStatusCheck(device);
  if (flags & TAVO_ERROR_QUERY) result = applyErrorQuery(device, result);
  return result;
}

// A document closing: the status check always runs, and with verification
// on the printer's totals must have grown by exactly the document's amount
// (the amount check decides around the closing).
int32_t runClosing(OnlineFDev& device, const CommandRow& row, void* record, int32_t flags) {
  LastError& lastError = theTransactionState.lastError;
  const bool stands = runCheckedClosing(device, row.role, row.closingAmount, record, [&] {
    const bool commandOk = succeeded(row.rule, row.handler.run(device, record, flags));
    StatusAnswers came;
    const bool ready = postCommandCheck(device, lastError, &came) == 0;
    if (!ready) decideStatusReason(device, lastError, came);
    return ClosingRun{commandOk, ready};
  });
  return stands ? kSuccess : kFailure;
}

int32_t runCommand(OnlineFDev& device, const CommandRow& row, void* record, int32_t flags) {
  if (isClosing(row.role)) return runClosing(device, row, record, flags);
  const int32_t result = row.handler.run(device, record, flags);
  if (!succeeded(row.rule, result)) return kFailure;
  applySideEffect(row);
  return row.rule == SuccessRule::value ? result : kSuccess;
}

// After a failed call with no reason decided: a connection that is not
// there (an open that failed) or no longer (closed by the printer or the
// line) is the reason; else what the layers below noted.
void explainFailure(OnlineFDev& device) {
  if (!device.decided.empty()) return;
  if (!device.transport) {
    refuseWith(device, TAVO_REASON_NO_CONNECTION, "no connection", kFailure);
    return;
  }
  if (device.transport->waitForInput(Deadline(0)) != InputWait::closed) return;
  if (!device.transportOpened) {
    refuseWith(device, TAVO_REASON_NO_CONNECTION, "no connection", kFailure);
  } else if (device.noted.number != TAVO_REASON_ANSWER_CUT) {
    refuseWith(device, TAVO_REASON_CONNECTION_CLOSED, "connection closed", kFailure);
  }
}

int32_t runWithFlags(OnlineFDev& device, const CommandRow& row, void* record, int32_t flags) {
  const int32_t result = runCommand(device, row, record, flags);
  if (result == kFailure) return kFailure;
  const int32_t flagged = applyFlags(device, flags, kSuccess);
  // Code 39 hands its own count to the caller when no flag overruled it.
  return (row.rule == SuccessRule::value && flagged == kSuccess) ? result : flagged;
}

int32_t refuseCall(int32_t number, const char* text) {
  decideReason(number, text);
  return kFailure;
}

int32_t dispatch(int32_t code, void* record, int32_t flags) {
  const CommandRow* row = findCommand(code);
  // A code that needs a record and gets none sends nothing.
  if (row != nullptr && row->handler.needsRecord && record == nullptr) {
    return refuseCall(TAVO_REASON_NO_RECORD, "no record");
  }
  const DocumentRole role = row != nullptr ? row->role : DocumentRole::none;
  if (!startVerification(theDevice.get(), role, flags)) {
    if (!theDevice) return refuseCall(TAVO_REASON_NO_DEVICE, "no device: tavo_init was not called");
    explainFailure(*theDevice);
    return kFailure;
  }
  if (row == nullptr) return refuseCall(TAVO_REASON_UNKNOWN_CODE, "unknown code");
  // Without a device only the empty code runs, and only while no flag asks
  // the printer something.
  if (!theDevice) {
    const bool asksPrinter = (flags & (TAVO_STATUS_CHECK | TAVO_ERROR_QUERY)) != 0;
    if (row->code == TAVO_CODE_NOP && !asksPrinter) return kSuccess;
    return refuseCall(TAVO_REASON_NO_DEVICE, "no device: tavo_init was not called");
  }
  OnlineFDev& device = *theDevice;
  const int32_t result = runWithFlags(device, *row, record, flags);
  if (result == kFailure) explainFailure(device);
  return result;
}

}  // namespace

}  // namespace tavo

extern "C" TAVO_API int32_t TAVO_CALL tavo_ioctrl(int32_t code, void* record, int32_t reserved,
                                                  int32_t flags) {
  (void)reserved;
  const tavo::CallReport report{code, "tavo_ioctrl " + std::to_string(code) + ": ", true};
  return tavo::exportedCall(-1, report, [&] { return tavo::dispatch(code, record, flags); });
}
