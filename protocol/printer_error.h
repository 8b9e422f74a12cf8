#pragma once
// The printer's last error: asked for with "#n", answered with "#E" and a
// number that the error table turns into a Polish message.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

int32_t sendErrorQuery(OnlineFDev& device);
int32_t readErrorCode(OnlineFDev& device, ErrorCodeAnswer& record);
// Also takes an answer without the "#E" tag; stores -1 when the answer held
// no number. 0 only without a transport.
int32_t readErrorIntoLastError(OnlineFDev& device, LastError& lastError);
void translateError(LastError& lastError);

}  // namespace tavo
