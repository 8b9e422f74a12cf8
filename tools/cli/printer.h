#pragma once
// The printer as the tool sees it: the library's one device, reached only
// through tavo.h as a till reaches it. Every failure becomes a CliError
// that says what kind of failure it was, from the reason the library gives
// for the call (tavo_get_last_reason).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "shared/outcome.h"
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
  // Throws a usage error for a connection the library cannot take: both
  // kinds given, a port out of range, a serial name too long for its field.
  void check() const;
  std::string describe() const;
  // The options that reach the same printer again ("--tcp 10.0.0.5:6001").
  std::string options() const;
  // The connection as a state file keeps it, and back (throws a usage error
  // for a record that is not one).
  nlohmann::json toJson() const;
  static Connection fromJson(const nlohmann::json& record);
};

// The serial port's name as the library takes it: a device under /dev/
// without that prefix (the library adds it), \\.\COM15 as COM15.
std::string libraryPortName(const std::string& given);

// Both flags on every printing command: the status check notices a printer
// that is silent, offline or out of paper, the error query fetches the
// number and message of a refusal.
constexpr int32_t kChecked = TAVO_STATUS_CHECK | TAVO_ERROR_QUERY;

// Reasons that say the line to the printer failed: it did not connect,
// closed, took no request or gave no whole answer.
bool isLineReason(int32_t reason);

class Printer {
 public:
  // Connects (tavo_init, the log when asked, the open function); throws
  // kNoConnection when the printer cannot be reached.
  explicit Printer(const Connection& connection);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Closes the connection and opens it again, after the line dropped; the
  // library keeps what its amount check compares. False when the printer
  // cannot be reached.
  bool reconnect();

  int32_t ioctrl(int32_t code, void* record, int32_t flags);
  // Runs a command; a result other than 0, or a reason that says no whole
  // answer came (a reader returns 0 all the same), throws the failure.
  void run(int32_t code, void* record, int32_t flags, const std::string& what);
  // What the last call's failure was, from its reason and the last-error
  // record; `result` is what tavo_ioctrl returned.
  CliError failure(const std::string& what, int32_t result);

  LastReason reason() const;
  LastError lastError() const;
  // Whether the printer answers DLE at all (a short probe).
  bool answers();

  DleStatus dle();
  EnqStatus enq();

  const Connection& connection() const { return connection_; }

 private:
  bool open(std::string& failure);

  Connection connection_;
};

// A reason's text in UTF-8 without the "tavo_ioctrl N: " the library puts
// before it.
std::string reasonText(const LastReason& reason);

}  // namespace tavo_cli
