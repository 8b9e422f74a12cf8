#pragma once
// The record the dispatcher keeps across calls: which document is open for
// the amount check, the totals of that check, and the printer's last error.
// The dispatcher owns the one instance; the commands that run a whole
// document get it passed in.
#include <cstdint>
#include <cstring>

#include "tavo.h"

namespace tavo {

struct TransactionState {
  int32_t receiptMode;
  int32_t invoiceMode;
  int32_t verifyAmounts;
  int64_t startTotal;
  int64_t endTotal;
  int64_t expectedTotal;
  LastError lastError;
  // 1 once expectedTotal holds the amount of a closing of the verified
  // document: before that the totals can show "not booked" but never
  // "booked".
  int32_t closingKnown;
};

inline void clear(TransactionState& state) { std::memset(&state, 0, sizeof state); }

}  // namespace tavo
