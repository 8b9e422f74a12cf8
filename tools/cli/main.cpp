// tavo: the printer from the command line, for installers and support. It
// drives the printer only through the library's exported functions, as a
// till does, and tells by its exit code what happened (outcome.h).
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "console.h"
#include "explain/explain.h"
#include "outcome.h"
#include "tavo_version.h"
#include "text.h"

namespace tavo_cli {

const char* outcomeName(int exitCode) {
  switch (exitCode) {
    case kSuccess:
      return "ok";
    case kUsage:
      return "usage";
    case kRefused:
      return "refused";
    case kAmountCheck:
      return "amount-check";
    case kNoConnection:
      return "no-connection";
    default:
      return "failed";
  }
}

namespace {

constexpr const char* kExitCodes =
    "Exit codes: 0 done; 1 failed (printer not ready, logo differs, ...); 2 wrong command\n"
    "line or input file, nothing sent; 3 the printer refused (its error number and\n"
    "message are shown); 4 amount check failed; 5 no connection or no answer in time.";

struct Options {
  Connection connection;
  bool json = false;
};

void printReport(const Options& options, const std::string& command, const Report& report) {
  if (options.json) {
    nlohmann::json out = report.data;
    out["ok"] = true;
    out["command"] = command;
    writeText(stdout, out.dump() + "\n");
    return;
  }
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  writeText(stdout, text);
}

int printFailure(const Options& options, const std::string& command, const CliError& error) {
  if (options.json) {
    nlohmann::json out = {{"ok", false},
                          {"command", command},
                          {"outcome", outcomeName(error.exitCode)},
                          {"exitCode", error.exitCode},
                          {"message", error.what()}};
    if (error.printerCode != 0) {
      out["printerError"] = {{"code", error.printerCode}, {"message", error.printerMessage}};
    }
    writeText(stdout, out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  } else {
    writeText(stderr, "tavo: " + std::string(error.what()) + "\n");
  }
  return error.exitCode;
}

void addConnectionOptions(CLI::App& app, Options& options) {
  app.add_option("--tcp", options.connection.tcp, "printer on the network, HOST:PORT (IPv4)")
      ->group("Connection");
  app.add_option("--serial", options.connection.serialPort,
                 "serial port: COM3 on Windows, ttyUSB0 or /dev/... on Linux")
      ->group("Connection");
  app.add_option("--baud", options.connection.baud, "serial line speed (9600)")
      ->group("Connection");
  app.add_flag("--threaded", options.connection.threaded, "use the threaded serial transport")
      ->group("Connection");
  app.add_option("--timeout", options.connection.timeoutMs,
                 "how long an answer may take, ms (5000)")
      ->check(CLI::Range(1, 600000))
      ->group("Connection");
  app.add_option("--log", options.connection.logFolder,
                 "write the communication log into this folder")
      ->group("Connection");
  app.add_flag("--json", options.json, "print one JSON object instead of text");
}

// The version text of the library this tool has loaded, not of the one it
// was built with.
std::string loadedDriverText() {
  DriverVersion driver{};
  tavo_drv_version(&driver);
  return cp1250FieldToUtf8(driver.versionText);
}

}  // namespace

int run(int argc, char** argv) {
  const std::vector<std::string> arguments = commandLineAsUtf8(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

  const std::string toolVersion = std::string("tavo ") + TAVO_VERSION_STRING;
  CLI::App app{"tavo - the fiscal printer from the command line (driver " + loadedDriverText() +
               ")"};
  app.set_version_flag("--version", toolVersion, "print the tool's version and exit");
  app.footer(kExitCodes);
  app.require_subcommand(1);
  app.fallthrough();
  Options options;
  addConnectionOptions(app, options);

  std::string file, date, from, to, amount, text, command;
  int id = 0, kind = 0, number1 = 0, number2 = 0;
  std::vector<int> numbers;
  bool summary = false, checksum = false, noAnswer = false;

  auto* status = app.add_subcommand("status", "DLE and ENQ: online, paper, errors, last command");
  auto* version = app.add_subcommand("version", "the driver's version and the printer's");
  auto* totals = app.add_subcommand("totals", "the printer's receipt and invoice totals");
  auto* error = app.add_subcommand("error", "the printer's last error with its Polish message");
  auto* selftest = app.add_subcommand("selftest", "print the self-test page");
  auto* receipt =
      app.add_subcommand("receipt", "print a receipt from a JSON file, with the amount check");
  receipt->add_option("FILE", file, "the receipt: header, items, discount, payments, footer")
      ->required();
  receipt->footer(
      "FILE, for example:\n"
      "  {\"header\": [\"Kasa 1\"],\n"
      "   \"items\": [{\"name\": \"Chleb\", \"quantity\": \"2\", \"unit\": \"szt\",\n"
      "              \"price\": \"3.50\", \"rate\": \"A\"},\n"
      "             {\"name\": \"Masło\", \"price\": \"7.49\", \"rate\": \"B\"}],\n"
      "   \"discount\": {\"percent\": \"10\", \"kind\": \"discount\"},\n"
      "   \"payments\": [{\"form\": \"cash\", \"amount\": \"20.00\"}],\n"
      "   \"footer\": \"Dziękujemy\"}\n"
      "Amounts are texts with at most two decimals; quantity a text or a whole\n"
      "number (default 1); value defaults to price x quantity rounded half up.\n"
      "Cash is the amount handed over; other forms are printed as payment lines.\n"
      "The file is checked whole before anything is sent.");
  auto* report = app.add_subcommand("report", "fiscal reports");
  report->require_subcommand(1);
  auto* daily = report->add_subcommand("daily", "the daily report");
  daily->add_option("--date", date, "report date YYYY-MM-DD (default: the printer's)");
  auto* periodic = report->add_subcommand("periodic", "the periodic report over a range");
  periodic->add_option("FROM", from, "first date YYYY-MM-DD or daily report number")->required();
  periodic->add_option("TO", to, "last date or number")->required();
  periodic->add_flag("--summary", summary, "print the summary only");
  auto* cash = app.add_subcommand("cash", "cash paid into or taken out of the drawer");
  cash->require_subcommand(1);
  auto* cashIn = cash->add_subcommand("in", "cash paid in");
  cashIn->add_option("AMOUNT", amount, "amount, e.g. 100.00")->required();
  auto* cashOut = cash->add_subcommand("out", "cash taken out");
  cashOut->add_option("AMOUNT", amount, "amount, e.g. 50.00")->required();
  auto* display = app.add_subcommand("display", "show a text on the customer display");
  display->add_option("TEXT", text, "the text")->required();
  auto* logo = app.add_subcommand("logo", "logos: one-bit Windows bitmaps kept under a number");
  logo->require_subcommand(1);
  auto* logoUpload = logo->add_subcommand("upload", "upload FILE.bmp as logo ID");
  auto* logoCheck = logo->add_subcommand("check", "tell whether the printer holds FILE.bmp as ID");
  for (auto* sub : {logoUpload, logoCheck}) {
    sub->add_option("FILE", file, "the bitmap")->required();
    sub->add_option("ID", id, "the logo's number")->required()->check(CLI::Range(0, 65535));
  }
  auto* raw = app.add_subcommand("raw", "send a frame of your own and show the answer");
  raw->add_option("COMMAND", command, "what goes between ESC P and ESC \\, e.g. '#v'")->required();
  raw->add_flag("--checksum", checksum, "add the frame checksum");
  raw->add_flag("--no-answer", noAnswer, "do not wait for an answer frame");
  auto* edoc = app.add_subcommand("edoc", "electronic documents");
  edoc->require_subcommand(1);
  auto* edocRead = edoc->add_subcommand("read", "read an e-document by its four numbers (\"!e\")");
  edocRead->add_option("NUMBERS", numbers, "four numbers")->required()->expected(4);
  edocRead->add_option("--out", file, "write the document's text to this file as sent");
  auto* edocDb = edoc->add_subcommand("db", "the e-document database query (\"?EDB\")");
  edocDb->add_option("KIND", kind, "query kind 0, 1 or 2")->required();
  edocDb->add_option("NUMBER1", number1, "first number")->required();
  edocDb->add_option("NUMBER2", number2, "second number")->required();
  auto* log = app.add_subcommand("log", "communication logs");
  log->require_subcommand(1);
  auto* explain = log->add_subcommand(
      "explain", "annotate a communication log: commands, fields, status, errors, documents");
  explain->add_option("FILE", file, "the log file")->required();

  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::CallForVersion&) {
    writeText(stdout, toolVersion + "\n");
    return kSuccess;
  } catch (const CLI::CallForHelp&) {
    writeText(stdout, app.help());
    return kSuccess;
  } catch (const CLI::ParseError& parseError) {
    if (parseError.get_exit_code() == 0) {
      writeText(stdout, app.help());
      return kSuccess;
    }
    writeText(stderr, "tavo: " + std::string(parseError.what()) + "\nRun with --help for more.\n");
    return kUsage;
  }

  std::string name;
  for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
    sub = sub->get_subcommands().front();
    name += (name.empty() ? "" : " ") + sub->get_name();
  }
  try {
    if (*explain) {
      writeText(stdout, explainLogFile(file));
      return kSuccess;
    }
    if (*version) {
      printReport(options, name, showVersion(options.connection));
      return kSuccess;
    }
    if (*receipt) {
      if (!options.connection.given()) throw usageError("give --tcp HOST:PORT or --serial PORT");
      printReport(options, name, printReceipt(options.connection, file));
      return kSuccess;
    }
    if (!options.connection.given()) throw usageError("give --tcp HOST:PORT or --serial PORT");
    if (!options.connection.tcp.empty() && !options.connection.serialPort.empty()) {
      throw usageError("give either --tcp or --serial, not both");
    }
    Printer printer(options.connection);
    Report result;
    if (*status) result = showStatus(printer);
    if (*totals) result = showTotals(printer);
    if (*error) result = showLastError(printer);
    if (*selftest) result = runSelfTest(printer);
    if (*daily) result = dailyReport(printer, date);
    if (*periodic) result = periodicReport(printer, from, to, summary);
    if (*cashIn || *cashOut) result = moveCash(printer, cashIn->parsed(), amount);
    if (*display) result = showOnDisplay(printer, text);
    if (*logoUpload) result = uploadLogo(printer, file, id);
    if (*logoCheck) result = checkLogo(printer, file, id);
    if (*raw) result = sendRaw(printer, command, checksum, !noAnswer);
    if (*edocRead) result = readEDocument(printer, numbers, file);
    if (*edocDb) result = queryEdb(printer, kind, number1, number2);
    printReport(options, name, result);
    return kSuccess;
  } catch (const CliError& failure) {
    return printFailure(options, name, failure);
  } catch (const std::exception& failure) {
    return printFailure(options, name, CliError(kFailed, failure.what()));
  }
}

}  // namespace tavo_cli

int main(int argc, char** argv) { return tavo_cli::run(argc, argv); }
