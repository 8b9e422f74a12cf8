/*
 * Holds the transaction record shared across devices, zeroed at start, and its reset.
 */
#include "api/transaction_state.h"

namespace tavo {

TransactionState theTransactionState{};

void clearTransactionState() { clear(theTransactionState); }

}  // namespace tavo
