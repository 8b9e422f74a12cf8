// What the direct and the threaded serial transport share, run against a
// real serial line: bytes both ways, the log, purge, closing and opening
// again, and every way an open can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/serial_test_support.h"
#include "transport/rs232_comm.h"
#include "transport/thread_rs232_comm.h"

namespace {

using namespace serialtest;

// Each kind bundles what differs between the two transports: the class to build, the value for the
// threaded setting, the wording of the open lines and the end of the parameter line. The tests
// compare log lines exactly, so even the small "o" in "Port open OK" counts; the threaded
// transport writes it with a capital.
struct Direct {
  using Transport = tavo::RS232Comm;
  static constexpr int32_t threaded = 0;
  static constexpr const char* openOk = "MSG Port open OK";
  static constexpr const char* openError = "MSG Port open ERROR";
  // Empty, so the direct transport's parameter line stops right after the flow-control name.
  static std::string parameterTail() { return std::string(); }
};

struct Threaded {
  using Transport = tavo::ThreadRS232Comm;
  static constexpr int32_t threaded = 1;
  static constexpr const char* openOk = "MSG Port Open OK";
  static constexpr const char* openError = "MSG Port Open ERROR";
  static std::string parameterTail() { return " threaded:1"; }
};

// Holds the far end of the line for one test. Each test builds its transport as a local, so the
// transport is destroyed before peer_ and the line outlives every thread or handle using it.
template <typename Kind>
class SerialTransport : public ::testing::Test {
 protected:
  using Transport = typename Kind::Transport;

  // Runs before every test on a new fixture object, so no bytes carry over through peer_. The
  // pointer can come back null, which is why tests that use the line begin with SERIAL_NEED_LINE.
  void SetUp() override { peer_ = openPeerLine(); }

  // Dereferences peer_, so it may be called only after SERIAL_NEED_LINE; the missing-port test
  // builds its own settings instead.
  SerialSettings settings() const { return defaultSettings(peer_->portName(), Kind::threaded); }

  // Builds the exact text the log must hold. For port P at 9600 without flow control the threaded
  // kind gives "MSG Params: portname: P baudrate: 9600 flowcontrol:Brak threaded:1"; there is no
  // space after "flowcontrol:".
  static std::string parameterLine(const std::string& port, int baudRate, const char* flow) {
    return "MSG Params: portname: " + port + " baudrate: " + std::to_string(baudRate) +
           " flowcontrol:" + flow + Kind::parameterTail();
  }

  // One exchange each way, proving the line works.
  void expectExchange(Transport& transport) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
    // remaining steps still run.
    ASSERT_EQ(writeBytes(transport, "ping"), 4);
    EXPECT_EQ(peer_->receive(4, 3000), "ping");
    ASSERT_TRUE(peer_->send("pong"));
    EXPECT_EQ(readBytes(transport, 4, 3000), "pong");
  }

  std::unique_ptr<PeerLine> peer_;
};

using Kinds = ::testing::Types<Direct, Threaded>;

// GoogleTest puts the returned name into the suite name, so results read SerialTransport/Direct
// and SerialTransport/Threaded instead of bare type numbers.
struct KindNames {
  template <typename Kind>
  static std::string GetName(int) {
    return Kind::threaded ? "Threaded" : "Direct";
  }
};

// Every TYPED_TEST below is compiled and run once per kind, with TypeParam as the kind. The
// fixture is then a dependent base class, so its members must be reached through this-> or
// TestFixture::.
TYPED_TEST_SUITE(SerialTransport, Kinds, KindNames);

// No byte is translated, swallowed or taken for flow control: carriage
// returns, line feeds, Xon, Xoff, zero and 0xFF all pass as they are.
TYPED_TEST(SerialTransport, EveryByteValuePassesBothWays) {
  SERIAL_NEED_LINE(this->peer_);
  typename TestFixture::Transport transport;
  ASSERT_EQ(transport.open(this->settings()), 1);
  const Bytes all = patternBytes(256 * 2);

  EXPECT_EQ(writeBytes(transport, all), static_cast<int32_t>(all.size()));
  EXPECT_EQ(this->peer_->receive(all.size(), 5000), all);

  ASSERT_TRUE(this->peer_->send(all));
  EXPECT_EQ(readBytes(transport, all.size(), 10000), all);
  EXPECT_EQ(transport.close(), 1);
}

// More than the threaded writer's 10,240-byte batch, and more than a
// pseudo-terminal buffers: everything arrives, in order.
TYPED_TEST(SerialTransport, LongWriteArrivesWhole) {
  SERIAL_NEED_LINE(this->peer_);
  typename TestFixture::Transport transport;
  ASSERT_EQ(transport.open(this->settings()), 1);
  // 3 * 10,240 + 123 = 30,843 bytes: the odd 123 make sure the block is no whole number of
  // batches, so a lost remainder would show.
  const Bytes block = patternBytes(3 * tavo::ThreadRS232Comm::kBatchCapacity + 123);

  Bytes received;
  // The far end has to read while the write is under way, because the line cannot hold the whole
  // block. received belongs to this thread until join, and is looked at only afterwards.
  std::thread printer([&] { received = this->peer_->receive(block.size(), 30000); });
  EXPECT_EQ(writeBytes(transport, block), static_cast<int32_t>(block.size()));
  printer.join();
  EXPECT_EQ(received.size(), block.size());
  EXPECT_TRUE(received == block);
}

// One flow-control code and the word the log shows for it, which also labels the failure trace.
// Codes 1 and 3 share the word "Hardware".
struct FlowLogCase {
  int32_t flowControl;
  const char* name;
};

// The log as an installer reads it, line by line, for each flow-control mode.
TYPED_TEST(SerialTransport, LogShowsOpenParametersDataAndClose) {
  SERIAL_NEED_LINE(this->peer_);
  for (const FlowLogCase flow : {FlowLogCase{0, "Brak"}, FlowLogCase{1, "Hardware"},
                                 FlowLogCase{2, "Xon/Xoff"}, FlowLogCase{3, "Hardware"}}) {
    SCOPED_TRACE(flow.name);
    // A new folder and transport for each mode, so every round's log starts again from the version
    // line and can be compared whole.
    LogFolder folder;
    {
      typename TestFixture::Transport transport;
      startLog(transport, folder);
      SerialSettings settings = this->settings();
      settings.flowControl = flow.flowControl;
      ASSERT_EQ(transport.open(settings), 1);
      // Six bytes: ESC, P, #, v, ESC and a backslash. The log must spell each ESC as <ESC> and
      // leave the printable bytes as they are.
      EXPECT_EQ(writeBytes(transport, "\x1bP#v\x1b\\"), 6);
      EXPECT_EQ(this->peer_->receive(6, 3000).size(), 6u);
      ASSERT_TRUE(this->peer_->send("OK"));
      EXPECT_EQ(readBytes(transport, 2, 3000), "OK");
      EXPECT_EQ(transport.close(), 1);
      // Closing with the log on also ends the log: its state goes back to notStarted and the file
      // is let go, unlike the log-off case in the next test.
      EXPECT_EQ(transport.log.state, tavo::CommLog::notStarted);
      EXPECT_FALSE(transport.log.hasFile());
    }
    // The six bytes of one write share a single "PC ->" line, while received bytes get a "PC <-"
    // line each, so "OK" takes two. The version line comes first because startLog runs before the
    // open.
    const std::vector<std::string> expected = {
        "MSG TAVOLK DLL 1.400",
        "MSG Open port",
        TypeParam::openOk,
        TestFixture::parameterLine(this->peer_->portName(), 9600, flow.name),
        "PC -> <ESC>P#v<ESC>\\",
        "PC <- O",
        "PC <- K",
        "MSG Close port",
    };
    EXPECT_EQ(folder.lines(), expected);
    // Every line carries the millisecond time stamp.
    const std::regex stamped(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\](MSG |PC -> |PC <- ).*)");
    // The list above carries no time stamps, so the stamps have to be checked on the raw file
    // contents.
    std::istringstream text(folder.contents());
    for (std::string line; std::getline(text, line);) {
      // getline strips only the line feed. A carriage return left at the end would fail the match,
      // since "." in this regex grammar does not match one.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    }
  }
}

TYPED_TEST(SerialTransport, WithTheLogOffNothingIsWritten) {
  SERIAL_NEED_LINE(this->peer_);
  LogFolder folder;
  typename TestFixture::Transport transport;
  startLog(transport, folder);
  // Switched off only after startLog, so the version line is already in the file and must stay the
  // only one, despite a full open, exchange and close.
  transport.log.state = tavo::CommLog::off;
  ASSERT_EQ(transport.open(this->settings()), 1);
  this->expectExchange(transport);
  EXPECT_EQ(transport.close(), 1);
  // Closing a transport whose log is off leaves the file open and unended.
  EXPECT_TRUE(transport.log.hasFile());
  EXPECT_EQ(folder.lines(), std::vector<std::string>{"MSG TAVOLK DLL 1.400"});
}

TYPED_TEST(SerialTransport, PurgeDiscardsInputWaitingToBeRead) {
  SERIAL_NEED_LINE(this->peer_);
  typename TestFixture::Transport transport;
  ASSERT_EQ(transport.open(this->settings()), 1);
  ASSERT_TRUE(this->peer_->send("trailing bytes of the last answer"));
  sleepFor(300);  // the bytes reach the port, and the reader thread's queue

  // On an open port purge answers nonzero; on a closed one it answers 0, as the tests below check.
  EXPECT_NE(transport.purge(), 0);
  EXPECT_EQ(readBytes(transport, 1, 300), "");

  ASSERT_TRUE(this->peer_->send("fresh"));
  EXPECT_EQ(readBytes(transport, 5, 3000), "fresh");
}

TYPED_TEST(SerialTransport, PurgeLeavesOutputAlone) {
  SERIAL_NEED_LINE(this->peer_);
  typename TestFixture::Transport transport;
  ASSERT_EQ(transport.open(this->settings()), 1);
  EXPECT_EQ(writeBytes(transport, "request"), 7);
  // In the threaded transport the request may still sit in the writer's queue or already be in the
  // port when the purge comes; it must survive in both places.
  EXPECT_NE(transport.purge(), 0);
  EXPECT_EQ(this->peer_->receive(7, 3000), "request");
}

// Needs no line, since the transport is never opened. Every call must answer 0 and return without
// a port behind it.
TYPED_TEST(SerialTransport, ClosedTransportDoesNothing) {
  typename TestFixture::Transport transport;
  uint8_t buffer[4] = {};
  EXPECT_EQ(transport.read(buffer, 4), 0);
  EXPECT_EQ(transport.write(buffer, 4), 0);
  EXPECT_EQ(transport.purge(), 0);
  EXPECT_EQ(transport.close(), 0);
  EXPECT_EQ(transport.reservedOp(), 0);
}

TYPED_TEST(SerialTransport, CloseThenOpenAgainWorks) {
  SERIAL_NEED_LINE(this->peer_);
  typename TestFixture::Transport transport;
  ASSERT_EQ(transport.open(this->settings()), 1);
  this->expectExchange(transport);
  EXPECT_EQ(transport.close(), 1);
  // The second close finds nothing open and reports 0, so 1 means that this very call closed the
  // port.
  EXPECT_EQ(transport.close(), 0);
  uint8_t byte = 0;
  EXPECT_EQ(transport.write(&byte, 1), 0);
  EXPECT_EQ(transport.read(&byte, 1), 0);

  ASSERT_EQ(transport.open(this->settings()), 1);
  this->expectExchange(transport);
  EXPECT_EQ(transport.close(), 1);
}

TYPED_TEST(SerialTransport, DestroyingAnOpenTransportReleasesThePort) {
  SERIAL_NEED_LINE(this->peer_);
  {
    // No close here: the end of the block must release the port by itself. Whether "bye" reaches
    // the far end is not checked.
    typename TestFixture::Transport transport;
    ASSERT_EQ(transport.open(this->settings()), 1);
    EXPECT_EQ(writeBytes(transport, "bye"), 3);
  }
  typename TestFixture::Transport next;
  EXPECT_EQ(next.open(this->settings()), 1);
  EXPECT_EQ(next.close(), 1);
}

// Runs without a serial line. The calls after the failed open must all answer 0 and add nothing to
// the log, which the count of exactly four lines proves.
TYPED_TEST(SerialTransport, MissingPortFailsWithTheErrorLine) {
  LogFolder folder;
  {
    typename TestFixture::Transport transport;
    startLog(transport, folder);
    const auto start = Clock::now();
    EXPECT_EQ(transport.open(defaultSettings("NOPORT7", TypeParam::threaded)), 0);
    EXPECT_LT(elapsedMs(start), 5000);
    uint8_t byte = 0;
    EXPECT_EQ(transport.read(&byte, 1), 0);
    EXPECT_EQ(transport.write(&byte, 1), 0);
    EXPECT_EQ(transport.purge(), 0);
    EXPECT_EQ(transport.close(), 0);
  }
  const std::vector<std::string> lines = folder.lines();
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> expected = {"MSG TAVOLK DLL 1.400", "MSG Open port",
                                             TypeParam::openError};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
  expectRefusalLine(lines[3], "Open", "NOPORT7", kNoSuchPort);
}

// A port has one user: a second handle on it, in this process or another,
// is refused the way Windows refuses a port in use.
TYPED_TEST(SerialTransport, PortHeldByAnotherTransportFails) {
  SERIAL_NEED_LINE(this->peer_);
  if (portsAreShared()) GTEST_SKIP() << "this system shares serial ports between handles";
  // The holder is a direct transport for both kinds, so the threaded run also shows that the two
  // classes shut each other out.
  tavo::RS232Comm holder;
  ASSERT_EQ(holder.open(this->settings()), 1);

  LogFolder folder;
  {
    typename TestFixture::Transport second;
    startLog(second, folder);
    EXPECT_EQ(second.open(this->settings()), 0);
    EXPECT_EQ(second.write(reinterpret_cast<const uint8_t*>("x"), 1), 0);
  }
  const std::vector<std::string> lines = folder.lines();
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> expected = {"MSG TAVOLK DLL 1.400", "MSG Open port",
                                             TypeParam::openError};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
  expectRefusalLine(lines[3], "Open", this->peer_->portName(), kPortInUse);
  // The holder is untouched by the failed attempt.
  ASSERT_EQ(writeBytes(holder, "still mine"), 10);
  EXPECT_EQ(this->peer_->receive(10, 3000), "still mine");
}

// The second open must answer 0 without disturbing the first connection; the exchange afterwards
// proves that the port, and the threads of the threaded kind, still work.
TYPED_TEST(SerialTransport, OpenOnAnOpenTransportFailsAndKeepsThePort) {
  SERIAL_NEED_LINE(this->peer_);
  typename TestFixture::Transport transport;
  ASSERT_EQ(transport.open(this->settings()), 1);
  EXPECT_EQ(transport.open(this->settings()), 0);
  this->expectExchange(transport);
}

TYPED_TEST(SerialTransport, PortHeldByAnotherProcessFails) {
  SERIAL_NEED_LINE(this->peer_);
  std::unique_ptr<PortHolder> holder = holdPortInAnotherProcess(*this->peer_);
  if (!holder) GTEST_SKIP() << "no other process can hold a port here";
  typename TestFixture::Transport transport;
  EXPECT_EQ(transport.open(this->settings()), 0);
  // Ends the other process's hold. The same transport object then opens, so a refused open must
  // leave it fit for another try.
  holder.reset();
  EXPECT_EQ(transport.open(this->settings()), 1);
  this->expectExchange(transport);
}

// One framing to try, used for refused and accepted settings alike. As the labels of the accepted
// table show, parity runs 0 none, 1 odd, 2 even, 3 mark, 4 space, and stopBits is 0 for one and 2
// for two.
struct SetUpCase {
  const char* what;
  int32_t baudRate;
  int32_t byteSize;
  int32_t parity;
  int32_t stopBits;
  bool refusedEverywhere = true;  // else only where the port knows standard speeds only
};

// Settings the port refuses: the open fails after "Port open OK" without a
// parameter line but with the reason, and the port is free again at once.
TYPED_TEST(SerialTransport, RefusedSettingsFailTheOpenAndReleaseThePort) {
  SERIAL_NEED_LINE(this->peer_);
  for (const SetUpCase bad :
       {SetUpCase{"no standard baud rate", 12345, 8, 0, 0, false},
        SetUpCase{"no baud rate", 0, 8, 0, 0}, SetUpCase{"negative baud rate", -9600, 8, 0, 0},
        SetUpCase{"nine data bits", 9600, 9, 0, 0}, SetUpCase{"unknown parity", 9600, 8, 7, 0},
        SetUpCase{"unknown stop bits", 9600, 8, 0, 5}}) {
    SCOPED_TRACE(bad.what);
    // 12345 is refused only where the port is limited to standard speeds; elsewhere the open may
    // succeed, so the case is left out.
    if (!bad.refusedEverywhere && !kOnlyStandardSpeeds) continue;
    const int threadsBefore = threadCount();
    LogFolder folder;
    {
      typename TestFixture::Transport transport;
      startLog(transport, folder);
      SerialSettings settings = this->settings();
      settings.baudRate = bad.baudRate;
      settings.byteSize = bad.byteSize;
      settings.parity = bad.parity;
      settings.stopBits = bad.stopBits;
      EXPECT_EQ(transport.open(settings), 0);
      EXPECT_EQ(threadCount(), threadsBefore);  // no reader or writer started
      uint8_t byte = 0;
      EXPECT_EQ(transport.write(&byte, 1), 0);
      EXPECT_EQ(transport.read(&byte, 1), 0);
      // 0, because the failed open has already given the port up; this also keeps a "Close port"
      // line out of the four counted below.
      EXPECT_EQ(transport.close(), 0);
    }
    const std::vector<std::string> lines = folder.lines();
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::string> expected = {"MSG TAVOLK DLL 1.400", "MSG Open port",
                                               TypeParam::openOk};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    expectRefusalLine(lines[3], "Setup", this->peer_->portName(), kRefusedSetting);

    typename TestFixture::Transport next;
    EXPECT_EQ(next.open(this->settings()), 1);
  }
}

// Labels give speed, data bits, parity and stop bits: "9600 8O2" is 9600, 8, parity code 1,
// stop-bit code 2. The last member keeps its default and is not read for these cases.
const SetUpCase kAcceptedFramings[] = {
    {"115200 8N1", 115200, 8, 0, 0},   {"19200 7E1", 19200, 7, 2, 0},
    {"9600 8O2", 9600, 8, 1, 2},       {"9600 8E2", 9600, 8, 2, 2},
    {"57600 8O1", 57600, 8, 1, 0},     {"4800 8 mark 1", 4800, 8, 3, 0},
    {"2400 8 space 1", 2400, 8, 4, 0}, {"38400 8 space 2", 38400, 8, 4, 2},
};

// Works on its own copy of the settings, replacing the four framing values and keeping the port
// name, flow control and the rest.
SerialSettings withFraming(SerialSettings settings, const SetUpCase& framing) {
  settings.baudRate = framing.baudRate;
  settings.byteSize = framing.byteSize;
  settings.parity = framing.parity;
  settings.stopBits = framing.stopBits;
  return settings;
}

// Framing the port accepts, each a real set-up of the line: where the far
// end can see the line's settings (a pseudo-terminal's master), they are
// read back from the system, so a parity or stop-bit code that reaches the
// port wrongly shows.
TYPED_TEST(SerialTransport, AcceptedFramingsOpen) {
  SERIAL_NEED_LINE(this->peer_);
  for (const SetUpCase& good : kAcceptedFramings) {
    SCOPED_TRACE(good.what);
    typename TestFixture::Transport transport;
    EXPECT_EQ(transport.open(withFraming(this->settings(), good)), 1);
    ObservedFraming seen;
    if (this->peer_->observeFraming(seen)) {
      EXPECT_EQ(seen, expectedFraming(good.baudRate, good.parity, good.stopBits));
    }
    EXPECT_EQ(transport.close(), 1);
  }
}

// The port's own framing as the system holds it (the device-control block
// on Windows, termios on Linux) is read back after the set-up both
// transports run (its parity only where the port keeps it).
TEST(SerialPortFraming, TheSystemHoldsWhatWasAskedFor) {
  const std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  for (const SetUpCase& good : kAcceptedFramings) {
    SCOPED_TRACE(good.what);
    tavo::serial::SerialPort port;
    ASSERT_TRUE(port.open(peer->portName()));
    ASSERT_TRUE(tavo::serial::setUpPort(port, withFraming(defaultSettings(peer->portName()), good),
                                        "", [](const std::string&) {}));
    ObservedFraming seen;
    ASSERT_TRUE(observePortFraming(port.systemHandle(), seen));
    const ObservedFraming wanted = expectedFraming(good.baudRate, good.parity, good.stopBits);
    EXPECT_EQ(seen.twoStopBits, wanted.twoStopBits);
    EXPECT_EQ(seen.baudRate, wanted.baudRate);
    if (!portsForgetParity()) {
      EXPECT_EQ(seen.oddParity, wanted.oddParity);
      EXPECT_EQ(seen.stickParity, wanted.stickParity);
    }
    port.close();
  }
}

}  // namespace
