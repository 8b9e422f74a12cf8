// tavo: the printer from the command line, for installers and support. It
// drives the printer only through the library's exported functions, as a
// till does, and tells by its exit code what happened (outcome.h).
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "console.h"
#include "documents.h"
#include "explain/explain.h"
#include "shared/outcome.h"
#include "shared/text.h"
#include "tavo_version.h"

namespace tavo_cli {

namespace {

// The footer of the help. Its numbers must stay in step with the exit codes printFailure returns:
// scripts act on them, above all on 7, which allows a second printing, and 6, which forbids it.
constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  done; for receipt and verify: booked, the printer's totals grew by its amount\n"
    "  1  failed otherwise (printer not ready, a document left open, logo differs, ...)\n"
    "  2  wrong command line or input file; nothing was sent\n"
    "  3  the printer refused a command (its error number and message are shown)\n"
    "  4  the printer's totals were read and moved by another amount than the receipt's\n"
    "  5  no connection, or the printer did not answer in time\n"
    "  6  unknown whether the receipt was booked: never print it again; ask with verify\n"
    "  7  verify: not booked (the only outcome after which it may be printed again,\n"
    "     once the open receipt is cancelled)\n"
    "For receipt, 1, 2, 3 and 5 also mean that nothing was booked.";

// CLI11 writes into an Options through references while it parses, so the object must live until
// parsing is done.
struct Options {
  Connection connection;
  bool json = false;
};

// The output of a command that succeeded. In JSON, ok and command are set over the report's data,
// which must be an object or null (the first assignment turns null into an object), and the lines
// are left out.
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

// Returns the exit code so that callers can end with its result. JSON goes to stdout as on
// success, so a script reads one stream and looks at ok; text goes to stderr. The flag is a
// parameter because options.json may not be set yet after a parse error.
int printFailure(bool json, const std::string& command, const CliError& error) {
  if (json) {
    nlohmann::json out = error.data;
    out["ok"] = false;
    out["command"] = command;
    out["outcome"] = outcomeName(error.exitCode);
    out["exitCode"] = error.exitCode;
    out["message"] = error.what();
    // verdict and printerError appear only when there is one, so a reader of the JSON must test
    // for the key; a printerCode of 0 stands for no printer error.
    if (error.verdict != Verdict::none) out["verdict"] = verdictName(error.verdict);
    if (error.printerCode != 0) {
      out["printerError"] = {{"code", error.printerCode}, {"message", error.printerMessage}};
    }
    // A byte that is not valid UTF-8, as a file name may hold, makes the default dump throw, and
    // the failure itself would be lost; replace writes U+FFFD in its place. The -1 keeps the
    // object on one line.
    writeText(stdout, out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  } else {
    writeText(stderr, "tavo: " + std::string(error.what()) + "\n");
  }
  return error.exitCode;
}

// Binds the options shared by the subcommands. That one of --tcp and --serial is given, and not
// both, is left to Connection::check, because `tavo log explain` needs no connection.
void addConnectionOptions(CLI::App& app, Options& options) {
  app.add_option("--tcp", options.connection.tcp,
                 "printer on the network, HOST:PORT (a dotted IPv4 address or a host name)")
      ->group("Connection");
  app.add_option("--serial", options.connection.serialPort,
                 "serial port: COM3 on Windows, ttyUSB0 or /dev/... on Linux (at most 11 "
                 "characters without /dev/)")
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

// Whether --json was asked for, also when the rest of the command line is wrong.
bool asksForJson(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // After a bare -- everything is positional: in `tavo display -- --json` the word is the text
    // to show.
    if (arguments[i] == "--") break;
    if (arguments[i] == "--json") return true;
  }
  return false;
}

// The subcommand a command line names, as far as it names known ones.
std::string commandNamed(const CLI::App& app, const std::vector<std::string>& arguments) {
  // Goes down one level per match: for `tavo report daily --bad` it finds report under the app,
  // then daily under report, and returns "report daily". Words unknown at the current level are
  // passed over.
  std::string name;
  const CLI::App* level = &app;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // With a filter CLI11 lists the subcommands defined; without one, just those already parsed,
    // which a failed parse may have left incomplete.
    for (const CLI::App* sub : level->get_subcommands([](const CLI::App*) { return true; })) {
      if (sub->get_name() == arguments[i]) {
        name += (name.empty() ? "" : " ") + sub->get_name();
        level = sub;
        break;
      }
    }
  }
  return name;
}

// The version text of the library this tool has loaded, not of the one it
// was built with.
std::string loadedDriverText() {
  DriverVersion driver{};
  tavo_drv_version(&driver);
  return cp1250FieldToUtf8(driver.versionText);
}

}  // namespace

// Builds the command tree, parses, runs the one command chosen and returns the exit code. A
// command returns a Report on success and throws on failure. log explain, version, receipt and
// verify branch off before the connection check; the rest share one Printer.
int run(int argc, char** argv) {
  const std::vector<std::string> arguments = commandLineAsUtf8(argc, argv);
  // CLI11 gets pointers into the strings of arguments, which must therefore stay unchanged until
  // parse is done.
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

  const std::string toolVersion = std::string("tavo ") + TAVO_VERSION_STRING;
  CLI::App app{"tavo - the fiscal printer from the command line (driver " + loadedDriverText() +
               ")"};
  app.set_version_flag("--version", toolVersion, "print the tool's version and exit");
  // CLI11 copies the footer and fallthrough from the parent when a subcommand is created, so both
  // are set before the first add_subcommand. Fallthrough makes `tavo status --tcp HOST:PORT` work:
  // status does not know --tcp and hands it up to the app.
  app.footer(kExitCodes);
  // Exactly one subcommand. The groups below ask the same of theirs, so a successful parse leaves
  // one leaf command set, which the row of ifs at the end relies on.
  app.require_subcommand(1);
  app.fallthrough();
  Options options;
  addConnectionOptions(app, options);

  // Several commands share these targets: file is an input for receipt, logo and log explain but
  // the output of edoc read, and stateFile serves receipt and verify. That works because one leaf
  // command is parsed per run. A text whose option is not given stays empty.
  std::string file, date, from, to, amount, text, command, stateFile;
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
  receipt
      ->add_option("--state", stateFile,
                   "keep the receipt's state in this file at every phase, so that `tavo "
                   "verify` can tell its outcome later, also after a crash or a reboot")
      ->type_name("FILE");
  // Replaces the inherited list of exit codes, hence the pointer to tavo --help. In the example
  // the first item's value defaults to 2 x 3.50 = 7.00 and the second's, with quantity 1, to 7.49:
  // 14.49 before the discount, covered by the 20.00 in cash.
  receipt->footer(
      "FILE, for example:\n"
      "  {\"header\": [\"Kasa 1\"],\n"
      "   \"items\": [{\"name\": \"Chleb\", \"quantity\": \"2\", \"unit\": \"szt\",\n"
      "              \"price\": \"3.50\", \"rate\": \"A\"},\n"
      "             {\"name\": \"Masło\", \"price\": \"7.49\", \"rate\": \"B\"}],\n"
      "   \"discount\": {\"percent\": \"10\", \"kind\": \"discount\"},\n"
      "       (or {\"amount\": \"1.50\", \"kind\": \"markup\"})\n"
      "   \"payments\": [{\"form\": \"cash\", \"amount\": \"20.00\"}],\n"
      "   \"footer\": \"Dziękujemy\"}\n"
      "Amounts are texts with at most two decimals; quantity a text or a whole\n"
      "number (default 1); value defaults to price x quantity rounded half up.\n"
      "Cash is the amount handed over; other forms are printed as payment lines.\n"
      "The file is checked whole before anything is sent; a field given twice\n"
      "is refused. Before the opening the printer is asked whether a document is\n"
      "open; a receipt that cannot be closed is cancelled. The exit code is the\n"
      "printer's verdict (see tavo --help); with --state FILE, `tavo verify FILE`\n"
      "asks it again later.");
  auto* verify = app.add_subcommand(
      "verify", "tell from a state file of `tavo receipt --state` whether the printer booked it");
  verify->add_option("FILE", stateFile, "the state file")->required();
  verify->footer(
      "Connects to the printer the file names (or the one given), gives the library\n"
      "the amount check's saved state and asks the printer's totals: booked (exit 0),\n"
      "not booked (7), a different amount (4) or unknown (6). A file that ends before\n"
      "the closing was sent needs no printer: not booked, the receipt may be open.\n"
      "Ask before any other receipt is printed: its totals would hide the answer.");
  auto* cancelSub =
      app.add_subcommand("cancel", "cancel the receipt or invoice left open on the printer");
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
  // Positionals are filled in the order added: `tavo logo upload shop.bmp 3` sets file to shop.bmp
  // and id to 3. An ID out of range fails in parsing, before a connection is opened.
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

  // Settled before parse, which can throw before it has written options.json.
  const bool json = asksForJson(arguments);
  try {
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::CallForVersion&) {
    // Version and help arrive as exceptions derived from ParseError, so their handlers must stand
    // before the general one; behind it they would never be reached.
    writeText(stdout, toolVersion + "\n");
    return kSuccess;
  } catch (const CLI::CallForHelp&) {
    // help() describes the subcommand parsed so far: `tavo receipt --help` shows the format of the
    // receipt file.
    writeText(stdout, app.help());
    return kSuccess;
  } catch (const CLI::ParseError& parseError) {
    if (parseError.get_exit_code() == 0) {
      writeText(stdout, app.help());
      return kSuccess;
    }
    // Relies on json and commandNamed, as options.json and the parsed subcommands may be
    // incomplete here. Text and JSON both end with exit code 2.
    if (json) {
      return printFailure(
          true, commandNamed(app, arguments),
          usageError(std::string(parseError.what()) + "; run with --help for more"));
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
    // An App converts to true when it was parsed. This command works on a file alone, so it must
    // come before the connection check.
    if (*explain) {
      const Explanation explanation = explainLogFile(file);
      if (!options.json) {
        writeText(stdout, explanation.text);
        return kSuccess;
      }
      nlohmann::json out = {{"ok", true},
                            {"command", name},
                            {"summary", explanation.summary},
                            {"explained", explanation.text}};
      writeText(stdout, out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
      return kSuccess;
    }
    if (*version) {
      printReport(options, name, showVersion(options.connection));
      return kSuccess;
    }
    if (*receipt) {
      printReport(options, name, printReceipt(options.connection, file, stateFile));
      return kSuccess;
    }
    if (*verify) {
      // A connection is optional here, since the state file can name one; it is checked only when
      // given.
      if (options.connection.given()) options.connection.check();
      printReport(options, name, verifyReceipt(options.connection, stateFile));
      return kSuccess;
    }
    options.connection.check();
    // Opens the connection or throws, and closes it on leaving the try block, also when a command
    // throws.
    Printer printer(options.connection);
    Report result;
    if (*status) result = showStatus(printer);
    if (*cancelSub) result = cancelDocument(printer);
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
    return printFailure(options.json, name, failure);
  } catch (const std::exception& failure) {
    // Anything else thrown, such as an error of the JSON library, still gets the usual failure
    // output and exit code 1 instead of ending the process abruptly.
    return printFailure(options.json, name, CliError(kFailed, failure.what()));
  }
}

}  // namespace tavo_cli

int main(int argc, char** argv) { return tavo_cli::run(argc, argv); }
