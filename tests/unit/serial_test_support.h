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
//
// What differs by system (the pseudo-terminal, reading a port's framing
// back, another process holding a port, counting threads, the error
// numbers) is in posix/serial_test_support_posix.cpp and
// win32/serial_test_support_win32.cpp; CMake builds the target's one, as it
// does with the library's own platform files.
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

// The framing the system holds for an open port, its handle as
// SerialPort::systemHandle gives it: termios on Linux, the device-control
// block on Windows. False when the system does not tell.
bool observePortFraming(std::intptr_t handle, ObservedFraming& framing);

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

// The far end the system itself gives: on Linux the master side of a fresh
// pseudo-terminal, whose slave the transport opens; null where there is none.
std::unique_ptr<PeerLine> openSystemPeerLine();

inline std::unique_ptr<PeerLine> openPeerLine() {
  if (const char* pair = std::getenv("TAVO_TEST_SERIAL_PAIR")) {
    const std::string text = pair;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return nullptr;
    auto peer = std::make_unique<NamedPeer>(text.substr(0, colon), text.substr(colon + 1));
    if (!peer->open()) return nullptr;
    return peer;
  }
  return openSystemPeerLine();
}

#define SERIAL_NEED_LINE(peer)                                                                \
  do {                                                                                        \
    if (!(peer)) GTEST_SKIP() << "no serial line here (set TAVO_TEST_SERIAL_PAIR=PORT:PEER)"; \
  } while (0)

// Whether this program runs under Wine.
bool underWine();

// Wine lets a second handle open a COM port that one already holds;
// Windows itself does not.
inline bool portsAreShared() { return underWine(); }

// Wine's COM ports here are pseudo-terminals, which forget that parity is
// on: GetCommState then reports no parity whatever was set.
inline bool portsForgetParity() { return underWine(); }

// termios knows a fixed list of speeds; a Windows driver may take any.
extern const bool kOnlyStandardSpeeds;

// ---------------------------------------------------------------------------
// Another process that holds a port, the way a second program would.

class PortHolder {
 public:
  virtual ~PortHolder() = default;
};

// nullptr where no other process can be made to hold the port.
std::unique_ptr<PortHolder> holdPortInAnotherProcess(const PeerLine& peer);

// ---------------------------------------------------------------------------
// Threads of this process; -1 where they cannot be counted.

int threadCount();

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
std::vector<long> threadIds();

// How often a thread of this process has gone to sleep or been put aside
// so far: a thread that naps in a loop does so a thousand times a second,
// one that blocks on its work only when work comes. -1 where unknown.
long contextSwitches(long threadId);

// Processor time this process has used, in milliseconds; -1 where unknown.
int64_t processCpuMs();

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
// The system's error numbers for a port that does not exist, one another
// program holds, and a setting the port refuses (0 where the driver gives
// a reason of its own).
extern const long kNoSuchPort;
extern const long kPortInUse;
extern const long kRefusedSetting;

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
