// The clock of fuzz builds: time passes only when someone sleeps or waits,
// and then at once. A printer that never answers costs its answer time-out
// in virtual milliseconds instead of real ones, and every run of an input
// takes the same path whatever the machine's load.
#include <atomic>

#include "platform/clock.h"

namespace tavo {

namespace {

std::atomic<uint64_t> virtualNowMs{0};

constexpr uint64_t kMsPerDay = 24ull * 60 * 60 * 1000;
// Noon, so that the first log file of a run has an ordinary name.
constexpr uint64_t kStartOfDayMs = 12ull * 60 * 60 * 1000;

}  // namespace

uint64_t monotonicMs() { return virtualNowMs.load(); }

void sleepMs(uint32_t milliseconds) { virtualNowMs += milliseconds; }

// The wait passes in virtual time at once; whoever was to signal gets the
// lock meanwhile, and the waiter looks again.
void waitForSignal(std::condition_variable&, std::unique_lock<std::mutex>& lock,
                   int32_t milliseconds) {
  lock.unlock();
  if (milliseconds > 0) sleepMs(static_cast<uint32_t>(milliseconds));
  lock.lock();
}

// One fixed day whose time runs with the virtual clock.
LocalTime localTimeNow() {
  const uint64_t ofDay = (kStartOfDayMs + virtualNowMs.load()) % kMsPerDay;
  return LocalTime{2024,
                   3,
                   3,
                   static_cast<int>(ofDay / 3600000),
                   static_cast<int>(ofDay / 60000 % 60),
                   static_cast<int>(ofDay / 1000 % 60),
                   static_cast<int>(ofDay % 1000)};
}

}  // namespace tavo
