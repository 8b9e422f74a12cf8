#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "transport/dotted_quad.h"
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

bool waitReadable(SocketHandle socket, int32_t milliseconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(sock(socket), &readable);
  timeval timeout = toTimeval(milliseconds);
  return select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

int32_t sendBytes(SocketHandle socket, const uint8_t* data, int32_t count) {
  return ::send(sock(socket), reinterpret_cast<const char*>(data), count, 0);
}

int32_t receiveBytes(SocketHandle socket, uint8_t* buffer, int32_t count) {
  const int received = ::recv(sock(socket), reinterpret_cast<char*>(buffer), count, 0);
  return received == SOCKET_ERROR ? -1 : received;
}

// A receive that times out leaves a Winsock socket in an undefined state,
// so the wait is always select's.
int32_t receiveWaiting(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs) {
  if (!waitReadable(socket, waitMs > 0 ? waitMs : 0)) return kNothingArrived;
  return receiveBytes(socket, buffer, count);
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

bool closeSocket(SocketHandle socket) { return closesocket(sock(socket)) == 0; }

}  // namespace net
}  // namespace tavo
