#pragma once
// The installer's self-test: identification and counters from the printer,
// the versions on its display for a few seconds, then an eight-line
// printout through the "$w" frames.
#include <cstdint>

#include "device/device.h"

namespace tavo {

// How long the versions stay on the printer's display.
constexpr uint32_t kSelfTestDisplayMs = 4000;

// The pause between showing the versions and clearing the display: sleepMs
// in the library; a test puts a recorder here so it need not wait.
using SelfTestPause = void (*)(uint32_t milliseconds);
extern SelfTestPause selfTestPause;

// Runs the whole self-test on `device`. No answer is required: a silent
// printer leaves the values empty (0 for the two counters) and the display
// and printout frames are sent all the same.
void runSelfTest(OnlineFDev& device);

}  // namespace tavo
