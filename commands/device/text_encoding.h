#pragma once
// How the texts of caller records are encoded, Windows-1250 or UTF-8: a
// setting of the device, kept until the next tavo_init; nothing is sent.
#include <cstdint>

#include "device/device.h"

namespace tavo {

int32_t selectCp1250(OnlineFDev& device);
int32_t selectUtf8(OnlineFDev& device);

}  // namespace tavo
