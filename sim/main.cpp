// tavo-sim: a virtual fiscal printer for tests, demos and POS development.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/control.h"
#include "core/faults.h"
#include "core/net.h"
#include "core/paper_roll.h"
#include "core/printer_model.h"
#include "core/process.h"
#include "core/server.h"
#include "core/shared_printer.h"
#include "tavo_version.h"
#include "web/web_view.h"

namespace {

// Starts the simulator from its command line and runs it until it is told to stop. parseOptions
// fills an Options, where fault switches are already turned into control command text; main then
// builds the printer, runs those commands through the ControlInterpreter, opens the endpoints and
// hands over to the server loop. The faults are set before the endpoints open, so the first client
// already meets them. A wrong command line, a refused fault command or an unwritable paper file
// ends with exit code 2, failed networking or a failed endpoint with 1. The flag below links the
// stop handlers to the server loop.
std::atomic<bool> stopRequested{false};

// The ports are optional because 0 is a valid value, the request for a free port, and so cannot
// stand for "not given".
struct Options {
  std::optional<int> tcpPort;
  std::string bindAddress = "127.0.0.1";
  bool pty = false;
  std::optional<int> controlPort;
  std::optional<int> httpPort;
  std::string paperFile;
  bool verbose = false;
  // Run by applyFaults in this order; the fail-next command is put together last, after the whole
  // command line is read.
  std::vector<std::string> faultCommands;  // control commands that set the faults
  std::string failOnMnemonic;
  std::optional<std::string> failNext;
};

// The whole text is a printf format whose one conversion, at the end, takes the list of control
// commands, so a percent sign added to the text must be written twice.
void printHelp() {
  std::printf(
      "Usage: tavo-sim (--tcp PORT | --pty) [options]\n"
      "\n"
      "A virtual fiscal printer: it answers the library's frames and status bytes\n"
      "like the printer, keeps receipt and invoice totals, and prints a paper roll.\n"
      "\n"
      "Connection:\n"
      "  --tcp PORT            listen on 127.0.0.1:PORT (0 picks a free port) and print\n"
      "                        \"listening on ADDRESS:PORT\" as the first line\n"
      "  --bind ADDRESS        listen on this IPv4 address instead of 127.0.0.1, e.g. the\n"
      "                        machine's own address or 0.0.0.0 (every network), so that\n"
      "                        a till on another machine can reach the printer (and the\n"
      "                        web view, with --http); the control channel stays on\n"
      "                        127.0.0.1\n"
      "  --pty                 create a pseudo-terminal and print \"serial on PATH\",\n"
      "                        the device a serial transport opens\n"
      "  --control PORT        also listen for control commands on 127.0.0.1:PORT\n"
      "                        (0 picks a free port) and print \"control on 127.0.0.1:PORT\"\n"
      "  --http PORT           serve the web view (the paper roll live, the state, the\n"
      "                        faults, the communication) and its JSON API on\n"
      "                        ADDRESS:PORT (0 picks a free port) and print\n"
      "                        \"http on ADDRESS:PORT\"\n"
      "  --paper FILE          write the paper roll to FILE (- for standard output)\n"
      "  --verbose             trace every frame and answer on standard error\n"
      "  --help                show this text\n"
      "  --version             print the version and exit\n"
      "\n"
      "Faults (the same as the control commands of the same name):\n"
      "  --silent              read everything, answer nothing, do nothing\n"
      "  --delay-per-byte MS   wait MS milliseconds before every answer byte\n"
      "  --answer-delay MS     answer MS milliseconds after the request\n"
      "  --z-frames N          send N \"#Z\" frames before every answer frame\n"
      "  --z-frames-all N      ... and before every status byte too\n"
      "  --dle STATE           DLE reports ok, paper-out, printer-error or offline\n"
      "  --fail-next ERRNO     refuse the first command that is not a query with\n"
      "                        printer error ERRNO\n"
      "  --fail-on MNEMONIC    with --fail-next: refuse the first frame with this\n"
      "                        mnemonic (e.g. $h) instead\n"
      "  --drop-after N        close the connection after N answer bytes (once)\n"
      "  --garbage N           send N noise bytes before the first answer\n"
      "  --book-offset GROSZE  book every document with GROSZE more than its closing\n"
      "                        frame says (negative: less)\n"
      "  --set-totals R I      start with receipt totals R and invoice totals I (grosze)\n"
      "\n"
      "Control commands (one per line; one reply line each: ok, error ..., or values):\n"
      "%s",
      tavo_sim::controlCommandsHelp());
}

// Returns false so that a check can report and give up in one statement; main ignores the result
// and picks the exit code itself.
bool fail(const std::string& message) {
  std::fprintf(stderr, "tavo-sim: %s (try --help)\n", message.c_str());
  return false;
}

// "0" gives port 0, while "-1" and "65536" give none. The range is checked before the cast to int.
std::optional<int> portValue(const char* text) {
  const auto value = tavo_sim::parseInteger(text);
  if (!value || *value < 0 || *value > 65535) return std::nullopt;
  return static_cast<int>(*value);
}

// Options that become one control command: option, command, argument count.
struct FaultOption {
  const char* option;
  const char* command;
  int arguments;
  // Added after the arguments: "--z-frames-all 3" becomes "z-frames 3 all".
  const char* suffix;
};

constexpr FaultOption kFaultOptions[] = {
    {"--silent", "silent on", 0, ""},          {"--delay-per-byte", "delay-per-byte", 1, ""},
    {"--answer-delay", "answer-delay", 1, ""}, {"--z-frames", "z-frames", 1, ""},
    {"--z-frames-all", "z-frames", 1, " all"}, {"--dle", "dle", 1, ""},
    {"--drop-after", "drop-after", 1, ""},     {"--garbage", "garbage", 1, ""},
    {"--book-offset", "book-offset", 1, ""},   {"--set-totals", "set-totals", 2, ""},
};

// Returns the number of arguments used after the option, or -1 when the
// option is not a fault option, or -2 when its arguments are missing.
int takeFaultOption(int argc, char** argv, int at, Options& options) {
  for (const FaultOption& fault : kFaultOptions) {
    // The whole word is compared, so the row for "--z-frames" does not catch "--z-frames-all".
    if (std::strcmp(argv[at], fault.option) != 0) continue;
    // The last value needed is argv[at + arguments]. With argc 5 and "--set-totals" at 3, 3 + 2
    // reaches 5, one past the last index, so a value is missing.
    if (at + fault.arguments >= argc) return -2;
    std::string command = fault.command;
    // "--set-totals 100 200" gives "set-totals 100 200". The values are not checked here; the
    // interpreter judges them when applyFaults runs the command.
    for (int i = 1; i <= fault.arguments; ++i) command += std::string(" ") + argv[at + i];
    options.faultCommands.push_back(command + fault.suffix);
    return fault.arguments;
  }
  return -1;
}

// Options with one argument that are not faults.
bool takeValueOption(const std::string& option, const char* value, Options& options) {
  if (option == "--tcp" || option == "--control" || option == "--http") {
    // A good port goes into the field that the conditional expression below selects, so one
    // assignment serves the three options.
    const auto port = portValue(value);
    if (!port) return fail("not a port: " + std::string(value));
    (option == "--tcp"       ? options.tcpPort
     : option == "--control" ? options.controlPort
                             : options.httpPort) = *port;
  } else if (option == "--bind") {
    options.bindAddress = value;
  } else if (option == "--paper") {
    options.paperFile = value;
  } else if (option == "--fail-next") {
    options.failNext = value;
  } else {
    // parseOptions passes only the names it lists, so what is left here is this one. A new value
    // option needs its own branch above as well as a place in that list, or its value would land
    // in the mnemonic.
    options.failOnMnemonic = value;  // --fail-on
  }
  return true;
}

// Returns false (after saying why) when the command line is wrong; exits
// for --help and --version.
bool parseOptions(int argc, char** argv, Options& options) {
  // Goes left to right and stops at the first error, so "--help" after an unknown option is not
  // reached.
  for (int at = 1; at < argc; ++at) {
    const std::string option = argv[at];
    if (option == "--help" || option == "-h") {
      printHelp();
      std::exit(0);
    }
    if (option == "--version") {
      std::printf("tavo-sim %s\n", TAVO_VERSION_STRING);
      std::exit(0);
    }
    if (option == "--pty") {
      options.pty = true;
    } else if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--tcp" || option == "--bind" || option == "--control" ||
               option == "--http" || option == "--paper" || option == "--fail-next" ||
               option == "--fail-on") {
      if (at + 1 >= argc) return fail(option + " needs a value");
      // The next argument is taken as the value whatever it looks like, even when it starts with
      // dashes.
      if (!takeValueOption(option, argv[++at], options)) return false;
    } else {
      const int used = takeFaultOption(argc, argv, at, options);
      if (used == -1) return fail("unknown option " + option);
      if (used == -2) return fail(option + " needs a value");
      // Skips only the values; the loop's own step moves past the option. "--set-totals" at 3 uses
      // 2, so at becomes 5 and the next round reads 6.
      at += used;
    }
  }
  // Waits for the end of the loop because "--fail-on" may come before or after "--fail-next".
  // Either way 7 and $h give "fail-next 7 $h".
  if (options.failNext) {
    options.faultCommands.push_back("fail-next " + *options.failNext + " " +
                                    options.failOnMnemonic);
  }
  // Equal values mean that both or neither were given. Past this line tcpPort is set exactly when
  // pty is false, and openEndpoints relies on that when it reads *options.tcpPort.
  if (options.tcpPort.has_value() == options.pty) return fail("choose one of --tcp PORT and --pty");
  if (options.httpPort && !tavo_sim::WebView::available()) {
    return fail(
        "--http: this build of tavo-sim has no web view (it was built without cpp-httplib)");
  }
  return true;
}

// Stops at the first command whose reply is not exactly "ok". The message quotes the command,
// since its text can differ from the option that was typed.
bool applyFaults(const Options& options, tavo_sim::ControlInterpreter& control) {
  for (const std::string& command : options.faultCommands) {
    const tavo_sim::ControlReply reply = control.execute(command);
    if (reply.text != "ok") return fail(reply.text + " (from the option for \"" + command + "\")");
  }
  return true;
}

bool openEndpoints(const Options& options, tavo_sim::SimServer& server,
                   tavo_sim::PrinterModel& model, tavo_sim::WebView& web) {
  std::string error;
  if (options.pty) {
    if (!server.openPty(error)) return fail(error);
    model.identity().portName = "RS232";
    std::printf("serial on %s\n", server.ptyPath().c_str());
  } else {
    if (!server.listenTcp(options.bindAddress, *options.tcpPort, error)) return fail(error);
    // Prints the port the server reports, not the one asked for, since with 0 the choice is known
    // only after listening.
    std::printf("listening on %s:%d\n", options.bindAddress.c_str(), server.printerPort());
  }
  // Output to a pipe is usually held in a buffer, so without the flush a program waiting for this
  // line to learn the port could wait without end.
  std::fflush(stdout);
  if (options.controlPort) {
    if (!server.listenControl(*options.controlPort, error)) return fail(error);
    std::printf("control on 127.0.0.1:%d\n", server.controlPort());
    std::fflush(stdout);
  }
  if (options.httpPort) {
    if (!web.listen(options.bindAddress, *options.httpPort, error)) return fail(error);
    std::printf("http on %s:%d\n", options.bindAddress.c_str(), web.port());
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return 2;

  tavo_sim::useBinaryStandardOutput();
  // The flag has static storage, so the pointer stays good for as long as a handler can run.
  tavo_sim::installStopHandlers(&stopRequested);
  std::string networkError;
  if (!tavo_sim::startNetworking(networkError)) {
    fail(networkError);
    return 1;
  }

  tavo_sim::Faults faults;
  tavo_sim::PaperRoll paper;
  // Declared here and not in the branch below because the paper roll gets its address and needs
  // the stream open while the server runs.
  std::ofstream paperFile;
  if (options.paperFile == "-") {
    paper.setOutput(&std::cout);
  } else if (!options.paperFile.empty()) {
    // An existing file is emptied, so each run starts a new roll.
    paperFile.open(options.paperFile, std::ios::out | std::ios::trunc);
    if (!paperFile) {
      fail("cannot write " + options.paperFile);
      return 2;
    }
    paper.setOutput(&paperFile);
  }
  tavo_sim::PrinterModel model(faults, paper);
  if (options.verbose) {
    // The trace goes to standard error and so does not mix with the endpoint lines or with a roll
    // printed by "--paper -".
    model.setTrace(
        [](const std::string& line) { std::fprintf(stderr, "tavo-sim: %s\n", line.c_str()); });
  }
  tavo_sim::ControlInterpreter control(model, faults, paper);
  if (!applyFaults(options, control)) return 2;

  // The server and the web view are both built on this one object and so work on the same printer.
  // openEndpoints still changes the model directly, and does so before web.start() and
  // server.run() are called.
  tavo_sim::SharedPrinter printer({model, faults, paper, control});
  tavo_sim::SimServer server(printer);
  tavo_sim::WebView web(printer);
  if (!openEndpoints(options, server, model, web)) return 1;
  web.start();
  // Holds main here until the server loop ends; web.stop() follows while the printer still exists.
  server.run(stopRequested);
  web.stop();
  return 0;
}
