/*
 * Maps the clock calls onto Win32.
 */
#include <windows.h>

#include "platform/clock.h"

namespace tavo {

// The 64-bit tick does not wrap after 49.7 days as the 32-bit one does.
uint64_t monotonicMs() { return static_cast<uint64_t>(GetTickCount64()); }

void sleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

LocalTime localTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                   now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace tavo
