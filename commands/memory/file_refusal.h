#pragma once
// A file of the caller's that a command cannot use: the command decides
// the call's reason, with the file's path and what is wrong with it, and
// sends nothing more.
#include <string>

#include "device/device.h"

namespace tavo {

// "file \"C:\\Logo\\logo.bmp\": no such file"
inline void refuseFile(OnlineFDev& device, const std::string& path, const std::string& problem) {
  refuseWith(device, TAVO_REASON_FILE, "file \"" + path + "\": " + problem, 0);
}

}  // namespace tavo
