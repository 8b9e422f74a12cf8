#include "transport/tcpip_comm.h"

#include <cstdio>
#include <string>

#include "common/bounded_text.h"
#include "platform/system_error.h"

namespace tavo {

namespace {

constexpr int32_t kDefaultConnectTimeoutMs = 5000;
// A purge takes what has arrived, not a stream that never ends: at most
// this many blocks (4 MiB).
constexpr int kMaxPurgeBlocks = 4;

// "Connect ERROR hostname:192.168.1.50 port: 6001 error 111: Connection
// refused": where the connection was to go and the system's reason.
std::string connectErrorLine(const std::string& host, int32_t port, long error) {
  char text[1024];
  // This value is not a system error code, so it gets wording of its own and no system text.
  if (error == net::kNotAnAddress) {
    std::snprintf(text, sizeof text,
                  "Connect ERROR hostname:%s port: %d: not a dotted IPv4 address", host.c_str(),
                  static_cast<int>(port));
  } else {
    std::snprintf(text, sizeof text, "Connect ERROR hostname:%s port: %d error %ld: %s",
                  host.c_str(), static_cast<int>(port), error, systemErrorText(error).c_str());
  }
  return text;
}

}  // namespace

TCPIPComm::~TCPIPComm() {
  if (isOpen()) close();
}

int32_t TCPIPComm::open(const TcpSettings& settings) {
  logMessageLine("Open port");
  socket_ = net::createTcpSocket();
  if (!isOpen()) {
    char text[1024];
    std::snprintf(text, sizeof text, "Socket failed with error: %ld", net::lastError());
    noteOpenFailure(text);
    return 0;
  }
  logMessageLine("TCP Port Open OK");

  const std::string host = boundedText(settings.host, sizeof settings.host);
  const uint16_t port = static_cast<uint16_t>(settings.port & 0xFFFF);
  const int32_t connectTimeoutMs =
      settings.answerTimeoutMs > 0 ? settings.answerTimeoutMs : kDefaultConnectTimeoutMs;
  const long error = net::connectTo(socket_, host.c_str(), port, connectTimeoutMs);
  connected_ = error == 0;
  if (!connected_) {
    noteOpenFailure(connectErrorLine(host, settings.port, error));
    return 0;
  }

  socketTimeoutMs_ = net::setReceiveTimeoutMs(socket_, kReceiveTimeoutMs) ? kReceiveTimeoutMs : 0;
  net::prepareForWaits(socket_);
  // A printer that takes nothing for as long as it may take to answer is
  // not reading any more.
  net::setSendTimeoutMs(socket_, connectTimeoutMs);
  char text[256];
  std::snprintf(text, sizeof text, "Params: hostname:%s port: %d", host.c_str(),
                static_cast<int>(settings.port));
  logMessageLine(text);
  return 1;
}

int32_t TCPIPComm::close() {
  if (!isOpen() || !net::closeSocket(socket_)) return 0;
  socket_ = net::kInvalidSocket;
  connected_ = false;
  socketTimeoutMs_ = 0;
  gone_ = false;
  input.clear();
  log.logEnd();
  return 1;
}

int32_t TCPIPComm::read(uint8_t* buffer, int32_t count) {
  if (!isOpen() || count <= 0) return -1;
  if (input.empty()) {
    const int32_t received = receiveBlockWithin(kReceiveTimeoutMs);
    if (received <= 0) return received;
  }
  return handOutHeld(buffer, count);
}

InputWait TCPIPComm::waitForInput(const Deadline& deadline) {
  if (!input.empty()) return InputWait::ready;
  if (!isOpen() || !canReceive()) return InputWait::closed;
  if (receiveBlock(deadline) > 0) return InputWait::ready;
  return gone_ ? InputWait::closed : InputWait::timedOut;
}

// A deadline that has passed takes only what is there, and a wait that
// ends with it sees a peer that has closed.
int32_t TCPIPComm::receiveBlock(const Deadline& deadline) {
  const int32_t waitMs = deadline.remainingMs();
  if (waitMs > 0) return receiveBlockWithin(waitMs);
  if (!canReceive()) return goneResult();
  return keepReceived(net::receiveWaiting(socket_, input.space(),
                                          static_cast<int32_t>(InputBuffer::kBlockBytes), 0));
}

int32_t TCPIPComm::receiveBlockWithin(int32_t waitMs) {
  if (!canReceive()) return goneResult();
  const int32_t capacity = static_cast<int32_t>(InputBuffer::kBlockBytes);
  // Without a time-out of its own a blocking receive could wait for ever.
  if (socketTimeoutMs_ == 0) {
    return keepReceived(net::receiveWaiting(socket_, input.space(), capacity, waitMs));
  }
  return keepReceived(
      net::receiveWithinTimeout(socket_, input.space(), capacity, waitMs, socketTimeoutMs_));
}

// A socket that never connected has nothing to wait for, and one whose
// peer has gone nothing to deliver.
bool TCPIPComm::canReceive() const { return connected_ && !gone_; }

int32_t TCPIPComm::goneResult() const { return connected_ ? goneResult_ : -1; }

int32_t TCPIPComm::keepReceived(int32_t received) {
  // Silence leaves before the test below, which would otherwise judge it by an error code no
  // receive had set.
  if (received == net::kNothingArrived) return -1;
  if (received > 0) {
    input.received(static_cast<size_t>(received));
    return received;
  }
  // Zero is the peer's orderly close and settles the matter without asking for an error code.
  if (received == 0 || !net::receiveMayRetry()) noteGone(received);
  return received < 0 ? -1 : 0;
}

void TCPIPComm::noteGone(int32_t received) {
  gone_ = true;
  goneResult_ = received == 0 ? 0 : -1;
}

int32_t TCPIPComm::purge() {
  input.clear();
  discardPending();
  input.clear();
  return 1;
}

void TCPIPComm::discardPending() {
  if (!isOpen()) return;
  for (int block = 0; block < kMaxPurgeBlocks; ++block) {
    if (!canReceive()) return;
    const int32_t received = keepReceived(net::receivePending(
        socket_, input.space(), static_cast<int32_t>(InputBuffer::kBlockBytes)));
    if (received <= 0) return;
    input.clear();
  }
}

// What went out is logged as sent; a send cut short by a printer that
// stopped taking bytes, or by a broken connection, adds its error line.
int32_t TCPIPComm::write(const uint8_t* data, int32_t count) {
  const int32_t sent = isOpen() ? net::sendBytes(socket_, data, count) : -1;
  const long error = net::lastError();
  if (sent > 0) logData(data, sent, LogKind::sent);
  if (sent < count) {
    char text[64];
    std::snprintf(text, sizeof text, "tcp write error %ld", error);
    logMessageLine(text);
  }
  return sent > 0 ? sent : 0;
}

}  // namespace tavo
