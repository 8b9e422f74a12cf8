#include "api/last_reason.h"

#include <cstring>

#include "common/bounded_text.h"

namespace tavo {

// Each thread's own, as errno is: a till's status thread must not wipe the
// outcome of the closing its sales thread is about to look at.
thread_local LastReason theLastReason{};

namespace {

// A reason of the exported layer itself, for calls that may have no device.
Reason pendingDecision;

void store(int32_t function, const Reason& reason, const std::string& prefix) {
  std::memset(&theLastReason, 0, sizeof theLastReason);
  theLastReason.reason = reason.number;
  theLastReason.code = function;
  theLastReason.startTotal = reason.startTotal;
  theLastReason.expectedTotal = reason.expectedTotal;
  theLastReason.foundTotal = reason.foundTotal;
  if (!reason.empty()) copyToField(theLastReason.text, prefix + reason.text);
}

}  // namespace

void beginReason() {
  pendingDecision = Reason();
  store(0, Reason(), std::string());
  if (theDevice) {
    theDevice->noted = Reason();
    theDevice->decided = Reason();
  }
}

void decideReason(int32_t number, const std::string& text) {
  pendingDecision = reasonOf(number, text);
}

void finishReason(int32_t function, bool callFailed, const std::string& prefix) {
  Reason chosen = pendingDecision;
  if (chosen.empty() && theDevice) {
    const Reason& noted = theDevice->noted;
    if (!theDevice->decided.empty()) {
      chosen = theDevice->decided;
    } else if (callFailed || noted.standsOnSuccess) {
      chosen = noted;
    }
  }
  store(function, chosen, prefix);
}

bool reasonWantsLogLine(int32_t number) {
  switch (number) {
    case TAVO_REASON_NONE:
    case TAVO_REASON_NOT_READY:
    case TAVO_REASON_PRINTER_ERROR:
    case TAVO_REASON_BOOKED:
    case TAVO_REASON_NOT_BOOKED:
    case TAVO_REASON_DIFFERENT_AMOUNT:
    case TAVO_REASON_OUTCOME_UNKNOWN:
    case TAVO_REASON_NOTHING_TO_VERIFY:
    case TAVO_REASON_NO_START_TOTALS:
      return false;
    default:
      return true;
  }
}

}  // namespace tavo
