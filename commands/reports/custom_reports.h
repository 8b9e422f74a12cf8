#pragma once
// Reports whose contents the till gathers itself: texts, numbers and money
// totals that the printer lays out on its printout.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// A list C count above this is refused: the "#m" frame carries one
// parameter for every C entry the count names, so a count near 2^31 would
// build a frame of gigabytes and hold the line for hours, while the record
// holds no more than 16 entries.
constexpr int32_t kMaxMReportCCount = 1024;

// "reportKind#k" with two texts and an optional third.
int32_t sendKReport(OnlineFDev& device, KReportRequest& record);
// "8;4;4#f" with the "#k" texts, eighteen line texts, twenty-three amounts
// and three more texts; the optional third text comes last.
int32_t sendFReport(OnlineFDev& device, FReportRequest& record);
// "aCount;bCount;cCount;212;cNumbers...#m" with three lists: the counts go
// out as given, only the entries the record holds are read. 0 (nothing
// sent) when cCount is above kMaxMReportCCount.
int32_t sendMReport(OnlineFDev& device, MReportRequest& record);

}  // namespace tavo
