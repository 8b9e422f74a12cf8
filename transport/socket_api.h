#pragma once
// The few socket calls the TCP/IP transport needs, implemented once with
// Winsock 2 and once with BSD sockets.
#include <cstdint>

namespace tavo {
namespace net {

using SocketHandle = std::intptr_t;
constexpr SocketHandle kInvalidSocket = -1;

// Starts the socket library (Winsock 2.2); nothing to do on Linux.
void startup();
// The socket library's last error code.
long lastError();

SocketHandle createTcpSocket();
// What connectTo reports for a host text that is no dotted IPv4 address.
constexpr long kNotAnAddress = -1;

// Connects to a dotted-decimal IPv4 address (parseDottedQuad's strict
// form); no name lookup. Gives up after
// `timeoutMs` instead of the system's much longer default. 0 when connected;
// otherwise why not: the socket library's error code (its time-out code
// when the time ran out) or kNotAnAddress.
long connectTo(SocketHandle socket, const char* dottedAddress, uint16_t port, int32_t timeoutMs);
bool setReceiveTimeoutMs(SocketHandle socket, int32_t milliseconds);
// How long a send may wait for room when the printer takes nothing more:
// a printer that keeps its connection but stops reading must not hold the
// till for ever once the system's send buffer is full.
bool setSendTimeoutMs(SocketHandle socket, int32_t milliseconds);
// Makes a connected socket ready for the cheapest waits the system has
// (on Windows an event the socket signals when bytes or the peer's close
// arrive, or when it can send again); false when it cannot, and the
// socket then waits the plain way. Nothing to do on Linux.
bool prepareForWaits(SocketHandle socket);
// True when data (or the peer's close) can be received within `milliseconds`.
bool waitReadable(SocketHandle socket, int32_t milliseconds);
// Sends all of `data` unless the peer took nothing for the send time-out or
// the connection broke: the bytes sent, or -1 when none went out.
int32_t sendBytes(SocketHandle socket, const uint8_t* data, int32_t count);
// Bytes received, 0 when the peer closed, -1 on an error or time-out.
int32_t receiveBytes(SocketHandle socket, uint8_t* buffer, int32_t count);
// What receiveWaiting gives when nothing came in the time given.
constexpr int32_t kNothingArrived = -2;
// Bytes received within `waitMs`, what is left of the caller's deadline
// (0: only what has already arrived), as receiveBytes counts them, or
// kNothingArrived.
int32_t receiveWaiting(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs);
// What has already arrived, taken without waiting, as cheaply as the
// system allows: the purge before every request. The bytes received, or
// kNothingArrived when nothing is waiting; a peer that closed may show
// only at the next wait.
int32_t receivePending(SocketHandle socket, uint8_t* buffer, int32_t count);
// Bytes received within `waitMs` (more than 0), as receiveWaiting gives
// them, waited for the cheapest way the system offers. On Linux that is
// one blocking receive bounded by the socket's own receive time-out
// (`socketTimeoutMs`, what setReceiveTimeoutMs last gave it, changed here
// when the wait needs another); Winsock leaves a socket whose blocking
// receive timed out in an undefined state, so there the wait is the
// cheapest separate one.
int32_t receiveWithinTimeout(SocketHandle socket, uint8_t* buffer, int32_t count, int32_t waitMs,
                             int32_t& socketTimeoutMs);
// After a failed receive: true when it failed only for want of data (the
// wait ran out or a signal came), false when the connection is broken.
bool receiveMayRetry();
bool closeSocket(SocketHandle socket);

}  // namespace net
}  // namespace tavo
