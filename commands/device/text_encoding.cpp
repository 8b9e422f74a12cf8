#include "commands/device/text_encoding.h"

namespace tavo {

int32_t selectCp1250(OnlineFDev& device) {
  device.textEncoding = OnlineFDev::kTextCp1250;
  return 0;
}

int32_t selectUtf8(OnlineFDev& device) {
  device.textEncoding = OnlineFDev::kTextUtf8;
  return 0;
}

}  // namespace tavo
