#pragma once
// Device commands whose contents the library passes through unchanged:
// frames that set something or trigger an action, and the queries whose
// answers are copied into the caller's record. Send commands return the
// bytes written (0 without a transport); readers return 1 when the answer
// carried its tag and 0 otherwise, leaving the record untouched then.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "243;N$r": selects which totals the next "23#s"/"22#s" answer reports.
int32_t sendTotalsSelector(OnlineFDev& device, int32_t value);
int32_t sendTotalsSelectorRecord(OnlineFDev& device, ParamRecord& record);

int32_t sendCRequest(OnlineFDev& device);                  // "#c", no checksum
int32_t readCAnswer(OnlineFDev& device, CAnswer& record);  // "#C"

int32_t sendLogRequest(OnlineFDev& device, LogQuery& record);  // "#LOG" number1 '/'
int32_t readLogAnswer(OnlineFDev& device, LogQuery& record);   // "#LOG"

// "1^b" and "0;param1^b" with the seven setting texts.
int32_t sendBSettings(OnlineFDev& device, BSettings& record);
int32_t sendBSettingsWithParam(OnlineFDev& device, BSettings& record);
int32_t sendTRequest(OnlineFDev& device);                    // "12^t"
int32_t readTAnswer(OnlineFDev& device, BSettings& record);  // "^t"

int32_t sendQeRequest(OnlineFDev& device);                   // "?e"
int32_t readQeAnswer(OnlineFDev& device, QeAnswer& record);  // "?e"

int32_t sendGRequest(OnlineFDev& device, GQuery& record);  // "$g"
int32_t readGAnswer(OnlineFDev& device, GQuery& record);   // "$G"

int32_t sendMFrame(OnlineFDev& device);                       // "$m"
int32_t sendBFrame(OnlineFDev& device, ParamRecord& record);  // "param1#b"
int32_t sendLFrame(OnlineFDev& device, ParamRecord& record);  // "param1#l"

}  // namespace tavo
