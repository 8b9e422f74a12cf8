#include "transport/base_comm.h"

#include "platform/clock.h"

namespace tavo {

namespace {

// The pause of a channel that cannot wait on its input (in-memory stand-ins).
constexpr int32_t kFallbackPauseMs = 10;

}  // namespace

InputWait BaseComm::waitForInput(int32_t timeoutMs) {
  const int32_t pause = timeoutMs < kFallbackPauseMs ? timeoutMs : kFallbackPauseMs;
  if (pause > 0) sleepMs(static_cast<uint32_t>(pause));
  return InputWait::ready;
}

}  // namespace tavo
