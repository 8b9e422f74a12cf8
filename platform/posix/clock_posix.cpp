/*
 * Takes elapsed time from the monotonic clock, which setting the date does not move, and local
 * time from the wall clock.
 */
#include <sys/time.h>
#include <time.h>

#include <chrono>

#include "platform/clock.h"

namespace tavo {

uint64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
}

void sleepMs(uint32_t milliseconds) {
  timespec wait{};
  wait.tv_sec = milliseconds / 1000;
  // The remainder keeps tv_nsec below the 1000000000 at which nanosleep fails: 1500 ms gives 1 s
  // and 500000000 ns.
  wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // Resume after signals until the whole pause has passed.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

void waitForSignal(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   int32_t milliseconds) {
  // May return before the time is up without a signal, so waitUntil tests ready() again.
  condition.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0));
}

LocalTime localTimeNow() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm parts{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &parts);
  // tm counts years from 1900 and months from 0.
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec,
                   static_cast<int>(now.tv_usec / 1000)};
}

}  // namespace tavo
