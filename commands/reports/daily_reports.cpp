/*
 * Builds the report requests, each as one frame opened by beginFrame and closed by finishAndSend,
 * whose result goes back to the caller unchanged. Parameters are written ahead of the command
 * letters and texts after them, so the order of the append calls is the wire format. Nothing is
 * validated: dates and numbers go out as the record holds them.
 */
#include "commands/reports/daily_reports.h"

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendTextField;
using fields::appendTextLineIfSet;
using fields::finishAndSend;
using fields::isEmpty;
using fields::kSeparator;

namespace {

constexpr int32_t kUndated = 0;
constexpr int32_t kDated = 1;

// year;month;day, an empty part as nothing between its separators.
template <size_t Width>
void appendDate(OnlineFDev& device, const char (&year)[Width], const char (&month)[Width],
                const char (&day)[Width]) {
  appendPrinterText(device, year);
  // Both separators are written whatever the parts hold, so the day stays third: "24", "" and "05"
  // give "24;;05".
  appendRaw(device, kSeparator);
  appendPrinterText(device, month);
  appendRaw(device, kSeparator);
  appendPrinterText(device, day);
}

// A template because two different record types use it; they only need fields named text1 and
// text2.
template <typename Record>
void appendTrailingTexts(OnlineFDev& device, const Record& record) {
  appendTextLineIfSet(device, record.text1);
  appendTextLineIfSet(device, record.text2);
}

}  // namespace

int32_t dailyReport(OnlineFDev& device, DailyReportRequest& record) {
  beginFrame(device);
  // Without a year the month and the day are not looked at.
  if (isEmpty(record.year)) {
    appendInt(device, kUndated);
  } else {
    appendInt(device, kDated);
    appendRaw(device, kSeparator);
    appendDate(device, record.year, record.month, record.day);
  }
  appendRaw(device, "#r");
  appendTrailingTexts(device, record);
  return finishAndSend(device);
}

int32_t periodicReportByDate(OnlineFDev& device, PeriodicReportRequest& record) {
  beginFrame(device);
  appendDate(device, record.fromYear, record.fromMonth, record.fromDay);
  appendRaw(device, kSeparator);
  appendDate(device, record.toYear, record.toMonth, record.toDay);
  // Two dates fill six positions, so reportKind is the seventh parameter even when date parts are
  // empty.
  appendRaw(device, kSeparator);
  appendInt(device, record.reportKind);
  appendRaw(device, "#o");
  appendTrailingTexts(device, record);
  return finishAndSend(device);
}

int32_t periodicReportByNumber(OnlineFDev& device, PeriodicReportRequest& record) {
  beginFrame(device);
  appendInt(device, record.reportKind);
  appendRaw(device, "#o");
  // Here the range follows the command letters as text fields; the date parts of the same record
  // are not read.
  appendTextField(device, record.fromNumber);
  appendTextField(device, record.toNumber);
  appendTrailingTexts(device, record);
  return finishAndSend(device);
}

}  // namespace tavo
