#include "transport/tcpip_comm.h"

#include <cstdio>
#include <string>

#include "protocol/bounded_text.h"

namespace tavo {

namespace {

constexpr int32_t kDefaultConnectTimeoutMs = 5000;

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
    logMessageLine(text);
    return 0;
  }
  logMessageLine("TCP Port Open OK");

  const std::string host = boundedText(settings.host, sizeof settings.host);
  const uint16_t port = static_cast<uint16_t>(settings.port & 0xFFFF);
  const int32_t connectTimeoutMs =
      settings.answerTimeoutMs > 0 ? settings.answerTimeoutMs : kDefaultConnectTimeoutMs;
  if (!net::connectTo(socket_, host.c_str(), port, connectTimeoutMs)) return 0;

  net::setReceiveTimeoutMs(socket_, kReceiveTimeoutMs);
  char text[256];
  std::snprintf(text, sizeof text, "Params: hostname:%s port: %d", host.c_str(),
                static_cast<int>(settings.port));
  logMessageLine(text);
  return 1;
}

int32_t TCPIPComm::close() {
  if (!isOpen() || !net::closeSocket(socket_)) return 0;
  socket_ = net::kInvalidSocket;
  log.logEnd();
  return 1;
}

int32_t TCPIPComm::read(uint8_t* buffer, int32_t count) {
  if (!isOpen() || count <= 0) return -1;
  // Waiting in poll/select first keeps the socket usable: Windows leaves a
  // socket whose receive timed out in an undefined state.
  if (!net::waitReadable(socket_, kReceiveTimeoutMs)) return -1;
  const int32_t received = net::receiveBytes(socket_, buffer, count);
  logData(buffer, received, LogKind::received);
  return received;
}

int32_t TCPIPComm::write(const uint8_t* data, int32_t count) {
  const int32_t sent = isOpen() ? net::sendBytes(socket_, data, count) : -1;
  if (sent <= 0) {
    char text[64];
    std::snprintf(text, sizeof text, "tcp write error %ld", net::lastError());
    logMessageLine(text);
    return 0;
  }
  logData(data, count, LogKind::sent);
  return sent;
}

}  // namespace tavo
