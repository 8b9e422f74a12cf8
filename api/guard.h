#pragma once
// No exception may reach the caller: a POS application that crashes loses a
// sale in the middle of a receipt. Every exported function runs its body
// through exportedCall(), which holds the library's one lock for the whole
// call, sets the call's reason afresh and turns any exception into the
// failure value.
#include <cstdint>
#include <mutex>
#include <string>

#include "api/last_reason.h"

namespace tavo {

template <typename Body>
int32_t guarded(int32_t failureValue, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failureValue;
  }
}

// One lock for the whole process: a till's status-polling thread and its
// sales thread take turns call by call, so their frames never interleave.
// Recursive, so that a function may run another's body.
std::recursive_mutex& libraryLock();

// What the caller is told about a call to `function` (a tavo_ioctrl code,
// or 0) that returned `result`: its reason, chosen by finishReason.
struct CallReport {
  int32_t function = 0;
  std::string prefix;
  // A failed call writes its reason as a message line to the connection's
  // log (when the log is on; the line never switches it on).
  bool logsReason = false;
};

// The log line of a failed call's reason, when the report asks for one.
void logFailureReason(const CallReport& report);

// Runs `body` as one exported call: under the lock, with a fresh reason,
// and with the reason of a result equal to `failureValue` handed on.
template <typename Body>
int32_t exportedCall(int32_t failureValue, const CallReport& report, Body body) noexcept {
  return guarded(failureValue, [&] {
    std::lock_guard<std::recursive_mutex> hold(libraryLock());
    beginReason();
    int32_t result = failureValue;
    try {
      result = body();
    } catch (...) {
      finishReason(report.function, true, report.prefix);
      throw;
    }
    finishReason(report.function, result == failureValue, report.prefix);
    if (result == failureValue) logFailureReason(report);
    return result;
  });
}

}  // namespace tavo
