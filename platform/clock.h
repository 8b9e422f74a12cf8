#pragma once
// Time services the protocol engine and the log need: a monotonic
// millisecond tick for answer time-outs, a sleep, and the local wall-clock
// time with milliseconds for log names and time stamps.
#include <cstdint>

namespace tavo {

// Milliseconds from an arbitrary start; never goes backwards.
uint64_t monotonicMs();

void sleepMs(uint32_t milliseconds);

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
