#pragma once
// One function per subcommand. Each fills a Report: what a person reads and
// the same facts as JSON for scripts.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "printer.h"

namespace tavo_cli {

struct Report {
  nlohmann::json data = nlohmann::json::object();
  std::vector<std::string> lines;  // UTF-8, one per line
};

Report showStatus(Printer& printer);
Report showVersion(const Connection& connection);
Report showTotals(Printer& printer);
Report showLastError(Printer& printer);
Report runSelfTest(Printer& printer);
Report printReceipt(const Connection& connection, const std::string& file);
Report dailyReport(Printer& printer, const std::string& date);
Report periodicReport(Printer& printer, const std::string& from, const std::string& to,
                      bool summary);
Report moveCash(Printer& printer, bool in, const std::string& amount);
Report showOnDisplay(Printer& printer, const std::string& text);
Report uploadLogo(Printer& printer, const std::string& file, int id);
Report checkLogo(Printer& printer, const std::string& file, int id);
Report sendRaw(Printer& printer, const std::string& command, bool checksum, bool readAnswer);
Report readEDocument(Printer& printer, const std::vector<int>& numbers, const std::string& out);
Report queryEdb(Printer& printer, int kind, int number1, int number2);

}  // namespace tavo_cli
