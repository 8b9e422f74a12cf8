/*
 * Carries the simulator's connections over Winsock. A listener is opened once, and the wait loop
 * then passes its handles to a WSAPoll-based wait that marks which ones can be accepted from, read
 * or written. Printer connections never block, while control connections are blocking with a limit
 * on how long a send may take. Networking must be started before any socket call here can succeed.
 * Pseudo-terminal calls fail on this platform.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "core/net.h"

namespace tavo_sim {

namespace {

SOCKET socketOf(Handle handle) { return static_cast<SOCKET>(handle); }

std::string socketError(const std::string& what) {
  return what + ": Winsock error " + std::to_string(WSAGetLastError());
}

void setNonBlocking(SOCKET socket) {
  u_long yes = 1;
  ioctlsocket(socket, FIONBIO, &yes);
}

// Must run straight after the socket call, before another Winsock call can replace the thread's
// last error. A result of 0 from recv, the peer's orderly close, passes through unchanged.
long ioResult(int result) {
  if (result >= 0) return result;
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR ? kWouldBlock : kIoFailed;
}

}  // namespace

bool startNetworking(std::string& error) {
  WSADATA data;
  const int result = WSAStartup(MAKEWORD(2, 2), &data);
  // WSAStartup returns its error code directly; WSAGetLastError cannot be relied on until it has
  // succeeded.
  if (result != 0) {
    error = "WSAStartup: error " + std::to_string(result);
    return false;
  }
  return true;
}

Handle listenOn(const std::string& addressText, int port, std::string& error) {
  const std::string where = addressText + ":" + std::to_string(port);
  // Port 0 is accepted: bind then picks a free port, which boundPort reports. The check also keeps
  // the cast to u_short from wrapping, as 65537 would become 1.
  if (port < 0 || port > 65535) {
    error = "port out of range: " + std::to_string(port);
    return kNoHandle;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  if (inet_pton(AF_INET, addressText.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address: " + addressText;
    return kNoHandle;
  }
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    error = socketError("socket");
    return kNoHandle;
  }
  // Windows lets a second listener take a port with SO_REUSEADDR; the
  // exclusive option makes a port in use fail as it does on Linux.
  const BOOL yes = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
  // A till that reconnects after every document opens many connections in
  // a row; a short queue of them turns some into a retry of the connect.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    // The message is built before closesocket, which may overwrite the last error.
    error = socketError(where);
    closesocket(listener);
    return kNoHandle;
  }
  // If a client vanishes between the wait and the accept, accept returns at once instead of
  // stalling the loop.
  setNonBlocking(listener);
  return static_cast<Handle>(listener);
}

int boundPort(Handle listener) {
  sockaddr_in address{};
  int length = sizeof address;
  if (getsockname(socketOf(listener), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  return ntohs(address.sin_port);
}

Handle acceptPrinterConnection(Handle listener) {
  const SOCKET client = accept(socketOf(listener), nullptr, nullptr);
  if (client == INVALID_SOCKET) return kNoHandle;
  setNonBlocking(client);
  const BOOL yes = TRUE;
  // Without this, Nagle's algorithm could hold back and merge the single bytes of an answer sent
  // with a delay per byte.
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  return static_cast<Handle>(client);
}

Handle acceptControlConnection(Handle listener) {
  const SOCKET client = accept(socketOf(listener), nullptr, nullptr);
  if (client == INVALID_SOCKET) return kNoHandle;
  // A socket accepted from a non-blocking listener is non-blocking too.
  u_long no = 0;
  ioctlsocket(client, FIONBIO, &no);
  // Winsock takes this timeout as a DWORD of milliseconds, not as a timeval.
  const DWORD timeoutMs = 1000;
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs),
             sizeof timeoutMs);
  return static_cast<Handle>(client);
}

// The control connections block on writes only: a read is made only after
// the wait said the socket is readable, so it never blocks either.
long receiveSome(Handle socket, char* buffer, std::size_t size) {
  return ioResult(recv(socketOf(socket), buffer, static_cast<int>(size), 0));
}

long sendSome(Handle socket, const char* data, std::size_t size) {
  return ioResult(send(socketOf(socket), data, static_cast<int>(size), 0));
}

void sendAll(Handle socket, const std::string& data) {
  send(socketOf(socket), data.data(), static_cast<int>(data.size()), 0);
}

// Resetting the caller's handle makes a second close do nothing.
void closeHandle(Handle& handle) {
  if (handle != kNoHandle) closesocket(socketOf(handle));
  handle = kNoHandle;
}

bool openPseudoTerminal(PseudoTerminal&, std::string& error) {
  error = "--pty: Windows has no pseudo-terminals; use --tcp";
  return false;
}

long readDevice(Handle, char*, std::size_t) { return kIoFailed; }
long writeDevice(Handle, const char*, std::size_t) { return kIoFailed; }

void waitForEvents(std::vector<WaitEntry>& entries, std::chrono::microseconds timeout) {
  // Rounds up to whole milliseconds, so 500 µs waits 1 ms rather than becoming a poll that spins;
  // 0 stays 0.
  const int timeoutMs = static_cast<int>((timeout.count() + 999) / 1000);
  std::vector<WSAPOLLFD> fds;
  fds.reserve(entries.size());
  for (const WaitEntry& entry : entries) {
    WSAPOLLFD fd{};
    fd.fd = socketOf(entry.handle);
    fd.events =
        static_cast<SHORT>((entry.wantRead ? POLLRDNORM : 0) | (entry.wantWrite ? POLLWRNORM : 0));
    fds.push_back(fd);
  }
  // WSAPoll rejects an empty set, so the timeout is slept instead.
  if (fds.empty()) {
    Sleep(static_cast<DWORD>(timeoutMs));
    return;
  }
  if (WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs) == SOCKET_ERROR) {
    // Sleeping keeps a failing poll from turning the caller's loop into a busy one; the entries
    // keep their flags.
    Sleep(static_cast<DWORD>(timeoutMs));
    return;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Hang-ups and errors count as readable so that the following read reports them and the owner
    // closes the socket.
    entries[i].readable = (fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0;
    entries[i].writable = (fds[i].revents & POLLWRNORM) != 0;
  }
}

}  // namespace tavo_sim
