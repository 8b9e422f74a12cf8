#pragma once
// The three variants of the "$w" frame, built from one shared record of
// which each variant reads only its own fields, and the "$z" frame with the
// selector 28. A printout of free lines is variant 0, then variant 1 once
// per group of lines, then variant 2. Each builds one checksummed frame,
// reads no answer and returns the bytes written (0 without a transport).
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "0;param1;w0Param3;w0Param4;w0Param5;[w0Param6]$w", then w0Text sent
// byte for byte (no character conversion) when w0Param5 is 1, then CR.
int32_t sendWFrame0(OnlineFDev& device, WRecord& record);
// "param1;w1Param2;p3;p4;p5;p6;p7$w" and the w1Lines that are not empty.
int32_t sendWFrame1(OnlineFDev& device, WRecord& record);
// "1;param1;w2Param3;w2LineCount[;w2Option]$w", the first line when not
// empty, up to three w2Lines, and ";w2Trailer" when w2Option is not 0.
int32_t sendWFrame2(OnlineFDev& device, WRecord& record);
// "28;zValue$z".
int32_t sendZFrame(OnlineFDev& device, ZRecord& record);

}  // namespace tavo
