#pragma once
// The memory read ("@PMI" and its "@PMD" answer), the "?PROC" query, and
// the frames that pass a caller's numbers and texts to the printer ("$c",
// "$p", "$P"). Send commands return the bytes written; readers return 1
// when the answer carried its tag and 0 otherwise, the record untouched.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

int32_t sendProcRequest(OnlineFDev& device);                     // "?PROC"
int32_t readProcAnswer(OnlineFDev& device, ProcAnswer& record);  // "?PROC"

int32_t sendCParams(OnlineFDev& device, CParamRecord& record);       // six numbers, "$c"
int32_t sendPParams(OnlineFDev& device, PParamRecord& record);       // valueCount, "$p"
int32_t sendUpperPParams(OnlineFDev& device, PParamRecord& record);  // "1;" seven numbers, "$P"

int32_t sendMemoryReadRequest(OnlineFDev& device, PmiRequest& record);  // "@PMI"
int32_t readMemoryReadAnswer(OnlineFDev& device, PmdAnswer& record);    // "@PMD"

}  // namespace tavo
