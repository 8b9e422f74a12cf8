/*
 * Drives the virtual printer's control port over a local TCP socket, opened by the constructor and
 * closed by the destructor. Without a port or a connection the socket stays invalid, and command()
 * then returns an error text. Otherwise it sends one line and collects bytes in pending_ until a
 * line end arrives. Replies that pack several lines into one go through unescapeReply()
 * afterwards.
 */
#include "e2e/sim_control.h"

#include <chrono>
#include <cstdlib>

#include "transport/socket_api.h"

namespace tavo {
namespace e2e {

namespace {

constexpr int32_t kReplyTimeoutMs = 5000;

// Text that is not a number gives 0 from atoi, the same as an unset variable, and callers take 0
// as no port.
int32_t portFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : 0;
}

}  // namespace

int32_t simPort() { return portFromEnvironment("TAVO_SIM_PORT"); }

SimControl::SimControl() : SimControl("TAVO_SIM_CONTROL_PORT") {}

SimControl::SimControl(const char* portVariable) : socket_(net::kInvalidSocket) {
  net::startup();
  const int32_t port = portFromEnvironment(portVariable);
  if (port == 0) return;
  socket_ = net::createTcpSocket();
  if (socket_ != net::kInvalidSocket &&
      net::connectTo(socket_, "127.0.0.1", static_cast<uint16_t>(port), kReplyTimeoutMs) != 0) {
    net::closeSocket(socket_);
    socket_ = net::kInvalidSocket;
  }
}

SimControl::~SimControl() {
  if (socket_ != net::kInvalidSocket) net::closeSocket(socket_);
}

bool SimControl::connected() const { return socket_ != net::kInvalidSocket; }

std::string SimControl::command(const std::string& line) {
  if (!connected()) return "error: no control channel";
  const std::string request = line + "\n";
  net::sendBytes(socket_, reinterpret_cast<const uint8_t*>(request.data()),
                 static_cast<int32_t>(request.size()));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
  // A reply may be a whole electronic document: only the bytes that came
  // last are searched for the line end.
  size_t searched = 0;
  size_t end;
  while ((end = pending_.find('\n', searched)) == std::string::npos) {
    searched = pending_.size();
    if (std::chrono::steady_clock::now() > deadline) return "error: no reply";
    // Waits in short steps so that the deadline is checked again even when nothing arrives.
    if (!net::waitReadable(socket_, 50)) continue;
    uint8_t buffer[16384];
    const int32_t received = net::receiveBytes(socket_, buffer, sizeof buffer);
    if (received <= 0) return "error: control channel closed";
    pending_.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(received));
  }
  std::string reply = pending_.substr(0, end);
  // Bytes after the line end stay for the next command.
  pending_.erase(0, end + 1);
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return reply;
}

std::string unescapeReply(const std::string& reply) {
  std::string text;
  text.reserve(reply.size());
  for (size_t i = 0; i < reply.size(); ++i) {
    // Each escape is consumed as a pair, so a doubled backslash followed by n gives a backslash
    // and an n, not a line end.
    if (reply[i] == '\\' && i + 1 < reply.size()) {
      text += reply[i + 1] == 'n' ? '\n' : reply[i + 1];
      ++i;
    } else {
      text += reply[i];
    }
  }
  return text;
}

}  // namespace e2e
}  // namespace tavo
