#pragma once
// Opening, item lines, closing and cancelling of a fiscal receipt. Each
// command builds one checksummed frame from the caller's record and writes
// it; none reads an answer, so each returns the bytes written (0 without a
// transport). The printer's verdict comes later through the status check.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "0;lineCount;0;1;headerOption$h" with the header lines (at most three)
// and the closing line.
int32_t beginReceipt(OnlineFDev& device, ReceiptBegin& record);
// The same frame with the first parameter 1.
int32_t beginReceiptAlt(OnlineFDev& device, ReceiptBegin& record);

// "p1;p2;p3;1$l" (lineForm 1) or "p1;p2;p3^l": one sold item, also the
// item line of an invoice.
int32_t sendItemLine(OnlineFDev& device, ReceiptLine& record);
// "p1$l" with the item number in place of the name.
int32_t sendNumberedItemLine(OnlineFDev& device, NumberedItemLine& record);

// "$e": closes the receipt (or an invoice printed as a receipt) with its
// closing lines (at most three) and three amounts.
int32_t endReceipt(OnlineFDev& device, ReceiptEnd& record);
// "0$e" with up to two texts: cancels the open receipt.
int32_t cancelReceipt(OnlineFDev& device, ReceiptCancel& record);

}  // namespace tavo
