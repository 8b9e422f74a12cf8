#include "device/device.h"

namespace tavo {

namespace {

// Holds the pointer without ever destroying it; constant-initialized, so it
// is usable before any other static initializer runs.
union DeviceHolder {
  constexpr DeviceHolder() : device() {}
  ~DeviceHolder() {}
  std::unique_ptr<OnlineFDev> device;
};

DeviceHolder deviceHolder;

}  // namespace

std::unique_ptr<OnlineFDev>& theDevice = deviceHolder.device;

int32_t logMessage(OnlineFDev& device, const std::string& text) {
  device.logEnabled = 1;
  return logNote(device, text);
}

int32_t logNote(OnlineFDev& device, const std::string& text) {
  if (!device.transport || !device.transport->log.isOn() || text.empty()) return 0;
  return device.transport->log.logWrite(text, LogKind::message);
}

int32_t refuseRecord(OnlineFDev& device, const std::string& reason, int32_t result) {
  device.refusal = reason;
  return result;
}

}  // namespace tavo
