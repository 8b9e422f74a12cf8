#pragma once
// What the serial transport tests need around a transport: the far end of a
// real serial line (the printer's side), a folder for a log file and its
// lines, and a count of the process's threads.
//
// The far end is, in this order of preference:
//   - the second port of a pair named in TAVO_TEST_SERIAL_PAIR as
//     "PORT:PEER" (for example COM15:COM16 under Wine, with both COM ports
//     linked to the ends of a socat pseudo-terminal pair; see
//     tests/serial/wine-com-port.sh), opened with the library's own port code;
//   - on Linux, the master side of a fresh pseudo-terminal whose slave the
//     transport opens.
// Without either, tests that need a line skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_error.h"
#include "tavo.h"
#include "tests/support/log_files.h"
#include "transport/base_comm.h"
#include "transport/serial_port.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#endif

namespace serialtest {

using Bytes = std::string;
using Clock = std::chrono::steady_clock;

inline int64_t elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

inline void sleepFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Every byte value once in each run of 256, in an order that shifts from
// run to run, so a lost, doubled or reordered byte shows.
inline Bytes patternBytes(size_t count) {
  Bytes bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// The framing of a line as the system reads it back, in Windows' codes
// where the system keeps them: parity 0 none, 1 odd, 2 even, 3 mark,
// 4 space; stop bits 0 one, 2 two. A pseudo-terminal forgets whether
// parity is on (and always has eight data bits) but keeps odd against
// even, mark or space, the stop bits and the speed, so only those count.
struct ObservedFraming {
  bool oddParity = false;    // odd or mark
  bool stickParity = false;  // mark or space
  bool twoStopBits = false;
  int32_t baudRate = 0;
};

inline ObservedFraming expectedFraming(int32_t baudRate, int32_t parity, int32_t stopBits) {
  ObservedFraming framing;
  framing.oddParity = parity == 1 || parity == 3;
  framing.stickParity = parity == 3 || parity == 4;
  framing.twoStopBits = stopBits == 2;
  framing.baudRate = baudRate;
  return framing;
}

inline bool operator==(const ObservedFraming& a, const ObservedFraming& b) {
  return a.oddParity == b.oddParity && a.stickParity == b.stickParity &&
         a.twoStopBits == b.twoStopBits && a.baudRate == b.baudRate;
}

inline std::ostream& operator<<(std::ostream& out, const ObservedFraming& framing) {
  return out << (framing.oddParity ? "odd" : "not odd") << "/"
             << (framing.stickParity ? "stick" : "not stick") << " parity, "
             << (framing.twoStopBits ? "two" : "one") << " stop bits, " << framing.baudRate
             << " baud";
}

#if defined(__linux__)
inline int32_t baudRateOf(speed_t speed) {
  struct Entry {
    speed_t code;
    int32_t rate;
  };
  static constexpr Entry table[] = {{B2400, 2400},    {B4800, 4800},   {B9600, 9600},
                                    {B19200, 19200},  {B38400, 38400}, {B57600, 57600},
                                    {B115200, 115200}};
  for (const Entry& entry : table) {
    if (entry.code == speed) return entry.rate;
  }
  return -1;
}

// What tcgetattr says of a terminal, from either end of a pseudo-terminal.
inline bool observeTermios(int fd, ObservedFraming& framing) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return false;
  framing.oddParity = (line.c_cflag & PARODD) != 0;
  framing.stickParity = (line.c_cflag & CMSPAR) != 0;
  framing.twoStopBits = (line.c_cflag & CSTOPB) != 0;
  framing.baudRate = baudRateOf(cfgetospeed(&line));
  return true;
}
#endif

#if defined(_WIN32)
// What GetCommState says of an open port.
inline bool observeCommState(std::intptr_t handle, ObservedFraming& framing) {
  DCB dcb;
  ZeroMemory(&dcb, sizeof dcb);
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(reinterpret_cast<HANDLE>(handle), &dcb)) return false;
  framing.oddParity = dcb.Parity == ODDPARITY || dcb.Parity == MARKPARITY;
  framing.stickParity = dcb.Parity == MARKPARITY || dcb.Parity == SPACEPARITY;
  framing.twoStopBits = dcb.StopBits == TWOSTOPBITS;
  framing.baudRate = static_cast<int32_t>(dcb.BaudRate);
  return true;
}
#endif

// ---------------------------------------------------------------------------
// The printer's end of the line.

class PeerLine {
 public:
  virtual ~PeerLine() = default;
  // What goes into SerialSettings::portName to reach this line.
  virtual std::string portName() const = 0;
  // The device path of the transport's end on Linux; empty elsewhere.
  virtual std::string devicePath() const { return std::string(); }
  virtual bool send(const Bytes& bytes) = 0;
  // Collects what the transport sent until `count` bytes came or
  // `timeoutMs` passed.
  virtual Bytes receive(size_t count, int timeoutMs) = 0;
  // Ends the line from the printer's side as a cable pulled out would;
  // false where the line cannot be ended from here.
  virtual bool hangUp() { return false; }
  // The framing the transport's end of the line was set to, read back from
  // the system on this end; false where this end cannot see it.
  virtual bool observeFraming(ObservedFraming&) const { return false; }
  // Everything that arrives until the line stays quiet for `quietMs`.
  Bytes receiveAll(int quietMs) {
    Bytes all;
    for (;;) {
      const Bytes more = receive(4096, quietMs);
      if (more.empty()) return all;
      all += more;
    }
  }
};

// The peer port of a named pair, through the library's own port code.
class NamedPeer : public PeerLine {
 public:
  NamedPeer(std::string port, std::string peer) : port_(std::move(port)), peer_(std::move(peer)) {}

  // Opens the peer port and empties the line of what earlier tests left:
  // the pair outlives every test.
  bool open() {
    if (!openPeer()) return false;
    receiveAll(50);
    tavo::serial::SerialPort transportSide;
    if (!transportSide.open(port_)) return false;
    transportSide.purgeInput();
    transportSide.close();
    return true;
  }

  bool openPeer() {
    tavo::serial::LineSettings line;
    line.baudRate = 9600;
    tavo::serial::PortTimeouts timeouts;
    timeouts.readConstantMs = 10;
    timeouts.readIntervalMs = 5;
    timeouts.readPerByteMs = 0;
    timeouts.writeConstantMs = 5000;
    timeouts.writePerByteMs = 1;
    return peerPort_.open(peer_) && peerPort_.configure(line) && peerPort_.setTimeouts(timeouts);
  }

  std::string portName() const override { return port_; }

  bool send(const Bytes& bytes) override {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return peerPort_.write(data, static_cast<int32_t>(bytes.size())) ==
           static_cast<int32_t>(bytes.size());
  }

  Bytes receive(size_t count, int timeoutMs) override {
    Bytes got;
    const auto start = Clock::now();
    std::vector<uint8_t> buffer(4096);
    while (got.size() < count && elapsedMs(start) < timeoutMs) {
      const size_t want = std::min(buffer.size(), count - got.size());
      const int32_t n = peerPort_.read(buffer.data(), static_cast<int32_t>(want));
      if (n > 0) got.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
    }
    return got;
  }

 private:
  std::string port_;
  std::string peer_;
  tavo::serial::SerialPort peerPort_;
};

#if defined(__linux__)
// The master side of a pseudo-terminal; the transport opens its slave.
class PtyPeer : public PeerLine {
 public:
  ~PtyPeer() override {
    if (master_ >= 0) ::close(master_);
  }

  bool open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) return false;
    path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    return true;
  }

  // Closing the master hangs the line up for the transport's end.
  bool hangUp() override {
    if (master_ < 0) return false;
    ::close(master_);
    master_ = -1;
    return true;
  }

  // The framing the transport's end was set to, read on this end.
  bool observeFraming(ObservedFraming& framing) const override {
    return observeTermios(master_, framing);
  }

  // "pts/3": short enough for the nine characters tavo_open_serial keeps.
  std::string portName() const override { return path_.substr(std::strlen("/dev/")); }
  std::string devicePath() const override { return path_; }

  bool send(const Bytes& bytes) override {
    size_t sent = 0;
    const auto start = Clock::now();
    while (sent < bytes.size() && elapsedMs(start) < 5000) {
      const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else {
        pollfd entry{master_, POLLOUT, 0};
        poll(&entry, 1, 10);
      }
    }
    return sent == bytes.size();
  }

  Bytes receive(size_t count, int timeoutMs) override {
    Bytes got;
    const auto start = Clock::now();
    char buffer[4096];
    while (got.size() < count) {
      const int64_t left = timeoutMs - elapsedMs(start);
      if (left <= 0) break;
      pollfd entry{master_, POLLIN, 0};
      // Without an open slave the master reports a hang-up at once: wait
      // in small steps instead of spinning.
      if (poll(&entry, 1, static_cast<int>(std::min<int64_t>(left, 10))) <= 0) continue;
      if ((entry.revents & POLLIN) == 0) {
        sleepFor(5);
        continue;
      }
      const size_t want = std::min(sizeof buffer, count - got.size());
      const ssize_t n = ::read(master_, buffer, want);
      if (n > 0)
        got.append(buffer, static_cast<size_t>(n));
      else
        sleepFor(5);
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string path_;
};
#endif

inline std::unique_ptr<PeerLine> openPeerLine() {
  if (const char* pair = std::getenv("TAVO_TEST_SERIAL_PAIR")) {
    const std::string text = pair;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return nullptr;
    auto peer = std::make_unique<NamedPeer>(text.substr(0, colon), text.substr(colon + 1));
    if (!peer->open()) return nullptr;
    return peer;
  }
#if defined(__linux__)
  auto peer = std::make_unique<PtyPeer>();
  if (peer->open()) return peer;
#endif
  return nullptr;
}

#define SERIAL_NEED_LINE(peer)                                                                \
  do {                                                                                        \
    if (!(peer)) GTEST_SKIP() << "no serial line here (set TAVO_TEST_SERIAL_PAIR=PORT:PEER)"; \
  } while (0)

inline bool underWine() {
#if defined(_WIN32)
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// Wine lets a second handle open a COM port that one already holds;
// Windows itself does not.
inline bool portsAreShared() { return underWine(); }

// Wine's COM ports here are pseudo-terminals, which forget that parity is
// on: GetCommState then reports no parity whatever was set.
inline bool portsForgetParity() { return underWine(); }

// termios knows a fixed list of speeds; a Windows driver may take any.
#if defined(__linux__)
constexpr bool kOnlyStandardSpeeds = true;
#else
constexpr bool kOnlyStandardSpeeds = false;
#endif

// ---------------------------------------------------------------------------
// Another process that holds a port, the way a second program would.

class PortHolder {
 public:
  virtual ~PortHolder() = default;
};

#if defined(__linux__)
class ChildPortHolder : public PortHolder {
 public:
  ~ChildPortHolder() override {
    if (release_ >= 0) ::close(release_);  // the child sees EOF and ends
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }

  // The child opens the port, locks it and reports; it holds it until the
  // pipe closes. Only async-signal-safe calls run in the child.
  bool start(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0) return false;
    if (pipe(release) != 0) return false;
    child_ = fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char held = (port >= 0 && flock(port, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1) _exit(1);
      char ignored;
      while (::read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    if (child_ < 0) return false;
    pollfd entry{ready[0], POLLIN, 0};
    char held = 'n';
    const bool answered = poll(&entry, 1, 5000) > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return answered && held == 'y';
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
};
#endif

// nullptr where no other process can be made to hold the port.
inline std::unique_ptr<PortHolder> holdPortInAnotherProcess(const PeerLine& peer) {
#if defined(__linux__)
  if (peer.devicePath().empty()) return nullptr;
  auto holder = std::make_unique<ChildPortHolder>();
  if (holder->start(peer.devicePath())) return holder;
#else
  (void)peer;
#endif
  return nullptr;
}

// ---------------------------------------------------------------------------
// Threads of this process; -1 where they cannot be counted.

inline int threadCount() {
#if defined(__linux__)
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
#else
  return -1;
#endif
}

// A thread that ended may linger in the count for a moment.
inline int threadCountSettledTo(int expected) {
  int count = threadCount();
  const auto start = Clock::now();
  while (count > expected && elapsedMs(start) < 2000) {
    sleepFor(5);
    count = threadCount();
  }
  return count;
}

// The ids of this process's threads; empty where they cannot be listed.
inline std::vector<long> threadIds() {
  std::vector<long> ids;
#if defined(__linux__)
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return ids;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ids.push_back(std::strtol(entry->d_name, nullptr, 10));
  }
  closedir(tasks);
  std::sort(ids.begin(), ids.end());
#endif
  return ids;
}

// How often a thread of this process has gone to sleep or been put aside
// so far: a thread that naps in a loop does so a thousand times a second,
// one that blocks on its work only when work comes. -1 where unknown.
inline long contextSwitches(long threadId) {
#if defined(__linux__)
  std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
  long total = -1;
  for (std::string line; std::getline(status, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
      total = (total < 0 ? 0 : total) + std::strtol(line.c_str() + colon + 1, nullptr, 10);
    }
  }
  return total;
#else
  (void)threadId;
  return -1;
#endif
}

// Processor time this process has used, in milliseconds; -1 where unknown.
inline int64_t processCpuMs() {
#if defined(_WIN32)
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) / 10000;  // 100 ns units
#elif defined(__linux__)
  timespec used{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return -1;
  return static_cast<int64_t>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
#else
  return -1;
#endif
}

// ---------------------------------------------------------------------------
// A log folder of its own and the lines written there.

// A fresh log folder for one test, read back with the shared log helpers.
class LogFolder {
 public:
  std::string path() const { return folder_.text(); }

  // The folder's one log file, whole.
  Bytes contents() const {
    const auto files = tavo::testing::filesIn(folder_.path());
    return files.empty() ? Bytes() : tavo::testing::fileBytes(files.front());
  }

  // Each line without its time stamp: "MSG Port open OK", "PC -> abc".
  std::vector<std::string> lines() const { return tavo::testing::onlyLogBodies(folder_.path()); }

 private:
  tavo::testing::TempFolder folder_{"serial-log"};
};

// Starts a transport's log in `folder`, as the device does before it opens
// a new transport with its log switch on.
inline void startLog(tavo::BaseComm& transport, const LogFolder& folder) {
  transport.log.folder = folder.path();
  transport.log.logStart();
}

// The line that says why a port was refused: "MSG Open ERROR portname:
// COM3 error 2: " and the system's text for the error. With `error` 0 any
// error number with its text will do (a driver's reason for refusing a
// setting is its own).
inline void expectRefusalLine(const std::string& line, const std::string& step,
                              const std::string& port, long error) {
  const std::string head = "MSG " + step + " ERROR portname: " + port + " error ";
  if (error != 0) {
    EXPECT_EQ(line, head + std::to_string(error) + ": " + tavo::systemErrorText(error));
    return;
  }
  ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
  const size_t colon = line.find(": ", head.size());
  ASSERT_NE(colon, std::string::npos) << line;
  const std::string number = line.substr(head.size(), colon - head.size());
  EXPECT_EQ(line.substr(colon + 2), tavo::systemErrorText(std::strtol(number.c_str(), nullptr, 10)))
      << line;
}

#if defined(_WIN32)
constexpr long kNoSuchPort = ERROR_FILE_NOT_FOUND;
constexpr long kPortInUse = ERROR_ACCESS_DENIED;
constexpr long kRefusedSetting = 0;  // the driver's own reason
#else
constexpr long kNoSuchPort = ENOENT;
constexpr long kPortInUse = EBUSY;
constexpr long kRefusedSetting = EINVAL;
#endif

// ---------------------------------------------------------------------------
// Settings and reading.

// What tavo_open_serial fills in, on the given port.
inline SerialSettings defaultSettings(const std::string& portName, int32_t threaded = 0) {
  SerialSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strncpy(settings.portName, portName.c_str(), sizeof settings.portName - 1);
  settings.baudRate = 9600;
  settings.byteSize = 8;
  settings.stopBits = 0;
  settings.parity = 0;
  settings.readTimeoutMs = 100;
  settings.writeTimeoutMs = 10000;
  settings.flowControl = 0;
  settings.threaded = threaded;
  settings.answerTimeoutMs = 5000;
  return settings;
}

inline int32_t writeBytes(tavo::BaseComm& transport, const Bytes& bytes) {
  return transport.write(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int32_t>(bytes.size()));
}

// Polls the transport as the answer reader does, one byte at a time with
// 10 ms between empty reads, until `count` bytes came or `timeoutMs` passed.
inline Bytes readBytes(tavo::BaseComm& transport, size_t count, int timeoutMs) {
  Bytes got;
  const auto start = Clock::now();
  while (got.size() < count && elapsedMs(start) < timeoutMs) {
    uint8_t byte = 0;
    if (transport.read(&byte, 1) == 1)
      got.push_back(static_cast<char>(byte));
    else
      sleepFor(10);
  }
  return got;
}

}  // namespace serialtest
