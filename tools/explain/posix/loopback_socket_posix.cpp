/*
 * Carries the printer's TCP line on BSD sockets. Accepting and receiving first wait in poll, which
 * is what bounds them in time; sending has no such limit. Descriptors travel as Socket values and
 * are cast back to int at each system call. No state is kept here, so whoever gets a socket must
 * close it.
 */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "explain/loopback_socket.h"

namespace tavo_cli {
namespace loopback {

namespace {

bool readableWithin(Socket socket, int32_t timeoutMs) {
  pollfd entry{static_cast<int>(socket), POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A hang-up or an error counts as ready too, since poll reports them unasked; the recv that
  // follows tells them apart.
  return ready > 0;
}

}  // namespace

Socket listenOnLoopback(uint16_t& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return kNoSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return kNoSocket;
  }
  // Binding to port 0 made the system choose, so the number is known only from getsockname, in
  // network byte order.
  port = ntohs(address.sin_port);
  return listener;
}

Socket acceptWithin(Socket listener, int32_t timeoutMs) {
  if (!readableWithin(listener, timeoutMs)) return kNoSocket;
  const int accepted = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return accepted < 0 ? kNoSocket : accepted;
}

bool sendAll(Socket socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(static_cast<int>(socket), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // If 6 of 10 bytes are taken, the next send starts at offset 6 with 4 left.
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

int32_t receiveWithin(Socket socket, char* buffer, int32_t size, int32_t timeoutMs) {
  if (!readableWithin(socket, timeoutMs)) return -1;
  ssize_t n;
  do {
    n = ::recv(static_cast<int>(socket), buffer, static_cast<std::size_t>(size), 0);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

// Only the sending half is shut: this end can still receive.
void endSending(Socket socket) { ::shutdown(static_cast<int>(socket), SHUT_WR); }

void closeSocket(Socket socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

}  // namespace loopback
}  // namespace tavo_cli
