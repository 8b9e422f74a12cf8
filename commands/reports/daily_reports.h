#pragma once
// The daily report that closes a sales day and the periodic reports over a
// range of dates or of report numbers kept in the fiscal memory. Date parts
// and report numbers are the caller's texts, sent as printer text. Whether
// the printer printed the report is learnt through the status check or the
// error query afterwards.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "0#r", or "1;year;month;day#r" when a year is given, then the texts.
int32_t dailyReport(OnlineFDev& device, DailyReportRequest& record);
// "from-y;m;d;to-y;m;d;reportKind#o" and the texts.
int32_t periodicReportByDate(OnlineFDev& device, PeriodicReportRequest& record);
// "reportKind#o fromNumber/toNumber/" and the texts.
int32_t periodicReportByNumber(OnlineFDev& device, PeriodicReportRequest& record);

}  // namespace tavo
