#include <new>

#include "api/guard.h"

namespace tavo {

namespace {

// Built in place on first use and never destroyed: a call that comes while
// the process is ending (a thread of the till still polling) must find the
// lock as it was.
alignas(std::recursive_mutex) unsigned char lockStorage[sizeof(std::recursive_mutex)];

}  // namespace

void logFailureReason(const CallReport& report) {
  if (!report.logsReason || !theDevice || !reasonWantsLogLine(theLastReason.reason)) return;
  logNote(*theDevice, theLastReason.text);
}

std::recursive_mutex& libraryLock() {
  static std::recursive_mutex* const lock = new (lockStorage) std::recursive_mutex();
  return *lock;
}

}  // namespace tavo
