#include "commands/device/device_commands.h"

#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {

int32_t sendTotalsSelector(OnlineFDev& device, int32_t value) {
  beginFrame(device);
  appendRaw(device, "243;");
  appendInt(device, value);
  appendRaw(device, "$r");
  endFrame(device, 1);
  return sendRequest(device);
}

int32_t sendTotalsSelectorRecord(OnlineFDev& device, ParamRecord& record) {
  return sendTotalsSelector(device, record.param1);
}

}  // namespace tavo
