#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/net.h"

namespace tavo_sim {

namespace {

// Must be called before close, which could change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

int fdOf(Handle handle) { return static_cast<int>(handle); }

bool makeRaw(int fd, std::string& error) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    error = systemError("tcgetattr");
    return false;
  }
  // Changes only the settings that raw mode needs; the rest stay as tcgetattr read them.
  cfmakeraw(&settings);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    error = systemError("tcsetattr");
    return false;
  }
  return true;
}

void setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Zero passes through unchanged, which for a read is kConnectionClosed. An interrupted call counts
// as kWouldBlock, so the connection is kept and the caller can try again. errno must still be that
// of the call that gave the result.
long ioResult(ssize_t result) {
  if (result >= 0) return static_cast<long>(result);
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kIoFailed;
}

}  // namespace

bool startNetworking(std::string&) { return true; }

Handle listenOn(const std::string& addressText, int port, std::string& error) {
  const std::string where = addressText + ":" + std::to_string(port);
  if (port < 0 || port > 65535) {
    error = "port out of range: " + std::to_string(port);
    return kNoHandle;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, addressText.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address: " + addressText;
    return kNoHandle;
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    error = systemError("socket");
    return kNoHandle;
  }
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // A till that reconnects after every document opens many connections in
  // a row; a short queue of them turns some into a retry of the connect.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0) {
    error = systemError(where);
    close(listener);
    return kNoHandle;
  }
  setNonBlocking(listener);
  return listener;
}

int boundPort(Handle listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fdOf(listener), reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return ntohs(address.sin_port);
}

Handle acceptPrinterConnection(Handle listener) {
  // An accepted socket does not inherit O_NONBLOCK from the listener on Linux, so it is asked for
  // here.
  const int client = accept4(fdOf(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return kNoHandle;
  const int yes = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return client;
}

Handle acceptControlConnection(Handle listener) {
  const int client = accept4(fdOf(listener), nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return kNoHandle;
  // One second and no microseconds: a peer that stops reading cannot hold a send longer than that.
  timeval timeout{1, 0};
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return client;
}

long receiveSome(Handle socket, char* buffer, std::size_t size) {
  // MSG_DONTWAIT makes this one call non-blocking, which control connections need because their
  // sockets are in blocking mode.
  return ioResult(recv(fdOf(socket), buffer, size, MSG_DONTWAIT));
}

long sendSome(Handle socket, const char* data, std::size_t size) {
  // MSG_NOSIGNAL turns a write to a closed peer into an error result rather than a SIGPIPE. The
  // count returned may be less than size, and the caller keeps the rest.
  return ioResult(send(fdOf(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT));
}

void sendAll(Handle socket, const std::string& data) {
  send(fdOf(socket), data.data(), data.size(), MSG_NOSIGNAL);
}

void closeHandle(Handle& handle) {
  if (handle != kNoHandle) close(fdOf(handle));
  // Resetting the caller's handle makes a second call harmless; otherwise it could close a
  // descriptor number since given to something else.
  handle = kNoHandle;
}

bool openPseudoTerminal(PseudoTerminal& terminal, std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error = systemError("posix_openpt");
    return false;
  }
  const char* path = nullptr;
  // Granting and unlocking must come before the device end is opened below.
  if (grantpt(master) != 0 || unlockpt(master) != 0 || (path = ptsname(master)) == nullptr) {
    error = systemError("grantpt/unlockpt/ptsname");
    close(master);
    return false;
  }
  terminal.devicePath = path;
  const int keeper = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (keeper < 0) {
    error = systemError(path);
    close(master);
    return false;
  }
  if (!makeRaw(keeper, error) || !makeRaw(master, error)) {
    close(keeper);
    close(master);
    return false;
  }
  setNonBlocking(master);
  // The handles are stored only once every step has succeeded, so after a failure they still hold
  // their earlier values. devicePath may already be set by then.
  terminal.master = master;
  terminal.deviceKeeper = keeper;
  return true;
}

long readDevice(Handle device, char* buffer, std::size_t size) {
  return ioResult(read(fdOf(device), buffer, size));
}

long writeDevice(Handle device, const char* data, std::size_t size) {
  return ioResult(write(fdOf(device), data, size));
}

// The descriptors are built in the order of the entries, so the same index leads from a result
// back to its entry.
void waitForEvents(std::vector<WaitEntry>& entries, std::chrono::microseconds timeout) {
  std::vector<pollfd> fds;
  fds.reserve(entries.size());
  for (const WaitEntry& entry : entries) {
    const short events =
        static_cast<short>((entry.wantRead ? POLLIN : 0) | (entry.wantWrite ? POLLOUT : 0));
    fds.push_back({fdOf(entry.handle), events, 0});
  }
  // Splits microseconds into seconds and nanoseconds: 1500250 becomes 1 s and 500250000 ns.
  const timespec wait{static_cast<time_t>(timeout.count() / 1000000),
                      static_cast<long>(timeout.count() % 1000000) * 1000};
  // On failure, a signal during the wait included, the marks stay as the caller left them.
  if (ppoll(fds.data(), fds.size(), &wait, nullptr) < 0) return;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].readable = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    entries[i].writable = (fds[i].revents & POLLOUT) != 0;
  }
}

}  // namespace tavo_sim
