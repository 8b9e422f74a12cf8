/*
 * Reads the tick since system start for time-outs and the local wall clock for log stamps.
 */
#include <windows.h>

#include <chrono>

#include "platform/clock.h"

namespace tavo {

// The 64-bit tick does not wrap after 49.7 days as GetTickCount does.
uint64_t monotonicMs() { return static_cast<uint64_t>(GetTickCount64()); }

void sleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

void waitForSignal(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                   int32_t milliseconds) {
  // Can wake early; waitUntil looks again.
  condition.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0));
}

LocalTime localTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                   now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace tavo
