#pragma once
// How the tool ends: one exit code per kind of outcome, so that a script can
// tell a printer's refusal from a dead line, and a booked receipt from one
// whose fate is unknown; and the error that carries it to main.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace tavo_cli {

enum ExitCode : int {
  kSuccess = 0,
  kFailed = 1,        // anything else: the printer not ready, a logo that differs, ...
  kUsage = 2,         // a wrong command line or input file; nothing was sent
  kRefused = 3,       // the printer refused a command: its error number and message
  kAmountCheck = 4,   // the printer's totals were read and moved by another amount
  kNoConnection = 5,  // no connection, or the printer did not answer in time
  kUnknown = 6,       // whether the document was booked is unknown: never print it again
  kNotBooked = 7,     // tavo verify: nothing was booked; the document may still be open
};

// The JSON name of each outcome ("refused", ...).
const char* outcomeName(int exitCode);

// What the printer did with a document, as the printer's totals tell it.
enum class Verdict { none, booked, notBooked, different, unknown };

// "booked", "not-booked", "different", "unknown"; empty for none.
const char* verdictName(Verdict verdict);

// A failure with what the user is told (UTF-8) and, for a refusal, the
// printer's error number and message; for a document, what became of it.
class CliError : public std::runtime_error {
 public:
  CliError(int exitCode, const std::string& message, int printerCode = 0,
           std::string printerMessage = std::string())
      : std::runtime_error(message),
        exitCode(exitCode),
        printerCode(printerCode),
        printerMessage(std::move(printerMessage)) {}

  int exitCode;
  int printerCode;
  std::string printerMessage;  // UTF-8
  Verdict verdict = Verdict::none;
  // Further facts for --json (the totals of a document, ...).
  nlohmann::json data = nlohmann::json::object();
};

inline CliError usageError(const std::string& message) { return CliError(kUsage, message); }

}  // namespace tavo_cli
