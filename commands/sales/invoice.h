#pragma once
// The invoice's own frames: its opening "$h", its closing "$e" and the
// details block "@c". Item lines are the receipt's (sendItemLine). Each
// builds one checksummed frame, reads no answer and returns the bytes
// written (0 without a transport).
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "1;lineCount;1;...$h" with the first line, up to eight header lines and
// seven text lines.
int32_t beginInvoice(OnlineFDev& device, InvoiceBegin& record);
// The same frame with the first parameter 0.
int32_t beginInvoiceAlt(OnlineFDev& device, InvoiceBegin& record);
// "p1;p2;lineCount;0;discountKind;1;p7;p8;p9$e".
int32_t endInvoice(OnlineFDev& device, InvoiceEnd& record);
// "p1;...;p12@c" with eight text lines.
int32_t sendInvoiceDetails(OnlineFDev& device, InvoiceDetails& record);

}  // namespace tavo
