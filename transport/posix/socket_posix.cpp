#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/dotted_quad.h"
#include "transport/socket_api.h"

namespace tavo {
namespace net {

namespace {

int fd(SocketHandle socket) { return static_cast<int>(socket); }

bool setBlocking(SocketHandle socket, bool blocking) {
  const int flags = fcntl(fd(socket), F_GETFL, 0);
  if (flags < 0) return false;
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(fd(socket), F_SETFL, wanted) == 0;
}

// 0 once connected, else the error that ended the attempt.
long waitConnected(SocketHandle socket, int32_t timeoutMs) {
  pollfd entry{fd(socket), POLLOUT, 0};
  int ready;
  do {
    ready = poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return errno;
  if (ready == 0) return ETIMEDOUT;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

}  // namespace

void startup() {}

long lastError() { return errno; }

SocketHandle createTcpSocket() {
  const int created = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  return created < 0 ? kInvalidSocket : created;
}

long connectTo(SocketHandle socket, const char* dottedAddress, uint16_t port, int32_t timeoutMs) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  uint8_t octets[4];
  if (!parseDottedQuad(dottedAddress, octets)) return kNotAnAddress;
  std::memcpy(&address.sin_addr, octets, sizeof octets);
  if (!setBlocking(socket, false)) return errno;
  long error = 0;
  if (::connect(fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno == EINPROGRESS ? waitConnected(socket, timeoutMs) : errno;
  }
  // Frames are small and go out back to back ("$r" then "23#s"); Nagle's
  // algorithm would hold the second one for the printer's delayed ACK.
  const int noDelay = 1;
  setsockopt(fd(socket), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  if (!setBlocking(socket, true) && error == 0) error = errno;
  return error;
}

bool setReceiveTimeoutMs(SocketHandle socket, int32_t milliseconds) {
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = (milliseconds % 1000) * 1000;
  return setsockopt(fd(socket), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0;
}

bool setSendTimeoutMs(SocketHandle socket, int32_t milliseconds) {
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = (milliseconds % 1000) * 1000;
  return setsockopt(fd(socket), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0;
}

bool prepareForWaits(SocketHandle) { return true; }

// A peer that closed or reset the connection also counts as readable: the
// receive that follows reports it.
bool waitReadable(SocketHandle socket, int32_t milliseconds) {
  pollfd entry{fd(socket), POLLIN, 0};
  return poll(&entry, 1, milliseconds) > 0;
}

// A send that ran out of its time-out returns what went out so far; one
// more is made while the printer keeps taking bytes, and the first that
// finds it taking nothing for the whole time-out ends the call.
int32_t sendBytes(SocketHandle socket, const uint8_t* data, int32_t count) {
  int32_t sent = 0;
  while (sent < count) {
    // A printer that went away must not kill the till with SIGPIPE.
    const ssize_t now =
        ::send(fd(socket), data + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
    if (now > 0) {
      sent += static_cast<int32_t>(now);
    } else if (now < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return sent > 0 ? sent : -1;
}

int32_t receiveBytes(SocketHandle socket, uint8_t* buffer, int32_t count) {
  const ssize_t received = ::recv(fd(socket), buffer, static_cast<size_t>(count), 0);
  return received < 0 ? -1 : static_cast<int32_t>(received);
}

namespace {

// A receive that found nothing before its wait ended is no error.
int32_t receivedOrNothing(ssize_t received) {
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNothingArrived;
  return received < 0 ? -1 : static_cast<int32_t>(received);
}

}  // namespace

int32_t receiveWaiting(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs) {
  // With nothing to wait for, one receive that does not block finds out
  // both whether anything is there and what: the purge before every
  // request costs one system call.
  if (waitMs <= 0) {
    return receivedOrNothing(::recv(fd(socket), buffer, static_cast<size_t>(count), MSG_DONTWAIT));
  }
  if (!waitReadable(socket, waitMs)) return kNothingArrived;
  return receiveBytes(socket, buffer, count);
}

int32_t receivePending(SocketHandle socket, uint8_t* buffer, int32_t count) {
  return receiveWaiting(socket, buffer, count, 0);
}

// The socket's receive time-out bounds a blocking receive, so no poll is
// needed before it: an answer costs the one receive that takes it. A wait
// of the same length as the last needs no new time-out.
int32_t receiveWithinTimeout(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs,
                             int32_t& socketTimeoutMs) {
  if (waitMs != socketTimeoutMs) {
    if (!setReceiveTimeoutMs(socket, waitMs)) return receiveWaiting(socket, buffer, count, waitMs);
    socketTimeoutMs = waitMs;
  }
  return receivedOrNothing(::recv(fd(socket), buffer, static_cast<size_t>(count), 0));
}

bool receiveMayRetry() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

bool closeSocket(SocketHandle socket) { return ::close(fd(socket)) == 0; }

}  // namespace net
}  // namespace tavo
