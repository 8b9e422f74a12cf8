#pragma once
// The dispatcher's process-wide transaction record. It lives as long as the
// library and is independent of the device.
#include "device/transaction_state.h"

namespace tavo {

extern TransactionState theTransactionState;

void clearTransactionState();

}  // namespace tavo
