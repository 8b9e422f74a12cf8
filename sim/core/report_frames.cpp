/*
 * Reads report frames into dates, ranges, amounts and texts. The two frame parsers return either
 * the content or an error number, while the date and splitting helpers return an empty result on
 * bad input and leave the error to their caller. A periodic report takes its kind first, then its
 * range by dates or by numbers, and that range later picks the matching daily records.
 */
#include "core/report_frames.h"

#include <ctime>

#include "core/printer_errors.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

std::optional<int> datePart(const std::string& text) {
  // Four characters at most keep the value within int, and refusing a minus sign here means later
  // checks see no negative part.
  if (text.empty() || text.size() > 4 || text.front() == '-') return std::nullopt;
  const auto value = parseInteger(text);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table, so it must be 1 to 12; parseDate checks that first.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<ReportDate> parseDate(const std::string& year, const std::string& month,
                                    const std::string& day) {
  const auto y = datePart(year);
  const auto m = datePart(month);
  const auto d = datePart(day);
  if (!y || !m || !d) return std::nullopt;
  // The year 24 becomes 2024 and 0 becomes 2000, while 1999 stays. This comes before the day check
  // because the length of February depends on the full year: 30 February 2024 is refused against
  // 29 days.
  ReportDate date{*y < 100 ? 2000 + *y : *y, *m, *d};
  if (date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > daysInMonth(date.year, date.month)) return std::nullopt;
  return date;
}

ReportDate today(const PrinterState& state) {
  if (state.date) return *state.date;
  const std::time_t now = std::time(nullptr);
  // One thread serves the whole printer, so the shared result of
  // std::localtime is safe here (and the call is the same on both systems).
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return ReportDate{1970, 1, 1};
  return ReportDate{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}

std::variant<DailyReportFrame, int> parseDailyReport(const Frame& frame) {
  DailyReportFrame report;
  report.texts = textLines(frame.data);
  if (frame.params.size() == 1) {
    return frame.param(0) == "0" ? std::variant<DailyReportFrame, int>(report) : errors::kParameter;
  }
  if (frame.params.size() != 4) return errors::kParameterCount;
  if (frame.param(0) != "1") return errors::kParameter;
  report.date = parseDate(frame.param(1), frame.param(2), frame.param(3));
  if (!report.date) return errors::kDate;
  return report;
}

namespace {

std::variant<PeriodicReportFrame, int> byDates(const Frame& frame, PeriodicReportFrame report) {
  const auto from = parseDate(frame.param(0), frame.param(1), frame.param(2));
  const auto to = parseDate(frame.param(3), frame.param(4), frame.param(5));
  if (!from || !to) return errors::kDate;
  // Equal dates pass and cover a single day.
  if (*to < *from) return errors::kReportRange;
  report.fromDate = *from;
  report.toDate = *to;
  return report;
}

// FROM '/' TO '/' and then the texts, each CR-terminated.
std::variant<PeriodicReportFrame, int> byNumbers(const Frame& frame, PeriodicReportFrame report) {
  const std::size_t first = frame.data.find('/');
  // Only the first two slashes count, so the texts after them may contain more. In 3/7/abc with a
  // final CR they are at 1 and 3, giving 3, 7 and the text abc.
  const std::size_t second = first == Bytes::npos ? Bytes::npos : frame.data.find('/', first + 1);
  if (second == Bytes::npos) return errors::kReportRange;
  const auto from = parseInteger(std::string_view(frame.data).substr(0, first));
  const auto to = parseInteger(std::string_view(frame.data).substr(first + 1, second - first - 1));
  if (!from || !to || *from < 1 || *to < *from) return errors::kReportRange;
  report.byNumber = true;
  report.fromNumber = *from;
  report.toNumber = *to;
  report.texts = textLines(frame.data.substr(second + 1));
  return report;
}

}  // namespace

std::variant<PeriodicReportFrame, int> parsePeriodicReport(const Frame& frame) {
  const bool datesForm = frame.params.size() == 7;
  if (!datesForm && frame.params.size() != 1) return errors::kParameterCount;
  PeriodicReportFrame report;
  // The kind is the last parameter in both forms; the count check above must come first, since
  // with no parameters this index would wrap round.
  const auto kind = frame.intParam(frame.params.size() - 1);
  if (!kind) return errors::kParameter;
  report.kind = *kind;
  if (!datesForm) return byNumbers(frame, std::move(report));
  report.texts = textLines(frame.data);
  return byDates(frame, std::move(report));
}

std::vector<DailyReportRecord> reportsInRange(const std::vector<DailyReportRecord>& reports,
                                              const PeriodicReportFrame& range) {
  std::vector<DailyReportRecord> covered;
  for (const DailyReportRecord& report : reports) {
    // Both ends are included. Dates have no less-or-equal operator, so each end is tested by
    // negating less-than. The result keeps the order of the input.
    const bool inside = range.byNumber
                            ? report.number >= range.fromNumber && report.number <= range.toNumber
                            : !(report.date < range.fromDate) && !(range.toDate < report.date);
    if (inside) covered.push_back(report);
  }
  return covered;
}

}  // namespace tavo_sim

namespace tavo_sim {

std::optional<LinesAmountsLines> splitLinesAmountsLines(const Bytes& data, std::size_t linesBefore,
                                                        std::size_t amountCount) {
  LinesAmountsLines parts;
  // One position moves through the data and the counts decide where each part ends, so a slash
  // within the leading lines is plain text and a missing CR or slash refuses the whole frame.
  std::size_t at = 0;
  for (std::size_t i = 0; i < linesBefore; ++i) {
    const std::size_t cr = data.find(kCr, at);
    if (cr == Bytes::npos) return std::nullopt;
    parts.before.push_back(data.substr(at, cr - at));
    at = cr + 1;
  }
  for (std::size_t i = 0; i < amountCount; ++i) {
    const std::size_t slash = data.find('/', at);
    if (slash == Bytes::npos) return std::nullopt;
    const auto amount = parseAmount(std::string_view(data).substr(at, slash - at));
    if (!amount) return std::nullopt;
    parts.amounts.push_back(*amount);
    at = slash + 1;
  }
  const Bytes rest = data.substr(at);
  // textLines drops whatever follows the last CR, so an unterminated text would vanish silently;
  // it is refused instead, while no texts at all is accepted.
  if (!rest.empty() && rest.back() != kCr) return std::nullopt;
  parts.after = textLines(rest);
  return parts;
}

std::optional<AmountAndTexts> splitAmountAndTexts(const Bytes& data) {
  const std::size_t slash = data.find('/');
  if (slash == Bytes::npos) return std::nullopt;
  const auto amount = parseAmount(std::string_view(data).substr(0, slash));
  const Bytes rest = data.substr(slash + 1);
  if (!amount || (!rest.empty() && rest.back() != kCr)) return std::nullopt;
  return AmountAndTexts{*amount, textLines(rest)};
}

}  // namespace tavo_sim
