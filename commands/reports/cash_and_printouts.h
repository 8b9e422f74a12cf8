#pragma once
// Cash paid into or taken out of the drawer, and the short printout frames
// of one to four values, with the reader of the "#P" answer.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "param1#i amount/" (cash in) and "param1#d amount/" (cash out); both
// texts follow only when the first one is set.
int32_t cashIn(OnlineFDev& device, CashMoveRequest& record);
int32_t cashOut(OnlineFDev& device, CashMoveRequest& record);

int32_t sendTReport(OnlineFDev& device, TReportRequest& record);  // "0#t" [text1] [text2]
int32_t sendPrRequest(OnlineFDev& device, PrRequest& record);     // "@PR n1/n2/t1 t2"
int32_t sendPmrRequest(OnlineFDev& device, PmrRequest& record);   // "@PMR n1/n2/t1 t2"
int32_t sendPFrame(OnlineFDev& device, PFrameRequest& record);    // "param1#p t1 t2"
int32_t sendQFrame(OnlineFDev& device, PFrameRequest& record);    // "0#q t1 t2"
int32_t sendP1Frame(OnlineFDev& device);                          // "1#p"

// The "#P" answer: two texts, stored as received and cut to their fields,
// and a number. 1 when it filled the record; 0, record untouched, when no
// answer came or it carries no "#P". A "#Z" frame is not skipped.
int32_t readPAnswer(OnlineFDev& device, PAnswer& record);

}  // namespace tavo
