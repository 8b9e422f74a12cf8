/*
 * Holds the library's one device and logs messages; even a message not written sets logEnabled, so
 * the next transport opened starts its log.
 */
#include "api/device.h"

namespace tavo {

std::unique_ptr<OnlineFDev> theDevice;

int32_t logMessage(OnlineFDev& device, const std::string& text) {
  device.logEnabled = 1;
  if (!device.transport || !device.transport->log.isOn() || text.empty()) return 0;
  return device.transport->log.logWrite(text, LogKind::message);
}

}  // namespace tavo
