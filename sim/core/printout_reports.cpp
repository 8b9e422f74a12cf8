/*
 * Lays out reports, cash movements and cashier changes on the paper roll from values the caller
 * has already settled; printing resets no counter and changes no balance. The daily and periodic
 * reports share one totals block: a daily report passes its own totals, a periodic one first adds
 * up the reports it covers. Reports and cash movements run from a title to a closing rule, and a
 * cashier change is set between two lighter rules.
 */
#include "core/printout_reports.h"

#include "core/bytes.h"
#include "core/charset.h"
#include "core/printout.h"

namespace tavo_sim {

namespace {

void printTitle(PaperRoll& paper, const std::string& title) {
  paper.printRule('=');
  paper.printCentered(title);
}

void printEnd(PaperRoll& paper) { paper.printRule('='); }

std::string rateLabel(int rate) {
  // The index must be 0 to 6. Index 0 gives A with 2300, and index 3 gives D at zero, which prints
  // as a percentage, unlike the exempt mark 10100.
  const std::int64_t percent = kVatRates[static_cast<std::size_t>(rate)];
  const std::string shown = percent == kExemptRate ? "zw." : formatAmount(percent) + "%";
  return std::string("SPRZEDAŻ ") + static_cast<char>('A' + rate) + " " + shown;
}

// The sales per rate (only the rates that sold), their sum and the counters.
void printDayTotals(PaperRoll& paper, const DayTotals& totals) {
  bool sold = false;
  for (int rate = 0; rate < kRateCount; ++rate) {
    if (totals.sales[rate] == 0) continue;
    paper.printRow(rateLabel(rate), formatAmount(totals.sales[rate]));
    // Set per rate and not taken from the sum, so rates whose amounts cancel out are not reported
    // as zero sales.
    sold = true;
  }
  if (!sold) paper.printCentered("SPRZEDAŻ ZEROWA");
  paper.printRule('-');
  paper.printRow("SUMA PLN", formatAmount(sumOf(totals.sales)));
  paper.printRow("PARAGONY", std::to_string(totals.receipts));
  paper.printRow("FAKTURY", std::to_string(totals.invoices));
  paper.printRow("ANULOWANE", std::to_string(totals.cancelled));
}

DayTotals sumOfReports(const std::vector<DailyReportRecord>& reports) {
  // Starts at zero, so a range without reports prints as zero sales with zero counters.
  DayTotals sum;
  for (const DailyReportRecord& report : reports) {
    addTo(sum.sales, report.totals.sales);
    sum.receipts += report.totals.receipts;
    sum.invoices += report.totals.invoices;
    sum.cancelled += report.totals.cancelled;
  }
  return sum;
}

std::string rangeText(const PeriodicReportFrame& range) {
  if (range.byNumber) {
    return "od nr " + std::to_string(range.fromNumber) + " do nr " + std::to_string(range.toNumber);
  }
  return "od " + formatDate(range.fromDate) + " do " + formatDate(range.toDate);
}

}  // namespace

void printDailyReport(PaperRoll& paper, const DailyReportRecord& report, std::int64_t cashDrawer,
                      const std::vector<std::string>& texts) {
  printTitle(paper, "RAPORT FISKALNY DOBOWY");
  paper.printRow("nr " + std::to_string(report.number), formatDate(report.date));
  paper.printRule('-');
  printDayTotals(paper, report.totals);
  // The drawer balance is a separate argument because the daily report record does not hold it.
  paper.printRow("GOTÓWKA W KASIE", formatAmount(cashDrawer));
  printTextLines(paper, texts);
  printEnd(paper);
}

// Kind 0 lists every daily report of the range before the summary; the
// other kinds print the summary alone.
void printPeriodicReport(PaperRoll& paper, const PeriodicReportFrame& range,
                         const std::vector<DailyReportRecord>& covered) {
  printTitle(paper, "RAPORT FISKALNY OKRESOWY");
  if (range.kind != 0) paper.printCentered("(podsumowanie)");
  paper.printCentered(rangeText(range));
  paper.printRule('-');
  if (range.kind == 0) {
    // The list is printed as given, without checking it against the range, so the caller selects
    // the reports first. Three covered reports make three rows here, and the count below the
    // totals is 3.
    for (const DailyReportRecord& report : covered) {
      paper.printRow("nr " + std::to_string(report.number) + " " + formatDate(report.date),
                     formatAmount(sumOf(report.totals.sales)));
    }
    paper.printRule('-');
  }
  printDayTotals(paper, sumOfReports(covered));
  paper.printRow("RAPORTY DOBOWE", std::to_string(covered.size()));
  printTextLines(paper, range.texts);
  printEnd(paper);
}

void printCustomReport(PaperRoll& paper, const CustomReport& report) {
  // The title is UTF-8 already and is not converted, unlike the lines, row texts and footer.
  printTitle(paper, report.title);
  paper.printRule('-');
  printTextLines(paper, report.lines);
  for (const CustomReport::Row& row : report.rows) {
    if (row.amounts.empty()) {
      paper.print(printerTextToUtf8(row.text));
    } else {
      paper.printRow(printerTextToUtf8(row.text), row.amounts);
    }
  }
  printTextLines(paper, report.footer);
  printEnd(paper);
}

void printCashMovement(PaperRoll& paper, bool cashIn, std::int64_t amount, std::int64_t drawer,
                       const std::vector<std::string>& texts) {
  printTitle(paper, cashIn ? "WPŁATA DO KASY" : "WYPŁATA Z KASY");
  paper.printRule('-');
  printTextLines(paper, texts);
  paper.printRow("KWOTA", formatAmount(amount));
  // The balance is printed as passed, not worked out from the amount, so the caller decides
  // whether the movement is already in it.
  paper.printRow("STAN KASY", formatAmount(drawer));
  printEnd(paper);
}

void printCashierChange(PaperRoll& paper, bool login, const Cashier& cashier) {
  std::string line = login ? "KASJER: " : "KONIEC ZMIANY: ";
  line += printerTextToUtf8(cashier.name);
  if (!cashier.number.empty()) line += " (nr " + printerTextToUtf8(cashier.number) + ")";
  paper.printRule('-');
  paper.print(line);
  paper.printRule('-');
}

void printRequestNote(PaperRoll& paper, const std::string& utf8Text) {
  paper.print("[" + utf8Text + "]");
}

}  // namespace tavo_sim
