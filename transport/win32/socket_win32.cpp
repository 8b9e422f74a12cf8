#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <map>
#include <mutex>

#include "common/dotted_quad.h"
#include "transport/socket_api.h"

namespace tavo {
namespace net {

namespace {

SOCKET sock(SocketHandle socket) { return static_cast<SOCKET>(socket); }

bool setBlocking(SocketHandle socket, bool blocking) {
  u_long nonBlocking = blocking ? 0 : 1;
  return ioctlsocket(sock(socket), FIONBIO, &nonBlocking) == 0;
}

timeval toTimeval(int32_t milliseconds) {
  timeval value{};
  value.tv_sec = milliseconds / 1000;
  value.tv_usec = (milliseconds % 1000) * 1000;
  return value;
}

// 0 once connected, else the error that ended the attempt.
long waitConnected(SocketHandle socket, int32_t timeoutMs) {
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(sock(socket), &writable);
  FD_SET(sock(socket), &failed);
  timeval timeout = toTimeval(timeoutMs);
  // Windows reports a refused connection in the except set, not as writable.
  const int ready = select(0, nullptr, &writable, &failed, &timeout);
  if (ready < 0) return WSAGetLastError();
  if (ready == 0) return WSAETIMEDOUT;
  if (FD_ISSET(sock(socket), &writable) && !FD_ISSET(sock(socket), &failed)) return 0;
  int error = 0;
  int length = sizeof error;
  if (getsockopt(sock(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) !=
      0) {
    return WSAGetLastError();
  }
  return error != 0 ? error : WSAECONNREFUSED;
}

// The events of the sockets made ready for waits: a socket that signals
// one is non-blocking, so that a receive takes what is there and returns,
// and a wait is a wait on the event, bounded by its time. Under Wine this
// costs a fraction of a select, which asks the server to poll the socket
// for every call (a round trip to the printer: about 60 us against 300 to
// 400 us with select and a receive).
struct Waits {
  WSAEVENT event = WSA_INVALID_EVENT;
  DWORD sendTimeoutMs = INFINITE;
};

std::mutex eventsMutex;
std::map<SOCKET, Waits>& socketWaits() {
  static std::map<SOCKET, Waits> waits;
  return waits;
}

Waits waitsOf(SocketHandle socket) {
  std::lock_guard<std::mutex> lock(eventsMutex);
  const auto found = socketWaits().find(sock(socket));
  return found == socketWaits().end() ? Waits{} : found->second;
}

WSAEVENT eventOf(SocketHandle socket) { return waitsOf(socket).event; }

// Waits for the socket's event at most `waitMs`. The event resets itself
// as the wait ends (a reset of its own is one more round trip to Wine's
// server); every receive or send that found nothing to do records its kind
// again, and a signal left from bytes a receive took already only makes
// the next wait end at once and the receive after it find nothing.
// False when the time ran out.
bool awaitEvent(WSAEVENT event, DWORD waitMs) {
  return WaitForSingleObject(event, waitMs) == WAIT_OBJECT_0;
}

}  // namespace

void startup() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

long lastError() { return WSAGetLastError(); }

SocketHandle createTcpSocket() {
  const SOCKET created = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return created == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(created);
}

long connectTo(SocketHandle socket, const char* dottedAddress, uint16_t port, int32_t timeoutMs) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  uint8_t octets[4];
  if (!parseDottedQuad(dottedAddress, octets)) return kNotAnAddress;
  std::memcpy(&address.sin_addr, octets, sizeof octets);
  if (!setBlocking(socket, false)) return WSAGetLastError();
  long error = 0;
  if (::connect(sock(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) error = waitConnected(socket, timeoutMs);
  }
  // Frames are small and go out back to back ("$r" then "23#s"); Nagle's
  // algorithm would hold the second one for the printer's delayed ACK.
  const BOOL noDelay = TRUE;
  setsockopt(sock(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
             sizeof noDelay);
  if (!setBlocking(socket, true) && error == 0) error = WSAGetLastError();
  return error;
}

bool setReceiveTimeoutMs(SocketHandle socket, int32_t milliseconds) {
  const DWORD timeout = static_cast<DWORD>(milliseconds);
  return setsockopt(sock(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                    sizeof timeout) == 0;
}

// A socket with an event keeps the time-out for its own waits; one
// without sends blocking, bounded by the system's send time-out.
bool setSendTimeoutMs(SocketHandle socket, int32_t milliseconds) {
  const DWORD timeout = static_cast<DWORD>(milliseconds);
  {
    std::lock_guard<std::mutex> lock(eventsMutex);
    const auto found = socketWaits().find(sock(socket));
    if (found != socketWaits().end()) {
      found->second.sendTimeoutMs = timeout;
      return true;
    }
  }
  return setsockopt(sock(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
                    sizeof timeout) == 0;
}

bool prepareForWaits(SocketHandle socket) {
  const WSAEVENT event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return false;
  if (WSAEventSelect(sock(socket), event, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
    WSACloseEvent(event);
    u_long blocking = 0;
    ioctlsocket(sock(socket), FIONBIO, &blocking);
    return false;
  }
  std::lock_guard<std::mutex> lock(eventsMutex);
  socketWaits()[sock(socket)].event = event;
  return true;
}

bool waitReadable(SocketHandle socket, int32_t milliseconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(sock(socket), &readable);
  timeval timeout = toTimeval(milliseconds);
  return select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

// A socket with an event does not block: what the system cannot take at
// once is sent when it can send again, so that the call sends all of it as
// a blocking send does, unless the printer takes nothing for the whole
// send time-out.
int32_t sendBytes(SocketHandle socket, const uint8_t* data, int32_t count) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const Waits waits = waitsOf(socket);
  if (waits.event == WSA_INVALID_EVENT) return ::send(sock(socket), bytes, count, 0);
  int32_t sent = 0;
  while (sent < count) {
    const int now = ::send(sock(socket), bytes + sent, count - sent, 0);
    if (now != SOCKET_ERROR) {
      sent += now;
    } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
      break;
    } else if (!awaitEvent(waits.event, waits.sendTimeoutMs)) {
      WSASetLastError(WSAETIMEDOUT);
      break;
    }
  }
  return sent > 0 ? sent : SOCKET_ERROR;
}

int32_t receiveBytes(SocketHandle socket, uint8_t* buffer, int32_t count) {
  const int received = ::recv(sock(socket), reinterpret_cast<char*>(buffer), count, 0);
  return received == SOCKET_ERROR ? -1 : received;
}

// A blocking receive that times out leaves a Winsock socket in an
// undefined state, so a time-out never ends one: with an event the receive
// does not block and the wait is the event's; without one it is select's.
// A receive that finds the peer gone gives 0 at once, so a wait of 0 ms
// sees it too.
int32_t receiveWaiting(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs) {
  const WSAEVENT event = eventOf(socket);
  if (event == WSA_INVALID_EVENT) {
    if (!waitReadable(socket, waitMs > 0 ? waitMs : 0)) return kNothingArrived;
    return receiveBytes(socket, buffer, count);
  }
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const int received = ::recv(sock(socket), reinterpret_cast<char*>(buffer), count, 0);
    if (received != SOCKET_ERROR) return received;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (waitMs <= 0 || elapsed >= static_cast<ULONGLONG>(waitMs)) return kNothingArrived;
    awaitEvent(event, static_cast<DWORD>(waitMs - elapsed));
  }
}

// Winsock has no receive that never waits on a blocking socket; asking how
// much is waiting costs about half a select under Wine, and the receive
// that follows a nonzero count finds its bytes there.
int32_t receivePending(SocketHandle socket, uint8_t* buffer, int32_t count) {
  u_long waiting = 0;
  if (ioctlsocket(sock(socket), FIONREAD, &waiting) != 0 || waiting == 0) return kNothingArrived;
  return receiveBytes(socket, buffer, count);
}

int32_t receiveWithinTimeout(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs,
                             int32_t&) {
  return receiveWaiting(socket, buffer, count, waitMs);
}

bool receiveMayRetry() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAETIMEDOUT || error == WSAEINTR;
}

bool closeSocket(SocketHandle socket) {
  {
    std::lock_guard<std::mutex> lock(eventsMutex);
    const auto found = socketWaits().find(sock(socket));
    if (found != socketWaits().end()) {
      WSACloseEvent(found->second.event);
      socketWaits().erase(found);
    }
  }
  return closesocket(sock(socket)) == 0;
}

}  // namespace net
}  // namespace tavo
