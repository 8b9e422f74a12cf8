#pragma once
// The library itself, asked through its exported functions, is how the
// explainer knows what the library writes and what it reads: the library's
// one device is connected over TCP on 127.0.0.1 to a printer inside this
// process, which keeps every byte the library writes and gives it the
// bytes it is to read. What a frame of a log is, what a reader takes from
// an answer, which codes open and close documents, what the amount check
// sums: all come from the library the program runs, the one copy of it.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "explain/loopback_socket.h"

namespace tavo_cli {

// What the printer does while the library runs a call.
struct PrinterScript {
  // Bytes there to read before the library asks anything.
  std::string first;
  // A request (a frame, or a status byte outside one, as the library
  // writes it) equal to the first of a pair gets the second as its answer.
  std::vector<std::pair<std::string, std::string>> answers;
  // The request after whose answer the printer says no more; empty: it
  // says no more once `first` is sent. From then on every read of the
  // library ends at once, the line closed.
  std::string last;
};

class LoopbackPrinter {
 public:
  // The process's one, made with the library's device (tavo_init) when it
  // is first asked for. Throws std::runtime_error when the system gives no
  // port on 127.0.0.1.
  static LoopbackPrinter& instance();

  // What the library writes during `call` while the printer says nothing:
  // every read of the call ends at once.
  std::string silent(const std::function<void()>& call);
  // What the library writes during `call` while the printer follows
  // `script`, on a connection of its own.
  std::string scripted(const PrinterScript& script, const std::function<void()>& call);

  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

 private:
  LoopbackPrinter();
  ~LoopbackPrinter();

  loopback::Socket connectLibrary();
  void dropSilentLine();
  std::string readUpTo(const std::string& end);

  loopback::Socket listener_ = loopback::kNoSocket;
  uint16_t port_ = 0;
  // The connection the silent calls share, and what came on it not yet
  // handed out.
  loopback::Socket silentLine_ = loopback::kNoSocket;
  std::string received_;
  uint64_t calls_ = 0;
};

}  // namespace tavo_cli
