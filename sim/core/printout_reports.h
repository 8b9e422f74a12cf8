#pragma once
// How reports, cash movements and the cashier change look on the paper
// roll. Texts arrive in the printer's character set.

#include <string>
#include <vector>

#include "core/paper_roll.h"
#include "core/printer_state.h"
#include "core/report_frames.h"

namespace tavo_sim {

void printDailyReport(PaperRoll& paper, const DailyReportRecord& report, std::int64_t cashDrawer,
                      const std::vector<std::string>& texts);

void printPeriodicReport(PaperRoll& paper, const PeriodicReportFrame& range,
                         const std::vector<DailyReportRecord>& covered);

// A report headed by its title, made of the lines and labelled amounts the
// caller sent.
struct CustomReport {
  std::string title;               // UTF-8
  std::vector<std::string> lines;  // printer text, before the amounts
  struct Row {
    std::string text;     // printer text
    std::string amounts;  // already formatted
  };
  std::vector<Row> rows;
  std::vector<std::string> footer;  // printer text, after the amounts
};
void printCustomReport(PaperRoll& paper, const CustomReport& report);

void printCashMovement(PaperRoll& paper, bool cashIn, std::int64_t amount, std::int64_t drawer,
                       const std::vector<std::string>& texts);

void printCashierChange(PaperRoll& paper, bool login, const Cashier& cashier);

// One line for a request that prints nothing of its own.
void printRequestNote(PaperRoll& paper, const std::string& utf8Text);

}  // namespace tavo_sim
