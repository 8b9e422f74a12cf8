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
// no number, silence included. 0 without a transport, when "#Z" frames
// came and then no answer (the record kept), and for an answer cut short
// or too long (-1 stored, with no message: half a number is none).
int32_t readErrorIntoLastError(OnlineFDev& device, LastError& lastError);
void translateError(LastError& lastError);

}  // namespace tavo
