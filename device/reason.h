#pragma once
// Why a call did what it did, as the layer that found out noted it: an
// answer that never came, a connection that closed, a record the command
// refused, the outcome of an amount check. The exported functions hand
// the reason of each call to the caller (tavo_get_last_reason).
#include <cstdint>
#include <string>

#include "tavo.h"

namespace tavo {

constexpr int64_t kNoTotal = -1;

struct Reason {
  int32_t number = TAVO_REASON_NONE;
  std::string text;
  // Only the amount check's outcomes carry totals.
  int64_t startTotal = kNoTotal;
  int64_t expectedTotal = kNoTotal;
  int64_t foundTotal = kNoTotal;
  // A reason that stands although the call succeeds by its own rule: a
  // reader that always returns 0 and found no answer.
  bool standsOnSuccess = false;

  bool empty() const { return number == TAVO_REASON_NONE; }
};

inline Reason reasonOf(int32_t number, std::string text) {
  Reason reason;
  reason.number = number;
  reason.text = std::move(text);
  return reason;
}

}  // namespace tavo
