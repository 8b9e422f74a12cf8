#include "transport/base_comm.h"

#include "platform/clock.h"

namespace tavo {

namespace {

// The pause of a channel that cannot wait on its input (in-memory stand-ins).
constexpr int32_t kFallbackPauseMs = 10;

}  // namespace

InputWait BaseComm::waitForInput(const Deadline& deadline) {
  const int32_t left = deadline.remainingMs();
  const int32_t pause = left < kFallbackPauseMs ? left : kFallbackPauseMs;
  if (pause > 0) sleepMs(static_cast<uint32_t>(pause));
  return InputWait::ready;
}

}  // namespace tavo
