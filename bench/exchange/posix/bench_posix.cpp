// The benchmark's helpers on Linux: BSD sockets, a pseudo-terminal read
// through termios and poll, and the process's CPU clock.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "exchange/bench_platform.h"
#include "exchange/bench_support.h"

namespace bench {

namespace platform {

// Binds with port 0, so the kernel picks a free port. Returns the listening descriptor, which the
// caller must close, or -1; port is written only on success.
std::intptr_t listenOnLoopback(uint16_t& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // getsockname must follow bind, since it overwrites address with the port actually assigned,
  // still in network byte order.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// Polling first bounds the wait, because accept4 on this blocking socket would otherwise wait for
// a client indefinitely. A time-out and a failure both give -1.
std::intptr_t acceptClient(std::intptr_t listener, int waitMs) {
  pollfd entry{static_cast<int>(listener), POLLIN, 0};
  if (poll(&entry, 1, waitMs) <= 0) return -1;
  const int client = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return client < 0 ? -1 : client;
}

// The result is a bit mask: 1 for first, 2 for second, 3 for both. Zero means the time ran out,
// and a negative value that poll failed.
int readableOf(std::intptr_t first, std::intptr_t second, int waitMs) {
  pollfd entries[2] = {{static_cast<int>(first), POLLIN, 0}, {static_cast<int>(second), POLLIN, 0}};
  const int ready = poll(entries, 2, waitMs);
  if (ready <= 0) return ready;
  // Testing revents against zero also counts a hang-up or error, which poll reports unasked, so
  // the caller's next read finds it.
  return (entries[0].revents != 0 ? 1 : 0) | (entries[1].revents != 0 ? 2 : 0);
}

}  // namespace platform

namespace {

// The printer's pseudo-terminal, raw, read with poll and read.
class RawPty : public RawLine {
 public:
  explicit RawPty(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios line{};
    if (fd_ >= 0 && tcgetattr(fd_, &line) == 0) {
      // Raw mode turns off echo, line editing and the translation of CR and NL, so binary frames
      // pass unchanged.
      cfmakeraw(&line);
      line.c_cflag |= CLOCAL | CREAD;
      cfsetspeed(&line, B9600);
      tcsetattr(fd_, TCSANOW, &line);
      tcflush(fd_, TCIFLUSH);
    }
  }
  ~RawPty() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }

  bool send(const std::string& bytes) override {
    size_t sent = 0;
    // write may take only part of the data: of 10 bytes it may accept 6, and the next round offers
    // the remaining 4.
    while (sent < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  bool receiveSome(std::string& into, int waitMs) override {
    pollfd entry{fd_, POLLIN, 0};
    // Silence within waitMs is no failure: into stays as it was and the result is true.
    if (poll(&entry, 1, waitMs) <= 0) return true;
    char buffer[64 * 1024];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<size_t>(got));
    return true;
  }

  void purge() override { tcflush(fd_, TCIFLUSH); }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<RawLine> rawSerial(const std::string& name) {
  auto line = std::make_unique<RawPty>(name);
  if (!line->open()) return nullptr;
  return line;
}

int64_t processCpuMicros() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  // Whole seconds and nanoseconds are joined as microseconds: 2 s and 345678900 ns give 2345678.
  return static_cast<int64_t>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

std::string systemName() { return "Linux, native"; }

}  // namespace bench
