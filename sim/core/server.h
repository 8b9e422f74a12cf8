#pragma once
// The virtual printer on a real connection: one printer client at a time
// over TCP on 127.0.0.1 (a new connection replaces the current one) or over
// a pseudo-terminal, plus any number of control clients. One thread and one poll loop serve them
// all, so the printer model and the faults need no lock.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/control.h"
#include "core/faults.h"
#include "core/net.h"
#include "core/printer_model.h"

namespace tavo_sim {

class SimServer {
 public:
  SimServer(PrinterModel& model, Faults& faults, ControlInterpreter& control);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  bool listenTcp(int port, std::string& error);
  bool openPty(std::string& error);
  bool listenControl(int port, std::string& error);

  int printerPort() const { return printerListener_ >= 0 ? boundPort(printerListener_) : -1; }
  int controlPort() const { return controlListener_ >= 0 ? boundPort(controlListener_) : -1; }
  const std::string& ptyPath() const { return pty_.devicePath; }

  // Serves until a control client says quit or stop becomes true (checked
  // at least every 200 ms).
  void run(const std::atomic<bool>& stop);

 private:
  using Clock = std::chrono::steady_clock;

  struct ControlClient {
    int fd;
    std::string pending;  // bytes of an unfinished line
  };

  int printerFd() const { return pty_.master >= 0 ? pty_.master : client_; }
  std::chrono::microseconds pollTimeout() const;
  bool outputDue() const;
  void pollOnce();

  bool acceptPrinterClient();
  void readPrinterInput();
  void queueAnswer(const Bytes& bytes);
  void sendPendingOutput();
  void closeClient();
  void dropConnection();

  void acceptControlClient();
  void readControlClient(std::size_t index);
  void closeControlClient(std::size_t index);

  PrinterModel& model_;
  Faults& faults_;
  ControlInterpreter& control_;

  int printerListener_ = -1;
  int client_ = -1;
  PseudoTerminal pty_;
  int controlListener_ = -1;
  std::vector<ControlClient> controlClients_;

  Bytes pendingOutput_;
  Clock::time_point nextByteAt_{};
  bool quit_ = false;
};

}  // namespace tavo_sim
