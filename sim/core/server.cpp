#include "core/server.h"

#include <algorithm>

namespace tavo_sim {

namespace {

constexpr std::chrono::microseconds kIdlePoll{200000};
// Waking from a long sleep takes a good part of a millisecond on a busy
// machine, so the last stretch before a delayed answer is due is spent
// awake, in polls that do not wait: the answer leaves when it is due.
constexpr std::chrono::microseconds kAwakeBeforeDue{1000};
constexpr std::size_t kMaxControlLine = 4096;
// An answer nobody reads (a pseudo-terminal without a program on it) must
// not grow without bound.
constexpr std::size_t kMaxPendingOutput = 1 << 20;
constexpr const char* kLoopback = "127.0.0.1";

}  // namespace

SimServer::SimServer(SharedPrinter& printer) : printer_(printer) {}

SimServer::~SimServer() {
  closeHandle(client_);
  closeHandle(printerListener_);
  closeHandle(pty_.master);
  closeHandle(pty_.deviceKeeper);
  closeHandle(controlListener_);
  for (ControlClient& client : controlClients_) closeHandle(client.socket);
}

bool SimServer::listenTcp(const std::string& address, int port, std::string& error) {
  printerListener_ = listenOn(address, port, error);
  return printerListener_ != kNoHandle;
}

bool SimServer::openPty(std::string& error) { return openPseudoTerminal(pty_, error); }

bool SimServer::listenControl(int port, std::string& error) {
  controlListener_ = listenOn(kLoopback, port, error);
  return controlListener_ != kNoHandle;
}

void SimServer::run(const std::atomic<bool>& stop) {
  while (!quit_ && !stop.load()) pollOnce();
}

bool SimServer::outputDue() const { return !pendingOutput_.empty() && Clock::now() >= nextByteAt_; }

// Output that is due waits for the printer's descriptor to take it; output
// held back by a delay wakes the loop when its time comes, to the
// microsecond, so that a delay is what it says.
std::chrono::microseconds SimServer::pollTimeout() const {
  if (pendingOutput_.empty() || outputDue()) return kIdlePoll;
  const auto wait =
      std::chrono::duration_cast<std::chrono::microseconds>(nextByteAt_ - Clock::now());
  if (wait <= kAwakeBeforeDue) return std::chrono::microseconds(0);
  return std::clamp(wait - kAwakeBeforeDue, std::chrono::microseconds(0), kIdlePoll);
}

void SimServer::pollOnce() {
  std::vector<WaitEntry> entries;
  auto add = [&entries](Handle handle, bool isDevice, bool wantWrite) {
    WaitEntry entry;
    entry.handle = handle;
    entry.isDevice = isDevice;
    entry.wantWrite = wantWrite;
    entries.push_back(entry);
  };
  if (printerListener_ != kNoHandle) add(printerListener_, false, false);
  const Handle printer = printerHandle();
  if (printer != kNoHandle) add(printer, printerIsDevice(), outputDue());
  if (controlListener_ != kNoHandle) add(controlListener_, false, false);
  for (const ControlClient& client : controlClients_) add(client.socket, false, false);

  waitForEvents(entries, pollTimeout());

  const bool anyReadable = std::any_of(entries.begin(), entries.end(),
                                       [](const WaitEntry& entry) { return entry.readable; });
  if (!anyReadable && !outputDue()) return;
  printer_.change([&](Parts& parts) { handleEvents(parts, entries, printer != kNoHandle); });
}

// The entries in the order pollOnce put them in: the printer's listener,
// the printer's connection, the control listener, the control clients.
void SimServer::handleEvents(Parts& parts, const std::vector<WaitEntry>& entries,
                             bool printerWasOpen) {
  std::size_t at = 0;
  bool replaced = false;
  if (printerListener_ != kNoHandle && entries[at++].readable)
    replaced = acceptPrinterClient(parts);
  if (printerWasOpen) {
    // After a new client took over, the old connection is gone.
    if (entries[at++].readable && !replaced) readPrinterInput(parts);
  }
  sendPendingOutput(parts);
  if (controlListener_ != kNoHandle && entries[at++].readable) acceptControlClient();
  const std::size_t firstControl = at;
  // From the back, so that closing a client does not move the ones still
  // to be looked at.
  for (std::size_t i = entries.size(); i > firstControl; --i) {
    if (entries[i - 1].readable) readControlClient(parts, i - 1 - firstControl);
  }
}

// The newest connection wins: a client that went away without closing (or
// whose close is still on its way) must not lock the printer up.
bool SimServer::acceptPrinterClient(Parts& parts) {
  const Handle client = acceptPrinterConnection(printerListener_);
  if (client == kNoHandle) return false;
  const bool replacing = client_ != kNoHandle;
  if (replacing) closeClient(parts);
  client_ = client;
  return replacing;
}

void SimServer::readPrinterInput(Parts& parts) {
  char buffer[4096];
  const Handle handle = printerHandle();
  const long got = printerIsDevice() ? readDevice(handle, buffer, sizeof buffer)
                                     : receiveSome(handle, buffer, sizeof buffer);
  if (got > 0) {
    queueAnswer(parts.faults,
                parts.model.feed(std::string_view(buffer, static_cast<std::size_t>(got))));
    return;
  }
  // A pseudo-terminal has no end of connection; only a socket is closed.
  if (got != kWouldBlock && !printerIsDevice()) closeClient(parts);
}

void SimServer::queueAnswer(const Faults& faults, const Bytes& bytes) {
  if (bytes.empty()) return;
  if (pendingOutput_.empty()) {
    nextByteAt_ =
        Clock::now() + std::chrono::milliseconds(faults.answerDelayMs + faults.delayPerByteMs);
  }
  if (pendingOutput_.size() + bytes.size() > kMaxPendingOutput) pendingOutput_.clear();
  pendingOutput_ += bytes;
}

// Sends what is due: everything at once, or one byte per delay; a pending
// drop-after cuts the answer once its byte count is reached.
void SimServer::sendPendingOutput(Parts& parts) {
  Faults& faults = parts.faults;
  const Handle handle = printerHandle();
  if (handle == kNoHandle || !outputDue()) return;
  if (faults.dropAfterBytes && *faults.dropAfterBytes <= 0) {
    dropConnection(parts);
    return;
  }
  std::size_t chunk = faults.delayPerByteMs > 0 ? 1 : pendingOutput_.size();
  if (faults.dropAfterBytes)
    chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(*faults.dropAfterBytes));
  const long sent = printerIsDevice() ? writeDevice(handle, pendingOutput_.data(), chunk)
                                      : sendSome(handle, pendingOutput_.data(), chunk);
  if (sent <= 0) {
    if (sent == kIoFailed && !printerIsDevice()) closeClient(parts);
    return;
  }
  pendingOutput_.erase(0, static_cast<std::size_t>(sent));
  nextByteAt_ = Clock::now() + std::chrono::milliseconds(faults.delayPerByteMs);
  if (faults.dropAfterBytes) {
    *faults.dropAfterBytes -= sent;
    if (*faults.dropAfterBytes <= 0) dropConnection(parts);
  }
}

void SimServer::closeClient(Parts& parts) {
  pendingOutput_.clear();
  parts.model.connectionClosed();
  closeHandle(client_);
}

// The drop-after fault: the socket is closed and the answer not yet sent is
// lost. On a pseudo-terminal only the answer is lost.
void SimServer::dropConnection(Parts& parts) {
  parts.faults.dropAfterBytes.reset();
  closeClient(parts);
}

// Replies are one short line; a client that does not read them for a
// second is not waited for.
void SimServer::acceptControlClient() {
  const Handle client = acceptControlConnection(controlListener_);
  if (client == kNoHandle) return;
  controlClients_.push_back({client, {}});
}

void SimServer::readControlClient(Parts& parts, std::size_t index) {
  ControlClient& client = controlClients_[index];
  char buffer[1024];
  const long got = receiveSome(client.socket, buffer, sizeof buffer);
  if (got == kConnectionClosed || got == kIoFailed) {
    closeControlClient(index);
    return;
  }
  if (got < 0) return;
  client.pending.append(buffer, static_cast<std::size_t>(got));
  std::size_t lineEnd;
  while (!quit_ && (lineEnd = client.pending.find('\n')) != std::string::npos) {
    const ControlReply reply =
        parts.control.execute(std::string_view(client.pending).substr(0, lineEnd));
    client.pending.erase(0, lineEnd + 1);
    sendAll(client.socket, reply.text + "\n");
    quit_ = reply.quit;
  }
  if (client.pending.size() > kMaxControlLine) {
    sendAll(client.socket, "error line too long\n");
    client.pending.clear();
  }
}

void SimServer::closeControlClient(std::size_t index) {
  closeHandle(controlClients_[index].socket);
  controlClients_.erase(controlClients_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace tavo_sim
