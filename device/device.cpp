/*
 * Holds the process's one device pointer in storage that static destruction leaves alone, and
 * gives commands their helpers for writing log lines and storing a failure's reason on the device.
 */
#include "device/device.h"

namespace tavo {

namespace {

// Holds the pointer without ever destroying it; constant-initialized, so it
// is usable before any other static initializer runs.
union DeviceHolder {
  constexpr DeviceHolder() : device() {}
  // Left empty on purpose: a union does not destroy its members, so the device outlives static
  // destruction.
  ~DeviceHolder() {}
  std::unique_ptr<OnlineFDev> device;
};

DeviceHolder deviceHolder;

}  // namespace

std::unique_ptr<OnlineFDev>& theDevice = deviceHolder.device;

int32_t logMessage(OnlineFDev& device, const std::string& text) {
  device.switchOnForMessage();
  return logNote(device, text);
}

int32_t logNote(OnlineFDev& device, const std::string& text) {
  // The transport comes first because it owns the log and may be null.
  if (!device.transport || !device.transport->log.isOn() || text.empty()) return 0;
  return device.transport->log.logWrite(text, LogKind::message);
}

void noteReason(OnlineFDev& device, int32_t number, std::string text) {
  device.noted = reasonOf(number, std::move(text));
}

int32_t refuseRecord(OnlineFDev& device, const std::string& text, int32_t result) {
  return refuseWith(device, TAVO_REASON_BEYOND_FIELD, text, result);
}

int32_t refuseWith(OnlineFDev& device, int32_t number, const std::string& text, int32_t result) {
  // Replaces the whole Reason, so totals from an earlier decision fall back to kNoTotal.
  device.decided = reasonOf(number, text);
  return result;
}

}  // namespace tavo
