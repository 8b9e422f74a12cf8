#pragma once
// How long a wait may still go on. Every wait of the library (for an
// answer, on a port, on a socket, on the threaded transport's queues) is
// made from one of these: it is taken from a time-out when the wait
// begins and read against the platform's monotonic clock, which in fuzz
// builds is the virtual one, so a wait there costs no real time.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace tavo {

class Deadline {
 public:
  // The longest wait one system call is asked for: about 24 days, past
  // any time-out a caller sets, and what every system's wait takes.
  static constexpr int32_t kLongestWaitMs = INT32_MAX;

  // `timeoutMs` from now; a negative time-out counts as none.
  explicit Deadline(int64_t timeoutMs)
      : startMs_(monotonicMs()), timeoutMs_(timeoutMs > 0 ? static_cast<uint64_t>(timeoutMs) : 0) {}
  // A wait without a limit.
  static Deadline never() { return Deadline(); }

  // Once the time-out has passed by the millisecond clock; a deadline of
  // 0 ms has expired when it is made (a look that does not wait).
  bool expired() const { return !unlimited_ && monotonicMs() - startMs_ >= timeoutMs_; }
  // The milliseconds up to the moment expired() holds: 0 once it does,
  // never more than kLongestWaitMs (also for a wait without limit).
  int32_t remainingMs() const {
    if (unlimited_) return kLongestWaitMs;
    const uint64_t elapsed = monotonicMs() - startMs_;
    if (elapsed >= timeoutMs_) return 0;
    const uint64_t left = timeoutMs_ - elapsed;
    return left > static_cast<uint64_t>(kLongestWaitMs) ? kLongestWaitMs
                                                        : static_cast<int32_t>(left);
  }
  bool unlimited() const { return unlimited_; }
  // When the wait began and how long it may take, for the log line that
  // says it timed out.
  uint64_t startMs() const { return startMs_; }
  uint64_t timeoutMs() const { return timeoutMs_; }

 private:
  Deadline() : startMs_(monotonicMs()), timeoutMs_(0), unlimited_(true) {}

  uint64_t startMs_;
  uint64_t timeoutMs_;
  bool unlimited_ = false;
};

// Waits on `condition`, with `lock` held around every look at `ready`, until
// ready() holds (true) or the deadline expires first (false).
template <typename Ready>
bool waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
               const Deadline& deadline, Ready ready) {
  while (!ready()) {
    if (deadline.unlimited()) {
      condition.wait(lock);
    } else if (deadline.expired()) {
      return false;
    } else {
      waitForSignal(condition, lock, deadline.remainingMs());
    }
  }
  return true;
}

}  // namespace tavo
