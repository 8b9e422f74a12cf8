/*
 * Carries the printer's TCP line on Winsock. Listening comes first, as it alone starts Winsock;
 * accepting, sending and receiving work on sockets that descend from it. Accepting and receiving
 * wait in select, so a silent peer costs at most the timeout. Errors are folded into kNoSocket,
 * false or -1, and the Winsock error code is not passed on.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "explain/loopback_socket.h"

namespace tavo_cli {
namespace loopback {

namespace {

// Winsock counts its users: this start of the explainer's own pairs with
// nothing, so that it outlives every socket the explainer opens.
bool socketsStarted() {
  // The static runs WSAStartup once, even with several threads calling; a failure is remembered as
  // well and not tried again.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

bool readableWithin(Socket socket, int32_t timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(static_cast<SOCKET>(socket), &readable);
  // Whole seconds and the rest in microseconds: 2500 ms gives 2 and 500000.
  timeval wait{timeoutMs / 1000, timeoutMs % 1000 * 1000};
  // Winsock ignores the first argument, so 0 serves. A timeout (0) and an error (negative) both
  // read as not ready.
  return ::select(0, &readable, nullptr, nullptr, &wait) > 0;
}

}  // namespace

Socket listenOnLoopback(uint16_t& port) {
  if (!socketsStarted()) return kNoSocket;
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(listener);
    return kNoSocket;
  }
  port = ntohs(address.sin_port);
  return static_cast<Socket>(listener);
}

Socket acceptWithin(Socket listener, int32_t timeoutMs) {
  if (!readableWithin(listener, timeoutMs)) return kNoSocket;
  const SOCKET accepted = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return accepted == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(accepted);
}

bool sendAll(Socket socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int n = ::send(static_cast<SOCKET>(socket), bytes.data() + sent,
                         static_cast<int>(bytes.size() - sent), 0);
    // Winsock raises no signal on a broken connection, so the failure shows only in this result.
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

int32_t receiveWithin(Socket socket, char* buffer, int32_t size, int32_t timeoutMs) {
  if (!readableWithin(socket, timeoutMs)) return -1;
  const int n = ::recv(static_cast<SOCKET>(socket), buffer, size, 0);
  // 0 passes through unchanged, keeping an orderly close distinct from -1.
  return n < 0 ? -1 : n;
}

void endSending(Socket socket) { ::shutdown(static_cast<SOCKET>(socket), SD_SEND); }

void closeSocket(Socket socket) {
  if (socket != kNoSocket) ::closesocket(static_cast<SOCKET>(socket));
}

}  // namespace loopback
}  // namespace tavo_cli
