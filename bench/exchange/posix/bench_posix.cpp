// The benchmark's helpers on Linux: BSD sockets, a pseudo-terminal read
// through termios, the process's CPU clock and the machine's load, all
// with the system's own calls.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "exchange/bench_platform.h"
#include "exchange/bench_support.h"

namespace bench {

namespace platform {

// Supplies loopback sockets, raw lines to a peer, and process and machine readings for the
// benchmark on Linux. The socket helpers pass descriptors as intptr_t and report failure as -1,
// and the caller closes what it receives. The factories near the end build a RawLine over TCP or a
// terminal and hand out null if it did not open. In the threaded line, send and receive touch only
// two HandOver queues, while a reader and a writer thread move the bytes to and from the port.
// Nothing needs starting before sockets are used here, so this function is empty.
void startSockets() {}

std::intptr_t connectLoopback(uint16_t port, int receiveTimeoutMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int noDelay = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  // Split into whole seconds and leftover microseconds: 1500 ms becomes 1 s and 500000 us. Zero
  // would mean no time limit at all.
  timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

// The port is left at 0 in the address, so bind picks a free one; getsockname then writes the
// chosen port back into the same structure. `port` is set only on success.
std::intptr_t listenOnLoopback(uint16_t& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

std::intptr_t acceptClient(std::intptr_t listener, int waitMs) {
  pollfd entry{static_cast<int>(listener), POLLIN, 0};
  // A time-out (0) and an error (negative) both end as -1, so accept4 is called only once a client
  // is waiting.
  if (poll(&entry, 1, waitMs) <= 0) return -1;
  const int client = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return -1;
  const int noDelay = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  return client;
}

// Returns a bit mask: 1 for the first socket, 2 for the second, 3 for both. A time-out gives 0 and
// an error -1, so test the sign before the bits.
int readableOf(std::intptr_t first, std::intptr_t second, int waitMs) {
  pollfd entries[2] = {{static_cast<int>(first), POLLIN, 0}, {static_cast<int>(second), POLLIN, 0}};
  const int ready = poll(entries, 2, waitMs);
  if (ready <= 0) return ready;
  // Any event counts, not just POLLIN: a hang-up or error is reported as readable too, and the
  // caller's next receive then shows it.
  return (entries[0].revents != 0 ? 1 : 0) | (entries[1].revents != 0 ? 2 : 0);
}

bool sendAll(std::intptr_t socket, const char* data, int count) {
  int sent = 0;
  while (sent < count) {
    // send may take only part of the data, so each round continues at the first unsent byte.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = ::send(static_cast<int>(socket), data + sent,
                             static_cast<size_t>(count - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<int>(n);
  }
  return true;
}

int receiveSome(std::intptr_t socket, char* buffer, int capacity) {
  return static_cast<int>(
      ::recv(static_cast<int>(socket), buffer, static_cast<size_t>(capacity), 0));
}

void closeSocket(std::intptr_t socket) { ::close(static_cast<int>(socket)); }

}  // namespace platform

namespace {

// Used in three forms: as the socket's receive time-out, divided by 100 for the terminal's tenths
// of a second, and as the wait on the incoming queue.
constexpr int kSilentLimitMs = 10000;

// A plain TCP client: one send per request, one blocking recv per block.
class RawTcp : public RawLine {
 public:
  explicit RawTcp(uint16_t port)
      : fd_(static_cast<int>(platform::connectLoopback(port, kSilentLimitMs))) {}
  ~RawTcp() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return fd_ >= 0; }

  bool send(const std::string& bytes) override {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Here 0 means the peer closed the connection, and silence past the limit gives -1.
  long receive(char* buffer, size_t capacity) override {
    return static_cast<long>(::recv(fd_, buffer, capacity, 0));
  }
  // One non-blocking receive finds out whether anything is there and takes
  // it; a few blocks at most, so a peer that never stops cannot hold it.
  void purge() override {
    // At most 64 blocks of 64 KiB, so 4 MiB per purge.
    for (int block = 0; block < 64; ++block) {
      if (::recv(fd_, purged_, sizeof purged_, MSG_DONTWAIT) <= 0) return;
    }
  }

 private:
  int fd_;
  char purged_[64 * 1024];
};

// The printer's pseudo-terminal, raw; a read returns as soon as a byte is
// there (VMIN 0, VTIME: the silent limit).
class RawPty : public RawLine {
 public:
  // `silentTenths`: how long a read waits for a first byte, in tenths of a
  // second.
  explicit RawPty(const std::string& path, int silentTenths = kSilentLimitMs / 100)
      : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios line{};
    if (fd_ >= 0 && tcgetattr(fd_, &line) == 0) {
      cfmakeraw(&line);
      // CLOCAL ignores the modem control lines and CREAD enables the receiver.
      line.c_cflag |= CLOCAL | CREAD;
      line.c_cc[VMIN] = 0;
      // cc_t is one byte, so the wait cannot exceed 255 tenths; the default is 10000 / 100 = 100,
      // or 10 s.
      line.c_cc[VTIME] = static_cast<cc_t>(silentTenths);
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
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Unlike on TCP, a silent line gives 0 here, because VMIN is 0.
  long receive(char* buffer, size_t capacity) override {
    return static_cast<long>(::read(fd_, buffer, capacity));
  }
  void purge() override { tcflush(fd_, TCIFLUSH); }

 private:
  int fd_;
};

// The threaded transport's shape with plain calls: a reader thread that
// polls the port and reads what is there, a writer thread that writes
// what the caller queued.
class RawThreadedPty : public RawLine {
 public:
  explicit RawThreadedPty(const std::string& path) : port_(path) {
    if (!port_.open()) return;
    reader_ = std::thread([this] { readerLoop(); });
    writer_ = std::thread([this] { writerLoop(); });
  }
  // Both queues are stopped before either join, so the threads wind down together. The joins must
  // come before the members go, since the threads use the port and the queues. If the port never
  // opened, no thread was started and joinable() is false.
  ~RawThreadedPty() override {
    incoming_.stop();
    outgoing_.stop();
    if (reader_.joinable()) reader_.join();
    if (writer_.joinable()) writer_.join();
  }
  bool open() const { return port_.open(); }

  // True means queued, not written; the writer thread does the write later.
  bool send(const std::string& bytes) override {
    outgoing_.put(bytes.data(), bytes.size());
    return true;
  }
  long receive(char* buffer, size_t capacity) override {
    return static_cast<long>(incoming_.take(buffer, capacity, kSilentLimitMs));
  }
  void purge() override {
    // The queue is cleared last, so that it also loses what the reader moved there during the
    // flush.
    port_.purge();
    incoming_.clear();
  }

 private:
  void readerLoop() {
    char block[64 * 1024];
    while (!incoming_.stopped()) {
      const long got = port_.receive(block, sizeof block);
      // A read that timed out gives 0 and puts nothing; the loop just checks for the stop again.
      if (got > 0) incoming_.put(block, static_cast<size_t>(got));
    }
  }
  void writerLoop() {
    char batch[10240];
    while (!outgoing_.stopped()) {
      // The short wait, in the same unit as kSilentLimitMs, brings an idle writer back to the stop
      // check.
      const size_t taken = outgoing_.take(batch, sizeof batch, 100);
      if (taken > 0) port_.send(std::string(batch, taken));
    }
  }

  // Reads return after at most 0.1 s, so the reader sees the stop.
  class Port : public RawPty {
   public:
    explicit Port(const std::string& path) : RawPty(path, 1) {}
  } port_;
  HandOver incoming_;
  HandOver outgoing_;
  std::thread reader_;
  std::thread writer_;
};

}  // namespace

std::unique_ptr<RawLine> rawThreadedSerial(const std::string& name) {
  auto line = std::make_unique<RawThreadedPty>(name);
  if (!line->open()) return nullptr;
  return line;
}

std::unique_ptr<RawLine> rawTcp(uint16_t port) {
  auto line = std::make_unique<RawTcp>(port);
  if (!line->connected()) return nullptr;
  return line;
}

std::unique_ptr<RawLine> rawSerial(const std::string& name) {
  auto line = std::make_unique<RawPty>(name);
  if (!line->open()) return nullptr;
  return line;
}

// Counts the CPU time of all the process's threads, including a threaded line's reader and writer.
// 2 s and 345678900 ns give 2345678.
int64_t processCpuMicros() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<int64_t>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

std::string systemName() { return "Linux, native"; }

std::string machineState() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Counts the CPUs this process may be scheduled on, which can be fewer than those online; -1
  // shows that the query failed.
  const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : -1;
  char load[64] = "?";
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    double one = 0, five = 0, fifteen = 0;
    // Unless all three averages parse, the text keeps its "?".
    if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3) {
      std::snprintf(load, sizeof load, "%.2f %.2f %.2f", one, five, fifteen);
    }
    std::fclose(file);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%ld cores, this process on %d; load average %s",
                sysconf(_SC_NPROCESSORS_ONLN), usable, load);
  return text;
}

}  // namespace bench
