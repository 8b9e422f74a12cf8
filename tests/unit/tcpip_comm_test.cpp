// The TCP/IP transport against a stand-in printer on 127.0.0.1: what the
// log shows of opening and closing, reads that never wait long, waits that
// end with the input or the connection, the purge, and connection
// attempts that fail or hang.
#include "transport/tcpip_comm.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <winsock2.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/dotted_quad.h"
#include "platform/system_error.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"
#include "tests/support/log_files.h"
#include "tests/support/loopback_peer.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::answerFrame;
using testing::LoopbackPeer;
using testing::TempFolder;
using Clock = std::chrono::steady_clock;

// First line of each log. It is compared literally, so a changed banner text has to be changed
// here as well.
const std::string kBanner = "MSG TAVOLK DLL 1.400";

#if defined(_WIN32)
// The connect error line contains the system's own error number, and those numbers differ between
// Winsock and errno.
constexpr long kRefused = WSAECONNREFUSED;
constexpr long kTimedOut = WSAETIMEDOUT;
#else
constexpr long kRefused = ECONNREFUSED;
constexpr long kTimedOut = ETIMEDOUT;
#endif

// Uses the steady clock, so a change of the system time cannot disturb the limits checked below.
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The port is a full int32_t, so that a test can pass a value beyond 16 bits.
TcpSettings settingsFor(const std::string& host, int32_t port, int32_t answerTimeoutMs = 1000) {
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  // Copies at most one byte less than the field holds. The memset before it leaves the last byte
  // zero, so even a host that is cut short stays terminated.
  std::strncpy(settings.host, host.c_str(), sizeof settings.host - 1);
  settings.port = port;
  settings.answerTimeoutMs = answerTimeoutMs;
  return settings;
}

// The count must not be negative: the cast would turn -1 into a huge length. Callers check the
// result of a read first.
std::string bytesOf(const uint8_t* data, int32_t count) {
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
}

// Reads until `count` bytes came or a generous limit passed.
std::string readAtLeast(TCPIPComm& comm, size_t count) {
  std::string got;
  const Clock::time_point start = Clock::now();
  // A read does not wait, so the loop keeps polling. It may return more than `count` bytes,
  // because each read takes up to 64, and fewer once 3 seconds have passed, which the caller's
  // comparison then shows.
  while (got.size() < count && msSince(start) < 3000) {
    uint8_t buffer[64];
    const int32_t n = comm.read(buffer, sizeof buffer);
    if (n > 0) got += bytesOf(buffer, n);
  }
  return got;
}

// A transport with its log on in a fresh folder, as an open function
// prepares it when the device's log switch is on.
class TcpTransport : public ::testing::Test {
 protected:
  TcpTransport() : folder_("tcp") {
    comm_ = std::make_unique<TCPIPComm>();
    // The log is started before any open(), so that the lines written while opening are in it.
    comm_->log.folder = folder_.text();
    comm_->log.logStart();
  }
  TCPIPComm& comm() { return *comm_; }
  // After this comm() must not be called again; lines() still works because the folder is a
  // separate member.
  void destroy() { comm_.reset(); }
  std::vector<std::string> lines() const { return testing::onlyLogBodies(folder_.path()); }
  std::string paramsLine(uint16_t port) const {
    return "MSG Params: hostname:127.0.0.1 port: " + std::to_string(port);
  }

 private:
  // Declared before the transport and so destroyed after it: the transport lets go of its log file
  // before the folder goes.
  TempFolder folder_;
  std::unique_ptr<TCPIPComm> comm_;
};

// The refusal line names the address and port and gives the system's own
// reason, so an installer sees at once whether the printer is off or the
// address is wrong.
std::string connectErrorLine(const std::string& host, uint16_t port, long error) {
  return "MSG Connect ERROR hostname:" + host + " port: " + std::to_string(port) + " error " +
         std::to_string(error) + ": " + systemErrorText(error);
}

TEST_F(TcpTransport, NothingListeningMeansNoParametersLineButTheReason) {
  const uint16_t port = testing::unusedLoopbackPort();
  ASSERT_NE(port, 0);
  // The "Open OK" line comes before the connection attempt and speaks only of the socket, so it
  // appears in the log even though open() returns 0.
  EXPECT_EQ(comm().open(settingsFor("127.0.0.1", port)), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "MSG Open port", "MSG TCP Port Open OK",
                                               connectErrorLine("127.0.0.1", port, kRefused)}));
  // The socket stays until the transport is closed.
  EXPECT_TRUE(comm().isOpen());
  // The failed connection left a socket behind, so there is something to close and the result is
  // 1.
  EXPECT_EQ(comm().close(), 1);
  EXPECT_EQ(lines().back(), "MSG Close port");
}

TEST_F(TcpTransport, AConnectionLogsItsParameters) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.listening());
  EXPECT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  EXPECT_TRUE(peer.waitForConnections(1, 3000));
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "MSG Open port", "MSG TCP Port Open OK",
                                               paramsLine(peer.port())}));
}

TEST_F(TcpTransport, OnlyTheLow16BitsOfThePortAreUsed) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.listening());
  // With port 5000, which is 0x1388, the setting would be 0x71388; its low 16 bits are 0x1388
  // again, so the connection reaches the peer.
  EXPECT_EQ(comm().open(settingsFor("127.0.0.1", 0x70000 + peer.port())), 1);
  EXPECT_TRUE(peer.waitForConnections(1, 3000));
}

struct HostCase {
  const char* name;
  const char* host;
};

class NotADottedAddress : public TcpTransport, public ::testing::WithParamInterface<HostCase> {};

TEST_P(NotADottedAddress, IsNotLookedUpAndFailsSayingSo) {
  // A peer listens where a name lookup would lead, so only a refusal to
  // look names up makes the connection fail.
  LoopbackPeer peer;
  ASSERT_TRUE(peer.listening());
  EXPECT_EQ(comm().open(settingsFor(GetParam().host, peer.port())), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         kBanner, "MSG Open port", "MSG TCP Port Open OK",
                         "MSG Connect ERROR hostname:" + std::string(GetParam().host) + " port: " +
                             std::to_string(peer.port()) + ": not a dotted IPv4 address"}));
  // A connection that must not happen can only be ruled out by waiting a while for it.
  EXPECT_FALSE(peer.waitForConnections(1, 100));
}

// The forms one system's own parser takes and the other's refuses are
// refused on both.
INSTANTIATE_TEST_SUITE_P(
    Hosts, NotADottedAddress,
    ::testing::Values(HostCase{"HostName", "localhost"}, HostCase{"Empty", ""},
                      HostCase{"FiveParts", "127.0.0.1.5"}, HostCase{"PartTooBig", "127.0.0.256"},
                      HostCase{"TwoParts", "127.1"}, HostCase{"TrailingBlank", "127.0.0.1 "},
                      HostCase{"LeadingZero", "127.0.0.01"}, HostCase{"Hexadecimal", "0x7f.0.0.1"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// One parser for both systems: four numbers 0 to 255, no leading zeros,
// nothing around them.
TEST(DottedQuad, TakesOnlyTheStrictForm) {
  const struct {
    const char* text;
    bool address;
    uint8_t octets[4];
  } cases[] = {
      {"127.0.0.1", true, {127, 0, 0, 1}},
      {"192.168.1.50", true, {192, 168, 1, 50}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"255.255.255.255", true, {255, 255, 255, 255}},
      {"10.200.3.99", true, {10, 200, 3, 99}},
      {"127.1", false, {}},
      {"127.0.1", false, {}},
      {"2130706433", false, {}},
      {"127.0.0.1 ", false, {}},
      {" 127.0.0.1", false, {}},
      {"127. 0.0.1", false, {}},
      {"127.0.0.1.", false, {}},
      {".127.0.0.1", false, {}},
      {"127..0.1", false, {}},
      {"127.0.0.256", false, {}},
      {"127.0.0.1000", false, {}},
      {"127.0.0.0001", false, {}},
      {"010.0.0.1", false, {}},
      {"127.00.0.1", false, {}},
      {"0x7f.0.0.1", false, {}},
      {"+1.2.3.4", false, {}},
      {"-1.2.3.4", false, {}},
      {"1.2.3.4\n", false, {}},
      {"", false, {}},
      {"localhost", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    uint8_t octets[4] = {9, 9, 9, 9};
    EXPECT_EQ(net::parseDottedQuad(c.text, octets), c.address);
    if (c.address) {
      EXPECT_EQ(std::memcmp(octets, c.octets, 4), 0);
    } else {
      const uint8_t untouched[4] = {9, 9, 9, 9};
      EXPECT_EQ(std::memcmp(octets, untouched, 4), 0);
    }
  }
  uint8_t octets[4];
  EXPECT_FALSE(net::parseDottedQuad(nullptr, octets));
}

TEST_F(TcpTransport, AReadOnASilentLineReturnsAtOnce) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  uint8_t byte = 0;
  const Clock::time_point start = Clock::now();
  // -1 means that nothing has come yet; 0 is kept for a connection closed by the peer.
  EXPECT_EQ(comm().read(&byte, 1), -1);
  // The bound equals the default answer time-out, so a read that waited for an answer would fail
  // here.
  EXPECT_LT(msSince(start), 1000);
}

TEST_F(TcpTransport, WritesAndReadsAreLoggedAsData) {
  LoopbackPeer peer;
  // Set up before the request is written, so the peer has its answer ready when the frame arrives.
  peer.answerNextRequest("\x1bP#R\x1b\\");
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  const std::string frame = "\x1bP#v\x1b\\";
  EXPECT_EQ(comm().write(reinterpret_cast<const uint8_t*>(frame.data()), 6), 6);
  ASSERT_TRUE(peer.waitForReceived(6, 3000));
  EXPECT_EQ(peer.received(), frame);
  const std::string answer = readAtLeast(comm(), 6);
  EXPECT_EQ(answer, "\x1bP#R\x1b\\");
  std::vector<std::string> logged = lines();
  // Four lines from opening (indexes 0 to 3), one for the sent frame and at least one for the
  // answer.
  ASSERT_GE(logged.size(), 6u);
  EXPECT_EQ(logged[4], "PC -> <ESC>P#v<ESC>\\");
  // The answer may come in one receive or in several.
  std::string receivedData;
  // Everything after the sent frame must be received data. The pieces are joined without their
  // six-character prefix, so the result does not depend on how the answer was split.
  for (size_t i = 5; i < logged.size(); ++i) {
    ASSERT_EQ(logged[i].compare(0, 6, "PC <- "), 0) << logged[i];
    receivedData += logged[i].substr(6);
  }
  EXPECT_EQ(receivedData, "<ESC>P#R<ESC>\\");
}

TEST_F(TcpTransport, AClosedConnectionReadsAsZero) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 3000));
  peer.dropClient();
  ASSERT_TRUE(peer.waitForClientGone(3000));
  int32_t result = -1;
  const Clock::time_point start = Clock::now();
  // The close may reach this side a little later, so reads that still return -1 are repeated until
  // one returns 0.
  while (result != 0 && msSince(start) < 3000) {
    uint8_t byte = 0;
    result = comm().read(&byte, 1);
  }
  EXPECT_EQ(result, 0);
}

TEST_F(TcpTransport, AFailedWriteIsLogged) {
  // Never opened: there is no socket to send on.
  const uint8_t byte = 0x10;
  EXPECT_EQ(comm().write(&byte, 1), 0);
  const std::vector<std::string> logged = lines();
  // The banner from starting the log, then the error.
  ASSERT_EQ(logged.size(), 2u);
  const std::string prefix = "MSG tcp write error ";
  ASSERT_EQ(logged[1].compare(0, prefix.size(), prefix), 0) << logged[1];
  // The number and its text depend on the system, so only the presence of a digit after the prefix
  // is checked.
  EXPECT_NE(logged[1].find_first_of("0123456789", prefix.size()), std::string::npos) << logged[1];
}

TEST_F(TcpTransport, ClosingWritesClosePortLastAndEndsTheLog) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  EXPECT_EQ(comm().close(), 1);
  // Closing puts the log back to its initial state and releases the file, with "MSG Close port" as
  // the last line.
  EXPECT_EQ(comm().log.state, CommLog::notStarted);
  EXPECT_FALSE(comm().log.hasFile());
  EXPECT_EQ(lines(), (std::vector<std::string>{kBanner, "MSG Open port", "MSG TCP Port Open OK",
                                               paramsLine(peer.port()), "MSG Close port"}));
  EXPECT_TRUE(peer.waitForClientGone(3000));
  // A second close finds no socket and reports 0.
  EXPECT_EQ(comm().close(), 0);
}

TEST_F(TcpTransport, ClosingWithTheLogOffLeavesTheFile) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  // Only the log is switched off. The socket is still closed, but no closing line is written and
  // the log keeps its file.
  comm().log.state = CommLog::off;
  EXPECT_EQ(comm().close(), 1);
  EXPECT_TRUE(comm().log.hasFile());
  EXPECT_EQ(lines().back(), paramsLine(peer.port()));
}

TEST_F(TcpTransport, DestroyingAnOpenTransportClosesIt) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  destroy();
  EXPECT_EQ(lines().back(), "MSG Close port");
  EXPECT_TRUE(peer.waitForClientGone(3000));
}

// What came and was not read goes, both what the transport already holds
// and what still waits in the socket; later bytes are read as usual.
TEST_F(TcpTransport, PurgeDiscardsWhatCameAndWasNotRead) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 3000));
  peer.sendNow("late");
  ASSERT_EQ(comm().waitForInput(Deadline(3000)), InputWait::ready);
  EXPECT_EQ(comm().heldInputSize(), 4u);
  peer.sendNow("later");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(comm().purge(), 1);
  uint8_t byte = 0;
  EXPECT_EQ(comm().read(&byte, 1), -1);
  peer.sendNow("fresh");
  EXPECT_EQ(readAtLeast(comm(), 5), "fresh");
  EXPECT_EQ(comm().reservedOp(), 0);
}

TEST_F(TcpTransport, AWaitOnASilentLineEndsWithItsTime) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(comm().waitForInput(Deadline(100)), InputWait::timedOut);
  const long long waited = msSince(start);
  EXPECT_GE(waited, 100 - 25);
  EXPECT_LT(waited, 3000);
}

// The peer's close is news at once, for every wait and read after it.
TEST_F(TcpTransport, AWaitAfterThePeerClosedEndsAtOnce) {
  LoopbackPeer peer;
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", peer.port())), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 3000));
  peer.dropClient();
  ASSERT_TRUE(peer.waitForClientGone(3000));
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(comm().waitForInput(Deadline(5000)), InputWait::closed);
  EXPECT_EQ(comm().waitForInput(Deadline(5000)), InputWait::closed);
  uint8_t byte = 0;
  EXPECT_EQ(comm().read(&byte, 1), 0);
  EXPECT_LT(msSince(start), 2500);
}

TEST_F(TcpTransport, ATransportThatNeverConnectedHasNothingToWaitFor) {
  const uint16_t port = testing::unusedLoopbackPort();
  ASSERT_EQ(comm().open(settingsFor("127.0.0.1", port)), 0);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(comm().waitForInput(Deadline(5000)), InputWait::closed);
  uint8_t byte = 0;
  EXPECT_EQ(comm().read(&byte, 1), -1);
  EXPECT_LT(msSince(start), 2500);
  ASSERT_EQ(comm().close(), 1);
  EXPECT_EQ(comm().waitForInput(Deadline(5000)), InputWait::closed);
}

// Far more than any system buffers for one connection on loopback.
constexpr size_t kMoreThanTheBuffersHold = 64u << 20;

TEST(TcpSend, GivesUpOnAPrinterThatStopsTakingBytes) {
  testing::DeafListener printer;
  ASSERT_NE(printer.port(), 0);
  TCPIPComm comm;
  TempFolder folder("tcp-deaf");
  comm.log.folder = folder.text();
  comm.log.logStart();
  ASSERT_EQ(comm.open(settingsFor("127.0.0.1", printer.port(), 300)), 1);
  const std::vector<uint8_t> request(kMoreThanTheBuffersHold, 'x');
  const Clock::time_point start = Clock::now();
  const int32_t sent = comm.write(request.data(), static_cast<int32_t>(request.size()));
  const long long elapsed = msSince(start);
  EXPECT_LT(sent, static_cast<int32_t>(request.size()));
  EXPECT_GE(elapsed, 300 - 50);
  EXPECT_LT(elapsed, 20000);
  comm.log.closeFile();
  const std::string prefix = "MSG tcp write error ";
  const std::string last = testing::onlyLogBodies(folder.path()).back();
  EXPECT_EQ(last.compare(0, prefix.size(), prefix), 0) << last;
}

TEST(TcpConnect, GivesUpOnAPeerThatNeverAnswers) {
  testing::FullBacklogListener listener;
  // The test needs a peer that leaves the attempt hanging. Where the system completes the
  // connection anyway, there is no time-out to observe, so the test is skipped.
  if (!listener.hangsConnections()) {
    GTEST_SKIP() << "the system completed a connection to a full accept queue";
  }
  TCPIPComm comm;
  TempFolder folder("tcp-hang");
  comm.log.folder = folder.text();
  comm.log.logStart();
  const Clock::time_point start = Clock::now();
  // The 300 ms answer time-out also limits the connection attempt.
  EXPECT_EQ(comm.open(settingsFor("127.0.0.1", listener.port(), 300)), 0);
  const long long elapsed = msSince(start);
  EXPECT_GE(elapsed, 300 - 50);
  EXPECT_LT(elapsed, 10000);
  // Closes only the log file. comm.close() would add "MSG Close port", and the connect error would
  // no longer be the last line. The folder is also destroyed before the transport here, so the
  // file has to be released by then.
  comm.log.closeFile();
  EXPECT_EQ(testing::onlyLogBodies(folder.path()).back(),
            connectErrorLine("127.0.0.1", listener.port(), kTimedOut));
}

}  // namespace
}  // namespace tavo
