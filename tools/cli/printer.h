#pragma once
// The printer as the tool sees it: the library's one device, reached only
// through tavo.h as a till reaches it. Every failure becomes a CliError
// that says what kind of failure it was.
#include <cstdint>
#include <string>

#include "outcome.h"
#include "tavo.h"

namespace tavo_cli {

struct Connection {
  std::string tcp;  // HOST:PORT
  std::string serialPort;
  int baud = 9600;
  bool threaded = false;
  int timeoutMs = 5000;
  std::string logFolder;

  bool given() const { return !tcp.empty() || !serialPort.empty(); }
  std::string describe() const;
};

// Both flags on every printing command: the status check notices a printer
// that is silent, offline or out of paper, the error query fetches the
// number and message of a refusal.
constexpr int32_t kChecked = TAVO_STATUS_CHECK | TAVO_ERROR_QUERY;

class Printer {
 public:
  // Connects (tavo_init, the log when asked, the open function); throws
  // kNoConnection when the printer cannot be reached.
  explicit Printer(const Connection& connection);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  int32_t ioctrl(int32_t code, void* record, int32_t flags);
  // Runs a command; anything but 0 throws the failure it was.
  void run(int32_t code, void* record, int32_t flags, const std::string& what);
  // What a result other than 0 means, from the last-error record and, when
  // that does not tell, from whether the printer still answers DLE.
  CliError failure(const std::string& what, int32_t result, int32_t flags);
  // The same for a closing, which always ran the status check: executed but
  // -1 means the amount check failed.
  CliError closingFailure(const std::string& what, int32_t result);

  LastError lastError() const;
  // Whether the printer answers DLE at all (a short probe).
  bool answers();

  DleStatus dle();
  EnqStatus enq();

 private:
  CliError refusalOrNotReady(const std::string& what, const LastError& error);
};

}  // namespace tavo_cli
