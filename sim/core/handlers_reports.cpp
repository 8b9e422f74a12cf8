// Daily and periodic reports, the reports made of the caller's lines and
// totals, and the short report and range requests.

#include <iterator>
#include <optional>
#include <variant>

#include "core/charset.h"
#include "core/handler_support.h"
#include "core/printout_reports.h"
#include "core/report_frames.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

// The daily report goes to the fiscal memory with the day's totals, which
// start again from zero; the running totals (what the amount check reads)
// and the cash drawer carry on.
Outcome dailyReport(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  const auto parsed = parseDailyReport(frame);
  if (const int* refused = std::get_if<int>(&parsed)) return Outcome::failed(*refused);
  const DailyReportFrame& request = std::get<DailyReportFrame>(parsed);
  PrinterState& state = context.state;
  const ReportDate date = request.date ? *request.date : today(state);
  if (!state.dailyReports.empty() && date < state.dailyReports.back().date) {
    return Outcome::failed(errors::kDateBeforeLastRecord);
  }
  if (static_cast<int>(state.dailyReports.size()) >= context.identity.fiscalMemoryCapacity) {
    return Outcome::failed(errors::kFiscalMemoryFull);
  }
  DailyReportRecord record{static_cast<int>(state.dailyReports.size()) + 1, date, state.day};
  state.dailyReports.push_back(record);
  state.day = DayTotals{};
  state.events.add("RAPORT DOBOWY " + std::to_string(record.number));
  context.paper.openDocument("daily-report");
  printDailyReport(context.paper, record, state.cashDrawer, request.texts);
  context.paper.closeDocument("closed", record.number, sumOf(record.totals.sales));
  return Outcome::executed();
}

Outcome periodicReport(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  const auto parsed = parsePeriodicReport(frame);
  if (const int* refused = std::get_if<int>(&parsed)) return Outcome::failed(*refused);
  const PeriodicReportFrame& range = std::get<PeriodicReportFrame>(parsed);
  const std::vector<DailyReportRecord> covered = reportsInRange(context.state.dailyReports, range);
  if (covered.empty()) return Outcome::failed(errors::kNoReportsInRange);
  ++context.state.periodicReports;
  context.state.events.add("RAPORT OKRESOWY");
  context.paper.openDocument("periodic-report");
  printPeriodicReport(context.paper, range, covered);
  context.paper.closeDocument("closed", context.state.periodicReports);
  return Outcome::executed();
}

// Up to `limit` entries of a list whose count travels in the frame.
std::size_t listSize(const Frame& frame, std::size_t index, std::size_t limit) {
  const auto count = frame.intParam(index);
  if (!count || *count <= 0) return 0;
  return *count < static_cast<std::int64_t>(limit) ? static_cast<std::size_t>(*count) : limit;
}

Outcome printReport(HandlerContext& context, const CustomReport& report) {
  context.paper.openDocument("report");
  printCustomReport(context.paper, report);
  context.paper.closeDocument("closed");
  context.state.events.add("RAPORT");
  return Outcome::executed();
}

// "KIND#k" two texts and an optional third.
Outcome cashierReport(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  if (frame.params.size() != 1 || !frame.intParam(0)) return Outcome::failed(errors::kParameter);
  const std::vector<std::string> texts = textLines(frame.data);
  if (texts.size() < 2 || texts.size() > 3) return Outcome::failed(errors::kCashierDataOrText);
  return printReport(context, CustomReport{"RAPORT KASJERA", texts, {}, {}});
}

// "8;4;4#f": two texts, eighteen line texts, twenty-three amounts (the
// first eighteen belong to the line texts), three texts and an optional
// fourth.
Outcome cashierReportWithTotals(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  if (frame.params != std::vector<std::string>{"8", "4", "4"}) {
    return Outcome::failed(errors::kParameter);
  }
  const auto parts = splitLinesAmountsLines(frame.data, 20, 23);
  if (!parts || parts->after.size() < 3 || parts->after.size() > 4) {
    return Outcome::failed(errors::kAmountOrText);
  }
  CustomReport report{"RAPORT KASJERA", {parts->before[0], parts->before[1]}, {}, parts->after};
  for (std::size_t i = 0; i < parts->amounts.size(); ++i) {
    // A line text is shown even with a zero amount; a bare amount only
    // when it is not zero.
    const bool withText = i < 18 && !parts->before[2 + i].empty();
    if (!withText && parts->amounts[i] == 0) continue;
    const std::string text = i < 18 ? parts->before[2 + i] : "KWOTA " + std::to_string(i + 1);
    report.rows.push_back({text, formatAmount(parts->amounts[i])});
  }
  return printReport(context, report);
}

// "A;B;C;212;numbers of C#m": five texts, the texts of lists C, A and B,
// then five amounts, the C amounts, a sixth amount, the first A amounts, a
// seventh, the second A amounts, an eighth, and three texts. The layout
// says where each part lies.
struct SummaryLayout {
  std::size_t a = 0;
  std::size_t b = 0;
  std::size_t c = 0;

  std::size_t cText(std::size_t i) const { return 5 + i; }
  std::size_t aText(std::size_t i) const { return 5 + c + i; }
  std::size_t bText(std::size_t i) const { return 5 + c + a + i; }
  std::size_t lineCount() const { return 5 + c + a + b; }

  std::size_t cAmount(std::size_t i) const { return 5 + i; }
  std::size_t amount6() const { return 5 + c; }
  std::size_t aFirst(std::size_t i) const { return amount6() + 1 + i; }
  std::size_t amount7() const { return amount6() + 1 + a; }
  std::size_t aSecond(std::size_t i) const { return amount7() + 1 + i; }
  std::size_t amount8() const { return amount7() + 1 + a; }
  std::size_t amountCount() const { return amount8() + 1; }
};

void addListRows(const Frame& frame, const LinesAmountsLines& parts, const SummaryLayout& layout,
                 CustomReport& report) {
  const std::vector<std::int64_t>& amounts = parts.amounts;
  for (std::size_t i = 0; i < layout.c; ++i) {
    report.rows.push_back({"nr " + frame.param(4 + i) + " " + parts.before[layout.cText(i)],
                           formatAmount(amounts[layout.cAmount(i)])});
  }
  for (std::size_t i = 0; i < layout.a; ++i) {
    const std::string both =
        formatAmount(amounts[layout.aFirst(i)]) + " " + formatAmount(amounts[layout.aSecond(i)]);
    report.rows.push_back({parts.before[layout.aText(i)], both});
  }
  for (std::size_t i = 0; i < layout.b; ++i) {
    report.rows.push_back({parts.before[layout.bText(i)], ""});
  }
}

// The eight fixed amounts, those that are not zero.
void addFixedAmountRows(const LinesAmountsLines& parts, const SummaryLayout& layout,
                        CustomReport& report) {
  const std::size_t fixed[] = {0, 1, 2, 3, 4, layout.amount6(), layout.amount7(), layout.amount8()};
  for (std::size_t i = 0; i < std::size(fixed); ++i) {
    const std::int64_t amount = parts.amounts[fixed[i]];
    if (amount == 0) continue;
    report.rows.push_back({"KWOTA " + std::to_string(i + 1), formatAmount(amount)});
  }
}

Outcome summaryReport(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  if (frame.params.size() < 4 || frame.param(3) != "212") {
    return Outcome::failed(errors::kParameter);
  }
  const SummaryLayout layout{listSize(frame, 0, 32), listSize(frame, 1, 32),
                             listSize(frame, 2, 16)};
  if (frame.params.size() < 4 + layout.c) return Outcome::failed(errors::kParameterCount);
  const auto parts = splitLinesAmountsLines(frame.data, layout.lineCount(), layout.amountCount());
  if (!parts || parts->after.size() != 3) return Outcome::failed(errors::kAmountOrText);
  const std::vector<std::string> texts(parts->before.begin(), parts->before.begin() + 5);
  CustomReport report{"RAPORT ZBIORCZY", texts, {}, parts->after};
  addListRows(frame, *parts, layout, report);
  addFixedAmountRows(*parts, layout, report);
  return printReport(context, report);
}

// "0#t" and up to two texts: the report of the cashier's shift.
Outcome shiftReport(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  if (frame.params != std::vector<std::string>{"0"}) return Outcome::failed(errors::kParameter);
  std::vector<std::string> lines = textLines(frame.data);
  const Cashier& cashier = context.state.cashier;
  if (cashier.loggedIn) lines.insert(lines.begin(), cashier.name);
  return printReport(context, CustomReport{"RAPORT ZMIANY", lines, {}, {}});
}

// "@PR" and "@PMR": two numbers and two texts, noted on the roll.
Outcome noteRequest(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  const std::vector<std::string> pieces = splitOn(frame.data, '/');
  if (pieces.size() != 3 || !parseInteger(pieces[0]) || !parseInteger(pieces[1])) {
    return Outcome::failed(errors::kParameter);
  }
  const std::vector<std::string> texts = textLines(pieces[2]);
  if (texts.size() != 2) return Outcome::failed(errors::kAmountOrText);
  printRequestNote(context.paper, frame.mnemonic + " " + pieces[0] + "/" + pieces[1] + " " +
                                      printerTextToUtf8(texts[0]) + " " +
                                      printerTextToUtf8(texts[1]));
  return Outcome::executed();
}

// The range of a "$o" frame: FROM CR TO CR OPTION '/' or FROM '/' TO '/'
// OPTION '/'.
std::optional<std::vector<std::string>> rangePieces(const Bytes& data) {
  if (data.empty() || data.back() != '/') return std::nullopt;
  const std::string_view body = std::string_view(data).substr(0, data.size() - 1);
  const bool byText = body.find(kCr) != std::string_view::npos;
  std::vector<std::string> pieces = splitOn(body, byText ? kCr : '/');
  if (pieces.size() != 3) return std::nullopt;
  if (!byText && (!parseInteger(pieces[0]) || !parseInteger(pieces[1]))) return std::nullopt;
  return pieces;
}

// "N$o" with a range, or a selector alone ("3$o"): an operation over the
// stored records, noted on the roll.
Outcome rangeRequest(const Frame& frame, HandlerContext& context) {
  if (isRecordReadout(frame)) return answerRecordReadout(frame, context);
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  for (const std::string& param : frame.params) {
    if (!parseInteger(param)) return Outcome::failed(errors::kParameter);
  }
  if (frame.params.empty()) return Outcome::failed(errors::kParameterCount);
  std::string note = "zakres " + frame.param(0);
  if (!frame.data.empty()) {
    const auto pieces = rangePieces(frame.data);
    if (!pieces) return Outcome::failed(errors::kReportRange);
    note += ": od " + printerTextToUtf8((*pieces)[0]) + " do " + printerTextToUtf8((*pieces)[1]);
    if (!(*pieces)[2].empty()) note += ", opcja " + printerTextToUtf8((*pieces)[2]);
  }
  printRequestNote(context.paper, note);
  return Outcome::executed();
}

}  // namespace

void addReportHandlers(HandlerTable& table) {
  table.add("#r", checkedCommand(dailyReport));
  table.add("#o", checkedCommand(periodicReport));
  table.add("#k", checkedCommand(cashierReport));
  table.add("#f", checkedCommand(cashierReportWithTotals));
  table.add("#m", checkedCommand(summaryReport));
  table.add("#t", checkedCommand(shiftReport));
  table.add("@PR", checkedCommand(noteRequest));
  table.add("@PMR", checkedCommand(noteRequest));
  table.add("$o", checkedCommand(rangeRequest));
}

}  // namespace tavo_sim
