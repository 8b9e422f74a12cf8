// The benchmark's helpers on Windows: Winsock 2, a COM port read with
// plain synchronous calls, and the process's times.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstring>

#include "exchange/bench_platform.h"
#include "exchange/bench_support.h"

namespace bench {

namespace platform {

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
  // select takes seconds and microseconds apart: a waitMs of 1500 becomes 1 s and 500000 us.
  timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
  if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) return -1;
  const SOCKET client = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return client == INVALID_SOCKET ? -1 : static_cast<std::intptr_t>(client);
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

}  // namespace platform

namespace {

// A COM port with synchronous calls: a one-byte read waits for the first
// byte (up to the port's constant time-out), the queued count says how
// much more is there to take at once.
class RawComPort : public RawLine {
 public:
  explicit RawComPort(const std::string& name) {
    // The device prefix lets names such as COM10 open; without it CreateFile accepts only COM1 to
    // COM9.
    const std::string path = "\\\\.\\" + name;
    // A share mode of 0 makes the port exclusive: opening it fails while another handle holds it.
    port_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port_ == INVALID_HANDLE_VALUE) return;
    DCB dcb;
    std::memset(&dcb, 0, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    // Reading the current state first keeps the driver's values for the fields not set below.
    GetCommState(port_, &dcb);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    SetCommState(port_, &dcb);
    // In field order: no interval limit, reads end after a constant 100 ms, writes after a
    // constant 5000 ms, neither depending on the length.
    COMMTIMEOUTS timeouts{0, 0, 100, 0, 5000};
    SetCommTimeouts(port_, &timeouts);
    PurgeComm(port_, PURGE_RXCLEAR);
  }
  ~RawComPort() override {
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  }
  bool open() const { return port_ != INVALID_HANDLE_VALUE; }

  bool send(const std::string& bytes) override {
    DWORD written = 0;
    // A write cut short by its time-out can still report success, so the count is compared with
    // the size as well.
    return WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

  // The wait argument is ignored; the port's 100 ms read time-out sets how long a call may block.
  bool receiveSome(std::string& into, int) override {
    char first = 0;
    DWORD got = 0;
    if (!ReadFile(port_, &first, 1, &got, nullptr)) return false;
    // A successful read of no bytes means the time-out passed, so the caller may simply try again.
    if (got == 0) return true;
    into.push_back(first);
    DWORD errors = 0;
    COMSTAT status;
    // ClearCommError is called for the queued count in status. The first byte is already in into,
    // so stopping here loses nothing.
    if (!ClearCommError(port_, &errors, &status) || status.cbInQue == 0) return true;
    const size_t had = into.size();
    // Grows the string so the read can write straight into it. Asking for just the queued bytes
    // lets the read finish without waiting for more.
    into.resize(had + status.cbInQue);
    if (!ReadFile(port_, &into[had], status.cbInQue, &got, nullptr)) got = 0;
    // Trims to what really arrived: with had at 1, 20 queued and 15 read, the string ends at 16
    // bytes.
    into.resize(had + got);
    return true;
  }

  void purge() override { PurgeComm(port_, PURGE_RXCLEAR); }

 private:
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

}  // namespace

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

}  // namespace bench
