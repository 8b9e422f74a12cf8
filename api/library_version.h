#pragma once
// The library's own version as one number, major * 1000000 + minor * 1000
// + patch: what a stored verification state must have been made by. It
// comes from the build's one version (tavo_version.h, made from
// project(VERSION)); the driver's version (TAVO_DRIVER_VERSION) must agree
// on the major and the minor.
#include <cstdint>

#include "tavo.h"
#include "tavo_version.h"

namespace tavo {

constexpr int32_t kLibraryVersionNumber =
    TAVO_VERSION_MAJOR * 1000000 + TAVO_VERSION_MINOR * 1000 + TAVO_VERSION_PATCH;

static_assert(TAVO_VERSION_MAJOR == (TAVO_DRIVER_VERSION >> 16) &&
                  TAVO_VERSION_MINOR == (TAVO_DRIVER_VERSION & 0xFFFF),
              "the project's version and TAVO_DRIVER_VERSION differ");

}  // namespace tavo
