#pragma once
// Time services the protocol engine and the log need: a monotonic
// millisecond tick for answer time-outs, a sleep, a timed wait on a
// condition, and the local wall-clock time with milliseconds for log names
// and time stamps. Waits are made through Deadline (platform/deadline.h).
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavo {

// Milliseconds from an arbitrary start; never goes backwards.
uint64_t monotonicMs();

void sleepMs(uint32_t milliseconds);

// Waits on `condition` for a signal, at most `milliseconds`, with `lock`
// released while it waits: the time passes as sleepMs lets it pass (in a
// fuzz build at once, without a real wait).
void waitForSignal(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   int32_t milliseconds);

struct LocalTime {
  int year;
  int month;  // 1..12
  int day;    // 1..31
  int hour;
  int minute;
  int second;
  int millisecond;
};

LocalTime localTimeNow();

}  // namespace tavo
