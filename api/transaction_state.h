#pragma once
// The dispatcher's process-wide record: which document is being verified,
// the totals of the amount check, and the printer's last error. It lives as
// long as the library and is independent of the device.
#include <cstdint>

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
};

extern TransactionState theTransactionState;

void clearTransactionState();

}  // namespace tavo
