#include "api/transaction_state.h"

#include <cstring>

namespace tavo {

TransactionState theTransactionState{};

void clearTransactionState() { std::memset(&theTransactionState, 0, sizeof theTransactionState); }

}  // namespace tavo
