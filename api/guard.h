#pragma once
// No exception may reach the caller: a POS application that crashes loses a
// sale in the middle of a receipt. Every exported function runs its body
// through guarded(), which turns any exception into the failure value.
#include <cstdint>

namespace tavo {

template <typename Body>
int32_t guarded(int32_t failureValue, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failureValue;
  }
}

}  // namespace tavo
