#pragma once
// Supplementary lines of an open receipt: the "$d" amount entries and the
// one-frame lines "$n", "$L", "$Y", "$b", "@z" and "@e". Each builds one
// checksummed frame, reads no answer and returns the bytes written (0
// without a transport).
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "6$d", "7$d", "10$d", "11$d": amount, entry number and quantity.
int32_t sendEntry6(OnlineFDev& device, AmountEntry& record);
int32_t sendEntry7(OnlineFDev& device, AmountEntry& record);
int32_t sendEntry10(OnlineFDev& device, AmountEntry& record);
int32_t sendEntry11(OnlineFDev& device, AmountEntry& record);

int32_t sendNLine(OnlineFDev& device, NLine& record);  // "p1$n"
int32_t sendLLine(OnlineFDev& device, LLine& record);  // "p1;p2;p3$L"
int32_t sendYLine(OnlineFDev& device, YLine& record);  // "p1;p2$Y"
int32_t sendBLine(OnlineFDev& device, BLine& record);  // "p1;p2$b"
int32_t sendZLine(OnlineFDev& device, ZLine& record);  // "p1;@z"
int32_t sendELine(OnlineFDev& device, ELine& record);  // "[mode;[n1;n2;]]@e"

}  // namespace tavo
