#include "shared/closing_amount.h"

#include "tavo.h"

namespace tavo_tools {

bool amountClosingBooks(int32_t closingCode, const void* record, int64_t& amount) {
  VerificationState state{};
  // 0 also when no document is being verified: the state holds the
  // closing's totals all the same, and only a closing the library cannot
  // take is a bad argument.
  if (tavo_save_verification(&state, closingCode, record) != 1 &&
      tavo_get_last_reason(nullptr) == TAVO_REASON_BAD_ARGUMENT) {
    return false;
  }
  // The totals wrap in 64 bits as the library sums them.
  amount = static_cast<int64_t>(static_cast<uint64_t>(state.expectedTotal) -
                                static_cast<uint64_t>(state.startTotal));
  return true;
}

}  // namespace tavo_tools
