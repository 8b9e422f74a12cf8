#include "core/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tavo_sim {

namespace {

constexpr std::chrono::microseconds kIdlePoll{200000};
constexpr std::size_t kMaxControlLine = 4096;
// An answer nobody reads (a pseudo-terminal without a program on it) must
// not grow without bound.
constexpr std::size_t kMaxPendingOutput = 1 << 20;

void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

SimServer::SimServer(PrinterModel& model, Faults& faults, ControlInterpreter& control)
    : model_(model), faults_(faults), control_(control) {}

SimServer::~SimServer() {
  closeIfOpen(client_);
  closeIfOpen(printerListener_);
  closeIfOpen(pty_.master);
  closeIfOpen(pty_.deviceKeeper);
  closeIfOpen(controlListener_);
  for (ControlClient& client : controlClients_) closeIfOpen(client.fd);
}

bool SimServer::listenTcp(int port, std::string& error) {
  printerListener_ = listenOnLoopback(port, error);
  return printerListener_ >= 0;
}

bool SimServer::openPty(std::string& error) { return openPseudoTerminal(pty_, error); }

bool SimServer::listenControl(int port, std::string& error) {
  controlListener_ = listenOnLoopback(port, error);
  return controlListener_ >= 0;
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
  return std::clamp(wait, std::chrono::microseconds(0), kIdlePoll);
}

void SimServer::pollOnce() {
  std::vector<pollfd> fds;
  if (printerListener_ >= 0) fds.push_back({printerListener_, POLLIN, 0});
  const int printer = printerFd();
  if (printer >= 0) {
    const short events = static_cast<short>(POLLIN | (outputDue() ? POLLOUT : 0));
    fds.push_back({printer, events, 0});
  }
  if (controlListener_ >= 0) fds.push_back({controlListener_, POLLIN, 0});
  const std::size_t firstControl = fds.size();
  for (const ControlClient& client : controlClients_) fds.push_back({client.fd, POLLIN, 0});

  const auto timeout = pollTimeout();
  const timespec wait{static_cast<time_t>(timeout.count() / 1000000),
                      static_cast<long>(timeout.count() % 1000000) * 1000};
  if (ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno != EINTR) return;

  std::size_t at = 0;
  bool replaced = false;
  if (printerListener_ >= 0 && (fds[at++].revents & POLLIN)) replaced = acceptPrinterClient();
  if (printer >= 0) {
    const short revents = fds[at++].revents;
    // After a new client took over, the old descriptor is gone.
    if (!replaced && (revents & (POLLIN | POLLHUP | POLLERR))) readPrinterInput();
  }
  sendPendingOutput();
  if (controlListener_ >= 0 && (fds[at++].revents & POLLIN)) acceptControlClient();
  // From the back, so that closing a client does not move the ones still
  // to be looked at.
  for (std::size_t i = fds.size(); i > firstControl; --i) {
    if (fds[i - 1].revents & (POLLIN | POLLHUP | POLLERR)) readControlClient(i - 1 - firstControl);
  }
}

// The newest connection wins: a client that went away without closing (or
// whose close is still on its way) must not lock the printer up.
bool SimServer::acceptPrinterClient() {
  const int client = accept4(printerListener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return false;
  const bool replacing = client_ >= 0;
  if (replacing) closeClient();
  const int yes = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  client_ = client;
  return replacing;
}

void SimServer::readPrinterInput() {
  char buffer[4096];
  const int fd = printerFd();
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    queueAnswer(model_.feed(std::string_view(buffer, static_cast<std::size_t>(got))));
    return;
  }
  const bool closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  // A pseudo-terminal has no end of connection; only a socket is closed.
  if (closed && fd == client_) closeClient();
}

void SimServer::queueAnswer(const Bytes& bytes) {
  if (bytes.empty()) return;
  if (pendingOutput_.empty()) {
    nextByteAt_ =
        Clock::now() + std::chrono::milliseconds(faults_.answerDelayMs + faults_.delayPerByteMs);
  }
  if (pendingOutput_.size() + bytes.size() > kMaxPendingOutput) pendingOutput_.clear();
  pendingOutput_ += bytes;
}

// Sends what is due: everything at once, or one byte per delay; a pending
// drop-after cuts the answer once its byte count is reached.
void SimServer::sendPendingOutput() {
  const int fd = printerFd();
  if (fd < 0 || !outputDue()) return;
  if (faults_.dropAfterBytes && *faults_.dropAfterBytes <= 0) {
    dropConnection();
    return;
  }
  std::size_t chunk = faults_.delayPerByteMs > 0 ? 1 : pendingOutput_.size();
  if (faults_.dropAfterBytes)
    chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(*faults_.dropAfterBytes));
  const ssize_t sent = fd == client_
                           ? send(fd, pendingOutput_.data(), chunk, MSG_NOSIGNAL | MSG_DONTWAIT)
                           : write(fd, pendingOutput_.data(), chunk);
  if (sent <= 0) {
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && fd == client_) {
      closeClient();
    }
    return;
  }
  pendingOutput_.erase(0, static_cast<std::size_t>(sent));
  nextByteAt_ = Clock::now() + std::chrono::milliseconds(faults_.delayPerByteMs);
  if (faults_.dropAfterBytes) {
    *faults_.dropAfterBytes -= static_cast<long>(sent);
    if (*faults_.dropAfterBytes <= 0) dropConnection();
  }
}

void SimServer::closeClient() {
  pendingOutput_.clear();
  model_.connectionClosed();
  closeIfOpen(client_);
}

// The drop-after fault: the socket is closed and the answer not yet sent is
// lost. On a pseudo-terminal only the answer is lost.
void SimServer::dropConnection() {
  faults_.dropAfterBytes.reset();
  closeClient();
}

void SimServer::acceptControlClient() {
  const int client = accept4(controlListener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  // Replies are one short line; a client that does not read them for a
  // second is not waited for.
  timeval timeout{1, 0};
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  controlClients_.push_back({client, {}});
}

void SimServer::readControlClient(std::size_t index) {
  ControlClient& client = controlClients_[index];
  char buffer[1024];
  const ssize_t got = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    closeControlClient(index);
    return;
  }
  if (got < 0) return;
  client.pending.append(buffer, static_cast<std::size_t>(got));
  std::size_t lineEnd;
  while (!quit_ && (lineEnd = client.pending.find('\n')) != std::string::npos) {
    const ControlReply reply =
        control_.execute(std::string_view(client.pending).substr(0, lineEnd));
    client.pending.erase(0, lineEnd + 1);
    const std::string line = reply.text + "\n";
    send(client.fd, line.data(), line.size(), MSG_NOSIGNAL);
    quit_ = reply.quit;
  }
  if (client.pending.size() > kMaxControlLine) {
    const std::string line = "error line too long\n";
    send(client.fd, line.data(), line.size(), MSG_NOSIGNAL);
    client.pending.clear();
  }
}

void SimServer::closeControlClient(std::size_t index) {
  close(controlClients_[index].fd);
  controlClients_.erase(controlClients_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace tavo_sim
