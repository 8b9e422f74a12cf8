#pragma once
// The richer closings of a receipt (and, with the same "$x" frame, of an
// invoice): "$x" with eight parameters, nine text lines and nine amounts,
// and "$y" with three entry lists. Both build one checksummed frame, read no
// answer and return the bytes written (0 without a transport); the
// dispatcher runs the status check and the amount check around them.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "5;0;1;discountKind;p2;...;p8$x".
int32_t endTransaction(OnlineFDev& device, TransactionEnd& record);
// "...$y": the full form, or with listMode 3 the compact form that sends
// one sum per entry list.
int32_t endTransactionExt(OnlineFDev& device, TransactionEndExt& record);

}  // namespace tavo
