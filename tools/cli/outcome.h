#pragma once
// How the tool ends: one exit code per kind of outcome, so that a script can
// tell a printer's refusal from a failed amount check or a dead line, and the
// error that carries it to main.
#include <stdexcept>
#include <string>

namespace tavo_cli {

enum ExitCode : int {
  kSuccess = 0,
  kFailed = 1,        // anything else: the printer not ready, a logo that differs, ...
  kUsage = 2,         // a wrong command line or input file; nothing was sent
  kRefused = 3,       // the printer refused a command: its error number and message
  kAmountCheck = 4,   // the printer executed the closing but booked another amount
  kNoConnection = 5,  // no connection, or the printer did not answer in time
};

// The JSON name of each outcome ("refused", ...).
const char* outcomeName(int exitCode);

// A failure with what the user is told (UTF-8) and, for a refusal, the
// printer's error number and message.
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
};

inline CliError usageError(const std::string& message) { return CliError(kUsage, message); }

}  // namespace tavo_cli
