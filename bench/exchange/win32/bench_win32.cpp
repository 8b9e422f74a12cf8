// The benchmark's helpers on Windows: Winsock 2, a COM port read with
// plain synchronous calls, the process's times and the machine's load,
// all with the system's own calls.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <thread>

#include "exchange/bench_platform.h"
#include "exchange/bench_support.h"

namespace bench {

namespace platform {

void startSockets() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

std::intptr_t connectLoopback(uint16_t port, int receiveTimeoutMs) {
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) return -1;
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(fd);
    return -1;
  }
  const BOOL noDelay = TRUE;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  const DWORD timeout = static_cast<DWORD>(receiveTimeoutMs);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  return static_cast<std::intptr_t>(fd);
}

// Winsock must already be started with WSAStartup, or socket fails and the result is -1. On
// success the caller owns the returned socket.
std::intptr_t listenOnLoopback(uint16_t& port) {
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return -1;
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  // The port in address is still zero here, so bind picks a free one and getsockname reads it
  // back.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return static_cast<std::intptr_t>(listener);
}

std::intptr_t acceptClient(std::intptr_t listener, int waitMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(static_cast<SOCKET>(listener), &readable);
  timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
  if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) return -1;
  const SOCKET client = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  if (client == INVALID_SOCKET) return -1;
  const BOOL noDelay = TRUE;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
             sizeof noDelay);
  return static_cast<std::intptr_t>(client);
}

// Gives the same mask as the POSIX helper: 1 for first, 2 for second, 3 for both, 0 when the time
// runs out and negative on failure.
int readableOf(std::intptr_t first, std::intptr_t second, int waitMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(static_cast<SOCKET>(first), &readable);
  FD_SET(static_cast<SOCKET>(second), &readable);
  timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
  const int ready = select(0, &readable, nullptr, nullptr, &timeout);
  if (ready <= 0) return ready;
  // select has cut the set down to the sockets that are ready, so membership now answers the
  // question.
  return (FD_ISSET(static_cast<SOCKET>(first), &readable) ? 1 : 0) |
         (FD_ISSET(static_cast<SOCKET>(second), &readable) ? 2 : 0);
}

bool sendAll(std::intptr_t socket, const char* data, int count) {
  int sent = 0;
  while (sent < count) {
    const int n = ::send(static_cast<SOCKET>(socket), data + sent, count - sent, 0);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

int receiveSome(std::intptr_t socket, char* buffer, int capacity) {
  const int got = ::recv(static_cast<SOCKET>(socket), buffer, capacity, 0);
  return got == SOCKET_ERROR ? -1 : got;
}

void closeSocket(std::intptr_t socket) { closesocket(static_cast<SOCKET>(socket)); }

}  // namespace platform

namespace {

constexpr int kSilentLimitMs = 10000;

// A plain TCP client: one send per request, one blocking recv per block.
class RawTcp : public RawLine {
 public:
  explicit RawTcp(uint16_t port)
      : socket_(static_cast<SOCKET>(platform::connectLoopback(port, kSilentLimitMs))) {}
  ~RawTcp() override {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  bool connected() const { return socket_ != INVALID_SOCKET; }

  bool send(const std::string& bytes) override {
    return ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0) ==
           static_cast<int>(bytes.size());
  }
  long receive(char* buffer, size_t capacity) override {
    return ::recv(socket_, buffer, static_cast<int>(capacity), 0);
  }
  // Asks the socket how much is waiting, and takes it only when there is
  // some: the cheapest purge Winsock allows.
  void purge() override {
    for (int block = 0; block < 64; ++block) {
      u_long waiting = 0;
      if (ioctlsocket(socket_, FIONREAD, &waiting) != 0 || waiting == 0) return;
      if (::recv(socket_, purged_, sizeof purged_, 0) <= 0) return;
    }
  }

 private:
  SOCKET socket_;
  char purged_[64 * 1024];
};

// A COM port at 9600 baud, 8 data bits, no parity, one stop bit, as the
// library's serial transports set it up.
HANDLE openComPort(const std::string& name, DWORD flags) {
  const std::string path = "\\\\.\\" + name;
  const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
  if (port == INVALID_HANDLE_VALUE) return port;
  DCB dcb;
  std::memset(&dcb, 0, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  GetCommState(port, &dcb);
  dcb.BaudRate = 9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  SetCommState(port, &dcb);
  return port;
}

// A COM port with synchronous calls. A read of one byte returns the moment
// it comes (the port's constant time-out bounds a silent line); the queued
// count then says how much more one read takes at once, into the same
// buffer. Windows' "return at once with what came" time-outs (interval and
// multiplier MAXDWORD) would make it one call, but Wine waits their whole
// constant out, so this is the plainest read both take.
class RawComPort : public RawLine {
 public:
  explicit RawComPort(const std::string& name) {
    port_ = openComPort(name, FILE_ATTRIBUTE_NORMAL);
    if (port_ == INVALID_HANDLE_VALUE) return;
    COMMTIMEOUTS timeouts{0, 0, kSilentLimitMs, 0, 5000};
    SetCommTimeouts(port_, &timeouts);
    PurgeComm(port_, PURGE_RXCLEAR);
  }
  ~RawComPort() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }
  bool open() const { return port_ != INVALID_HANDLE_VALUE; }

  bool send(const std::string& bytes) override {
    DWORD written = 0;
    return WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }
  long receive(char* buffer, size_t capacity) override {
    DWORD got = 0;
    if (!ReadFile(port_, buffer, 1, &got, nullptr)) return -1;
    if (got == 0) return 0;
    DWORD errors = 0;
    COMSTAT status;
    if (!ClearCommError(port_, &errors, &status) || status.cbInQue == 0) return 1;
    const DWORD room = static_cast<DWORD>(capacity - 1);
    DWORD more = 0;
    if (!ReadFile(port_, buffer + 1, status.cbInQue < room ? status.cbInQue : room, &more,
                  nullptr)) {
      more = 0;
    }
    return static_cast<long>(1 + more);
  }
  void purge() override { PurgeComm(port_, PURGE_RXCLEAR); }

 private:
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

// The threaded transport's shape with the calls it makes on Windows: the
// port opened for overlapped I/O, a reader thread that waits for one byte
// with an overlapped read, asks how many more are queued and reads them,
// and a writer thread that sends what the caller queued with an
// overlapped write; one event per thread for the whole connection.
class RawThreadedCom : public RawLine {
 public:
  explicit RawThreadedCom(const std::string& name) {
    port_ = openComPort(name, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
    if (port_ == INVALID_HANDLE_VALUE) return;
    // The library's own port time-outs.
    COMMTIMEOUTS timeouts{50, 10, 100, 10, 10000};
    SetCommTimeouts(port_, &timeouts);
    PurgeComm(port_, PURGE_RXCLEAR);
    readDone_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeDone_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    reader_ = std::thread([this] { readerLoop(); });
    writer_ = std::thread([this] { writerLoop(); });
  }
  ~RawThreadedCom() override {
    incoming_.stop();
    outgoing_.stop();
    if (reader_.joinable()) reader_.join();
    if (writer_.joinable()) writer_.join();
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    if (readDone_ != nullptr) CloseHandle(readDone_);
    if (writeDone_ != nullptr) CloseHandle(writeDone_);
  }
  bool open() const { return port_ != INVALID_HANDLE_VALUE; }

  bool send(const std::string& bytes) override {
    outgoing_.put(bytes.data(), bytes.size());
    return true;
  }
  long receive(char* buffer, size_t capacity) override {
    return static_cast<long>(incoming_.take(buffer, capacity, kSilentLimitMs));
  }
  void purge() override {
    PurgeComm(port_, PURGE_RXCLEAR);
    incoming_.clear();
  }

 private:
  // One overlapped transfer, waited for until done (a read within the
  // port's time-outs).
  DWORD transfer(bool reading, char* data, DWORD count, HANDLE done) {
    OVERLAPPED pending;
    ZeroMemory(&pending, sizeof pending);
    pending.hEvent = done;
    DWORD moved = 0;
    const BOOL started = reading ? ReadFile(port_, data, count, nullptr, &pending)
                                 : WriteFile(port_, data, count, nullptr, &pending);
    if (!started && GetLastError() != ERROR_IO_PENDING) return 0;
    if (!GetOverlappedResult(port_, &pending, &moved, TRUE)) return 0;
    return moved;
  }
  // As the library's reader: the queued count first; with nothing queued
  // a one-byte read waits for the first byte, then the count again.
  void readerLoop() {
    static char block[64 * 1024];
    while (!incoming_.stopped()) {
      DWORD queued = 0;
      if (!queuedBytes(queued)) continue;
      DWORD got = 0;
      if (queued == 0) {
        got = transfer(true, block, 1, readDone_);
        if (got == 0 || !queuedBytes(queued)) queued = 0;
      }
      const DWORD room = sizeof block - got;
      if (queued > 0) got += transfer(true, block + got, queued < room ? queued : room, readDone_);
      if (got > 0) incoming_.put(block, got);
    }
  }
  bool queuedBytes(DWORD& count) {
    DWORD errors = 0;
    COMSTAT status;
    ZeroMemory(&status, sizeof status);
    if (!ClearCommError(port_, &errors, &status)) return false;
    count = status.cbInQue;
    return true;
  }
  void writerLoop() {
    char batch[10240];
    while (!outgoing_.stopped()) {
      const size_t taken = outgoing_.take(batch, sizeof batch, 100);
      if (taken > 0) transfer(false, batch, static_cast<DWORD>(taken), writeDone_);
    }
  }

  HANDLE port_ = INVALID_HANDLE_VALUE;
  HANDLE readDone_ = nullptr;
  HANDLE writeDone_ = nullptr;
  HandOver incoming_;
  HandOver outgoing_;
  std::thread reader_;
  std::thread writer_;
};

}  // namespace

std::unique_ptr<RawLine> rawThreadedSerial(const std::string& name) {
  auto line = std::make_unique<RawThreadedCom>(name);
  if (!line->open()) return nullptr;
  return line;
}

std::unique_ptr<RawLine> rawTcp(uint16_t port) {
  auto line = std::make_unique<RawTcp>(port);
  if (!line->connected()) return nullptr;
  return line;
}

std::unique_ptr<RawLine> rawSerial(const std::string& name) {
  auto line = std::make_unique<RawComPort>(name);
  if (!line->open()) return nullptr;
  return line;
}

int64_t processCpuMicros() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& time) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 would be
    // undefined.
    return (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  // 30000 kernel ticks and 20000 user ticks make 5000 microseconds.
  return (ticks(kernel) + ticks(user)) / 10;  // 100 ns units
}

std::string systemName() {
  using Version = const char*(CDECL*)(void);
  // ntdll is already loaded in the process, and GetModuleHandle adds no reference, so there is
  // nothing to free. Wine's ntdll exports wine_get_version and the Windows one does not, so
  // finding it tells the two apart.
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  const auto version = ntdll != nullptr
                           ? reinterpret_cast<Version>(reinterpret_cast<void (*)(void)>(
                                 GetProcAddress(ntdll, "wine_get_version")))
                           : nullptr;
  return version != nullptr ? std::string("Windows build under Wine ") + version() : "Windows";
}

// Under Wine the host's load average is read through its Z: drive.
std::string machineState() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  int usable = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1) ++usable;
  }
  char load[64] = "not known";
  if (std::FILE* file = std::fopen("Z:\\proc\\loadavg", "r")) {
    double one = 0, five = 0, fifteen = 0;
    if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3) {
      std::snprintf(load, sizeof load, "%.2f %.2f %.2f", one, five, fifteen);
    }
    std::fclose(file);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%lu cores, this process on %d; load average %s",
                static_cast<unsigned long>(info.dwNumberOfProcessors), usable, load);
  return text;
}

}  // namespace bench
