#pragma once
// The library's own version as one number, major * 1000000 + minor * 1000
// + patch: what a stored verification state must have been made by. The
// major and minor are the driver's (TAVO_DRIVER_VERSION); the build gives
// the patch level.
#include <cstdint>

#include "tavo.h"

#ifndef TAVO_VERSION_PATCH
#define TAVO_VERSION_PATCH 0
#endif

namespace tavo {

constexpr int32_t kLibraryVersionNumber = (TAVO_DRIVER_VERSION >> 16) * 1000000 +
                                          (TAVO_DRIVER_VERSION & 0xFFFF) * 1000 +
                                          TAVO_VERSION_PATCH;

}  // namespace tavo
