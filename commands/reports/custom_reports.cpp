#include "commands/reports/custom_reports.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendAmountField;
using fields::appendTextLine;
using fields::appendTextLineIfSet;
using fields::countOutsideItsArray;
using fields::entriesTaken;
using fields::finishAndSend;
using fields::kSeparator;

namespace {

constexpr int32_t kMReportLayout = 212;

// The array's bounds come from its type, so the loop stops at the last entry whatever the caller
// passes as taken. An empty entry still takes a line, which keeps the later ones in place.
template <size_t Lines, size_t Width>
void appendTextLines(OnlineFDev& device, const char (&lines)[Lines][Width], size_t taken) {
  for (size_t i = 0; i < taken && i < Lines; ++i) appendTextLine(device, lines[i]);
}

template <size_t Count>
void appendAmountFields(OnlineFDev& device, const int64_t (&amounts)[Count], size_t taken) {
  for (size_t i = 0; i < taken && i < Count; ++i) appendAmountField(device, amounts[i]);
}

// The counts as given and, for every C entry the count names, its number;
// the entries beyond the record's sixteen stand as empty values.
void appendMReportParameters(OnlineFDev& device, const MReportRequest& record) {
  appendInt(device, record.aCount);
  appendRaw(device, kSeparator);
  appendInt(device, record.bCount);
  appendRaw(device, kSeparator);
  appendInt(device, record.cCount);
  appendRaw(device, kSeparator);
  appendInt(device, kMReportLayout);
  // Counts of 2, 1 and 3 with the numbers 10, 20 and 30 give "2;1;3;212;10;20;30". With a cCount
  // of 18 the last two places are bare separators, so the number of places still agrees with the
  // count. A negative count adds none.
  for (int32_t i = 0; i < record.cCount; ++i) {
    appendRaw(device, kSeparator);
    if (static_cast<size_t>(i) < std::size(record.cNumbers)) appendInt(device, record.cNumbers[i]);
  }
}

}  // namespace

int32_t sendKReport(OnlineFDev& device, KReportRequest& record) {
  beginFrame(device);
  appendInt(device, record.reportKind);
  appendRaw(device, "#k");
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  appendTextLineIfSet(device, record.text3);
  return finishAndSend(device);
}

int32_t sendFReport(OnlineFDev& device, FReportRequest& record) {
  beginFrame(device);
  appendRaw(device, "8;4;4#f");
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  appendTextLines(device, record.lineTexts, std::size(record.lineTexts));
  // These two are members of their own but continue the list of line texts, so they must follow
  // the array directly.
  appendTextLine(device, record.lineText17);
  appendTextLine(device, record.lineText18);
  appendAmountFields(device, record.amounts, std::size(record.amounts));
  appendTextLine(device, record.text4);
  appendTextLine(device, record.text5);
  appendTextLine(device, record.text6);
  // Sent last despite its number: as the only text that may be missing, it would shift those
  // behind it anywhere else.
  appendTextLineIfSet(device, record.text3);
  return finishAndSend(device);
}

int32_t sendMReport(OnlineFDev& device, MReportRequest& record) {
  if (record.cCount > kMaxMReportCCount) {
    return refuseRecord(
        device,
        "cCount " + std::to_string(record.cCount) + " beyond " + std::to_string(kMaxMReportCCount),
        0);
  }
  // A negative count would go out as the printer's parameter and print a
  // report without the list: no count of entries is below 0.
  for (const std::string& below : {countOutsideItsArray("aCount", record.aCount, INT32_MAX),
                                   countOutsideItsArray("bCount", record.bCount, INT32_MAX),
                                   countOutsideItsArray("cCount", record.cCount, INT32_MAX)}) {
    if (!below.empty()) return refuseRecord(device, below, 0);
  }
  const size_t aTaken = entriesTaken(record.aCount, std::size(record.aTexts));
  const size_t bTaken = entriesTaken(record.bCount, std::size(record.bTexts));
  const size_t cTaken = entriesTaken(record.cCount, std::size(record.cTexts));

  beginFrame(device);
  appendMReportParameters(device, record);
  appendRaw(device, "#m");
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  appendTextLine(device, record.text3);
  appendTextLine(device, record.text4);
  appendTextLine(device, record.text5);
  appendTextLines(device, record.cTexts, cTaken);
  appendTextLines(device, record.aTexts, aTaken);
  appendTextLines(device, record.bTexts, bTaken);

  appendAmountFields(device, record.amounts, std::size(record.amounts));
  appendAmountFields(device, record.cAmounts, cTaken);
  appendAmountField(device, record.amount6);
  appendAmountFields(device, record.aAmounts1, aTaken);
  appendAmountField(device, record.amount7);
  appendAmountFields(device, record.aAmounts2, aTaken);
  appendAmountField(device, record.amount8);

  appendTextLine(device, record.text6);
  appendTextLine(device, record.text7);
  appendTextLine(device, record.text8);
  return finishAndSend(device);
}

}  // namespace tavo
