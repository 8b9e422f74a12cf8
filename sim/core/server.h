#pragma once
// The virtual printer on a real connection: one printer client at a time
// over TCP (a new connection replaces the current one) or over a
// pseudo-terminal, plus any number of control clients. One thread and one
// wait loop serve them all; it holds the printer's lock whenever it touches
// the printer, which the web view's threads share.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/control.h"
#include "core/faults.h"
#include "core/net.h"
#include "core/printer_model.h"
#include "core/shared_printer.h"

namespace tavo_sim {

class SimServer {
 public:
  explicit SimServer(SharedPrinter& printer);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // The printer's port on `address` (an IPv4 address; 127.0.0.1 keeps it
  // on this machine, 0.0.0.0 opens it to every network).
  bool listenTcp(const std::string& address, int port, std::string& error);
  bool openPty(std::string& error);
  // The control channel changes what the printer does and books: it stays
  // on the loopback address whatever the printer's port is bound to.
  bool listenControl(int port, std::string& error);

  int printerPort() const {
    return printerListener_ != kNoHandle ? boundPort(printerListener_) : -1;
  }
  int controlPort() const {
    return controlListener_ != kNoHandle ? boundPort(controlListener_) : -1;
  }
  const std::string& ptyPath() const { return pty_.devicePath; }

  // Serves until a control client says quit or stop becomes true (checked
  // at least every 200 ms).
  void run(const std::atomic<bool>& stop);

 private:
  using Clock = std::chrono::steady_clock;

  struct ControlClient {
    Handle socket;
    std::string pending;  // bytes of an unfinished line
  };

  Handle printerHandle() const { return pty_.master != kNoHandle ? pty_.master : client_; }
  bool printerIsDevice() const { return pty_.master != kNoHandle; }
  std::chrono::microseconds pollTimeout() const;
  bool outputDue() const;
  void pollOnce();
  // What touches the printer takes its parts, which only the lock gives.
  using Parts = SharedPrinter::Parts;
  void handleEvents(Parts& parts, const std::vector<WaitEntry>& entries, bool printerWasOpen);

  bool acceptPrinterClient(Parts& parts);
  void readPrinterInput(Parts& parts);
  void queueAnswer(const Faults& faults, const Bytes& bytes);
  void sendPendingOutput(Parts& parts);
  void closeClient(Parts& parts);
  void dropConnection(Parts& parts);

  void acceptControlClient();
  void readControlClient(Parts& parts, std::size_t index);
  void closeControlClient(std::size_t index);

  SharedPrinter& printer_;

  Handle printerListener_ = kNoHandle;
  Handle client_ = kNoHandle;
  PseudoTerminal pty_;
  Handle controlListener_ = kNoHandle;
  std::vector<ControlClient> controlClients_;

  Bytes pendingOutput_;
  Clock::time_point nextByteAt_{};
  bool quit_ = false;
};

}  // namespace tavo_sim
