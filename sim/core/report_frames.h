#pragma once
// The content of the report frames as the printer reads it: dates, ranges
// and the texts after the mnemonic.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/frame.h"
#include "core/printer_state.h"

namespace tavo_sim {

// A date from its year, month and day texts: one to four digits each, a
// year below 100 meaning 20YY, and a day the month really has.
std::optional<ReportDate> parseDate(const std::string& year, const std::string& month,
                                    const std::string& day);

// The printer's clock: the date set through the control channel, else the
// host's local date.
ReportDate today(const PrinterState& state);

// "0#r" or "1;YY;MM;DD#r", then up to two texts.
struct DailyReportFrame {
  std::optional<ReportDate> date;  // none: the printer's own date
  std::vector<std::string> texts;  // printer text
};
std::variant<DailyReportFrame, int> parseDailyReport(const Frame& frame);

// "YY;MM;DD;YY;MM;DD;KIND#o" texts, or "KIND#o" FROM '/' TO '/' texts.
struct PeriodicReportFrame {
  std::int64_t kind = 0;
  bool byNumber = false;
  ReportDate fromDate;
  ReportDate toDate;
  std::int64_t fromNumber = 0;
  std::int64_t toNumber = 0;
  std::vector<std::string> texts;
};
std::variant<PeriodicReportFrame, int> parsePeriodicReport(const Frame& frame);

// The daily reports a periodic report covers, oldest first.
std::vector<DailyReportRecord> reportsInRange(const std::vector<DailyReportRecord>& reports,
                                              const PeriodicReportFrame& range);

}  // namespace tavo_sim

namespace tavo_sim {

// Frames that carry CR-terminated lines, then '/'-terminated amounts, then
// more lines: the reports with caller-supplied totals.
struct LinesAmountsLines {
  std::vector<std::string> before;
  std::vector<std::int64_t> amounts;
  std::vector<std::string> after;
};
std::optional<LinesAmountsLines> splitLinesAmountsLines(const Bytes& data, std::size_t linesBefore,
                                                        std::size_t amountCount);

// An amount, '/', and then CR-terminated texts: the cash movements.
struct AmountAndTexts {
  std::int64_t amount = 0;
  std::vector<std::string> texts;
};
std::optional<AmountAndTexts> splitAmountAndTexts(const Bytes& data);

}  // namespace tavo_sim
