// tavo-sim as a separate process over real loopback TCP and a
// pseudo-terminal.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include "sim_process.h"

namespace sim_test {
namespace {

// The full answer to "#v", frame marks included. Exact comparison with it therefore also catches
// stray bytes before or after the answer.
const std::string kVersionAnswer = "\x1bP1#RTAVO SIM;1.0.0\x1b\\";
constexpr int kAnswerWaitMs = 5000;

// Sums the seven totals amounts of a "#X" answer (fields 18 to 24).
long long totalsOf(const std::string& answer) {
  // Returns -1 for an answer without "#X", so a failed query cannot pass for totals of zero.
  // Fields are counted from 1, starting right after the tag.
  const std::size_t tag = answer.find("#X");
  if (tag == std::string::npos) return -1;
  std::stringstream fields(answer.substr(tag + 2));
  std::string field;
  long long sum = 0;
  for (int number = 1; number <= 24 && std::getline(fields, field, ';'); ++number) {
    if (number < 18) continue;
    // Dropping the point turns an amount with two decimals into grosze: "7.00" becomes "700" and
    // adds 700. An empty field makes std::stoll throw, which fails the test.
    field.erase(std::remove(field.begin(), field.end(), '.'), field.end());
    sum += std::stoll(field);
  }
  return sum;
}

// Every test gets its own simulator process, because gtest builds a new fixture for each, so
// totals, faults and half-open documents cannot leak between tests. TearDown closes the socket
// before the destructor of sim ends the process.
class SimOverTcp : public testing::Test {
 protected:
  // A fatal failure here skips the test body but not TearDown; printer is then still negative,
  // which closeSocket leaves alone.
  void SetUp() override {
    ASSERT_TRUE(sim.startTcp()) << "could not start " << simExecutable();
    printer = connectLoopback(sim.port);
    ASSERT_GE(printer, 0);
  }
  void TearDown() override { closeSocket(printer); }

  // For requests answered by a frame. A one-byte status answer has no ESC '\' at its end and would
  // use up the whole wait.
  std::string ask(const std::string& bytes) {
    if (!sendAll(printer, bytes)) return "(send failed)";
    return readFrame(printer, kAnswerWaitMs);
  }
  // A failed send is not reported here; it shows as an empty string, which matches no expected
  // status.
  std::string status(char request) {
    sendAll(printer, std::string(1, request));
    return readCount(printer, 1, kAnswerWaitMs);
  }
  // Nothing is read back, so a refused command goes unnoticed until the next ENQ or error query.
  void sendCommand(const std::string& content) { sendAll(printer, frame(content, true)); }

  // The ENQ answer also tells that the frames before it were handled.
  void sellBreadFor(const std::string& total) {
    // Opens a receipt, sells 2 x 3.50 = 7 and closes it with the given total, so "7" is the total
    // that agrees with the line.
    sendCommand("0;1;0;1;0$hSklep\r\r");
    sendCommand("1;0;0^lChleb\r2\rA/3.50/7/");
    sendCommand("0;0;0;0;0;0$e\r0/" + total + "/0/");
    // The ASSERT leaves only this helper; the calling test goes on after a failure. In 0x65 the
    // bits under mask 0x06 are 0x04, which ModelTest::refusal() takes as an executed command; the
    // 0x63 expected elsewhere gives 0x02, a refusal.
    ASSERT_EQ(status('\x05'), "\x65");
  }

  SimProcess sim;
  int printer = -1;
};

TEST_F(SimOverTcp, AnswersIdentificationAndStatusBytes) {
  EXPECT_EQ(ask(frame("#v")), kVersionAnswer);
  EXPECT_EQ(status('\x10'), "\x74");
  EXPECT_EQ(status('\x05'), "\x65");
}

// The same sale is read in two ways: as amounts with decimals in the "#X" answer and as plain
// grosze over the control channel. Both must give 700. The query before the sale proves that the
// count starts from zero.
TEST_F(SimOverTcp, TotalsGrowByTheReceiptsTotal) {
  EXPECT_EQ(totalsOf(ask(frame("23#s"))), 0);
  sellBreadFor("7");
  EXPECT_EQ(totalsOf(ask(frame("23#s"))), 700);
  ControlConnection control(sim.controlPort);
  EXPECT_EQ(control.command("totals"), "receipt=700 invoice=0");
}

TEST_F(SimOverTcp, AWrongChecksumShowsInEnqAndTheErrorQuery) {
  // "zz" stands where the two checksum digits belong. It is not hexadecimal, so it cannot match
  // whatever the content adds up to.
  sendAll(printer, "\x1bP0;1;0;1;0$h\r\rzz\x1b\\");
  EXPECT_EQ(status('\x05'), "\x63");
  EXPECT_EQ(ask(frame("#n")), "\x1bP1#E1032\x1b\\");
}

// The client closes first here, and the simulator has to go back to accepting. The next test
// covers a first connection that stays open.
TEST_F(SimOverTcp, ASecondConnectionWorksAfterTheFirstClosed) {
  EXPECT_EQ(ask(frame("#v")), kVersionAnswer);
  closeSocket(printer);
  printer = connectLoopback(sim.port);
  ASSERT_GE(printer, 0);
  EXPECT_EQ(ask(frame("#v")), kVersionAnswer);
}

TEST_F(SimOverTcp, ANewConnectionTakesOverFromAnOpenOne) {
  // The status answer proves that the first connection is being served before the second one is
  // opened.
  ASSERT_EQ(status('\x10'), "\x74");
  sendAll(printer, "\x1bP0;1;0;1;0$h");  // half a frame, lost with its connection
  int second = connectLoopback(sim.port);
  ASSERT_GE(second, 0);
  // These bytes are the missing tail of the half frame. If the simulator kept its parser state
  // across connections, they would complete the receipt opening instead of being ignored.
  sendAll(second, "\r\r\x1b\\" + frame("#v"));
  EXPECT_EQ(readFrame(second, kAnswerWaitMs), kVersionAnswer);
  EXPECT_TRUE(peerClosed(printer, kAnswerWaitMs));
  ControlConnection control(sim.controlPort);
  // The 14 characters are "document=none " with its space, so the value is compared as a whole
  // word while the rest of the state line stays free to change.
  EXPECT_EQ(control.command("state").substr(0, 14), "document=none ");
  closeSocket(second);
}

// Closing and reconnecting must not reset the model: the 700 grosze were booked on the first
// connection and are read on the second.
TEST_F(SimOverTcp, ThePrinterRemembersItsTotalsAcrossConnections) {
  sellBreadFor("7");
  closeSocket(printer);
  printer = connectLoopback(sim.port);
  ASSERT_GE(printer, 0);
  EXPECT_EQ(totalsOf(ask(frame("23#s"))), 700);
}

TEST_F(SimOverTcp, SilentThroughTheControlChannel) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("silent on"), "ok");
  // A frame query, DLE and ENQ go out together, so silence is checked for framed and single-byte
  // requests alike.
  sendAll(printer, frame("#v") + "\x10\x05");
  // The read lasts the full 300 ms when nothing comes. That also gives the simulator time to take
  // the requests in while it is still silent; switched back sooner, it could answer them.
  EXPECT_EQ(readFor(printer, 300), "");
  ASSERT_EQ(control.command("silent off"), "ok");
  EXPECT_EQ(ask(frame("#v")), kVersionAnswer);
}

// The answer is read by count because readFrame may stop at the end of the Z frame and leave the
// version answer unread.
TEST_F(SimOverTcp, ZFramesThroughTheControlChannel) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("z-frames 1"), "ok");
  sendAll(printer, frame("#v"));
  EXPECT_EQ(readCount(printer, 8 + kVersionAnswer.size(), kAnswerWaitMs),
            "\x1bP1#Z\x1b\\" + kVersionAnswer);
}

TEST_F(SimOverTcp, DropAfterCutsTheAnswerAndClosesTheConnection) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("drop-after 4"), "ok");
  sendAll(printer, frame("#v"));
  // Four bytes are ESC, 'P', '1' and '#', so the cut falls inside the frame, before the text of
  // the answer.
  EXPECT_EQ(readCount(printer, 4, kAnswerWaitMs), "\x1bP1#");
  EXPECT_TRUE(peerClosed(printer, kAnswerWaitMs));
  closeSocket(printer);
  // The fault switches itself off once it has fired. The control connection is separate from the
  // printer's and outlives the drop.
  EXPECT_EQ(control.command("faults").find("drop-after=off") != std::string::npos, true);
  printer = connectLoopback(sim.port);
  ASSERT_GE(printer, 0);
  EXPECT_EQ(ask(frame("#v")), kVersionAnswer) << "the drop happens once";
}

// The receipt is closed with 7, yet the books show 700 + 1 = 701 grosze, as if the printer had
// counted something else than it was told.
TEST_F(SimOverTcp, BookOffsetMakesTheTotalsDifferFromTheClosingFrame) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("book-offset 1"), "ok");
  sellBreadFor("7");
  EXPECT_EQ(totalsOf(ask(frame("23#s"))), 701);
}

// The command itself is well formed, so the refusal comes from the injected fault alone. The DLE
// byte 0x76 differs from the usual 0x74 in bit 0x02. Neither status request may clear the error
// number, which is asked for last.
TEST_F(SimOverTcp, FailNextAndDleThroughTheControlChannel) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("fail-next 1037"), "ok");
  ASSERT_EQ(control.command("dle paper-out"), "ok");
  sendCommand("0;1;0;1;0$h\r\r");
  EXPECT_EQ(status('\x10'), "\x76");
  EXPECT_EQ(status('\x05'), "\x63");
  EXPECT_EQ(ask(frame("#n")), "\x1bP1#E1037\x1b\\");
}

TEST_F(SimOverTcp, DelayedAnswersStillArriveWhole) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("delay-per-byte 40"), "ok");
  sendAll(printer, frame("#v"));
  // 19 bytes at 40 ms each: the first read sees only the start.
  const std::string first = readCount(printer, 1, kAnswerWaitMs);
  // readCount returns whatever has arrived, possibly more than the one byte asked for, so the
  // length is compared with the whole answer and not with 1.
  EXPECT_LT(first.size(), kVersionAnswer.size());
  // Joining both parts shows that the delay neither loses nor repeats a byte. At 40 ms each the
  // answer takes under a second, well inside the wait.
  EXPECT_EQ(first + readFrame(printer, kAnswerWaitMs), kVersionAnswer);
}

// The whole answer waits for the delay, then comes at once.
TEST_F(SimOverTcp, AnAnswerDelayHoldsTheWholeAnswerBack) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("answer-delay 300"), "ok");
  // Taken before the request is sent, so the measured time cannot come out shorter than the real
  // delay.
  const auto start = std::chrono::steady_clock::now();
  sendAll(printer, frame("#v"));
  // Half the delay passes without a single byte, which tells this fault apart from a delay per
  // byte.
  EXPECT_EQ(readCount(printer, 1, 150), "");
  EXPECT_EQ(readFrame(printer, kAnswerWaitMs), kVersionAnswer);
  // Only a lower bound: a slow machine makes the answer later and must not fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(SimOverTcp, GarbageBeforeTheAnswer) {
  ControlConnection control(sim.controlPort);
  ASSERT_EQ(control.command("garbage 5"), "ok");
  const std::string answer = ask(frame("#v"));
  // Fatal on purpose, since substr(5) throws when the answer has fewer than five bytes. The
  // content of the garbage is left open.
  ASSERT_EQ(answer.size(), 5 + kVersionAnswer.size());
  EXPECT_EQ(answer.substr(5), kVersionAnswer);
}

// Both connections stay open together, and a fault set through one must be visible through the
// other, as they share one set of faults.
TEST_F(SimOverTcp, SeveralControlClientsAtOnce) {
  ControlConnection first(sim.controlPort);
  ControlConnection second(sim.controlPort);
  EXPECT_EQ(first.command("book-offset 3"), "ok");
  EXPECT_NE(second.command("faults").find("book-offset=3"), std::string::npos);
}

TEST_F(SimOverTcp, QuitEndsTheProgram) {
  ControlConnection control(sim.controlPort);
  // The reply has to reach the client before the program ends, or command() would return "(no
  // reply)".
  EXPECT_EQ(control.command("quit"), "ok");
  EXPECT_EQ(sim.waitForExit(5000), 0);
}

TEST(SimProgram, EndsCleanlyOnSigterm) {
  SimProcess sim;
  ASSERT_TRUE(sim.startTcp());
  // terminate() already collects the process, so waitForExit(0) only returns the stored status.
  // Death by an unhandled SIGTERM would read 128 + 15 = 143, and a forced SIGKILL 137.
  sim.terminate();
  EXPECT_EQ(sim.waitForExit(0), 0);
}

TEST(SimProgram, HelpListsEveryOptionAndControlCommand) {
  SimProcess sim;
  // Started directly, because startTcp would wait for address lines that do not belong to the help
  // text.
  ASSERT_TRUE(sim.start({"--help"}));
  // The output is drained before waiting for the exit; a program blocked on a full pipe would
  // never end. The two leading spaces in the command words keep "  paper" from matching inside
  // "--paper".
  const std::string help = sim.readAll(5000);
  EXPECT_EQ(sim.waitForExit(5000), 0);
  for (const char* word : {"--tcp PORT",
                           "--pty",
                           "--control PORT",
                           "--http PORT",
                           "--paper FILE",
                           "--verbose",
                           "--help",
                           "--silent",
                           "--delay-per-byte MS",
                           "--answer-delay MS",
                           "--z-frames N",
                           "--z-frames-all N",
                           "--dle STATE",
                           "--fail-next ERRNO",
                           "--fail-on MNEMONIC",
                           "--drop-after N",
                           "--garbage N",
                           "--book-offset GROSZE",
                           "--set-totals R I",
                           "  help",
                           "  reset",
                           "  silent",
                           "  delay-per-byte",
                           "  answer-delay",
                           "  z-frames",
                           "  dle",
                           "  fail-next",
                           "  drop-after",
                           "  garbage",
                           "  book-offset",
                           "  set-totals",
                           "  totals",
                           "  state",
                           "  faults",
                           "  cash",
                           "  day",
                           "  date",
                           "  paper",
                           "  printed",
                           "  quit"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

// The name becomes part of the gtest test name, so it must be unique and made of letters and
// digits only.
struct BadCommandLine {
  const char* name;
  std::vector<std::string> arguments;
};

class SimProgramRefuses : public testing::TestWithParam<BadCommandLine> {};

// Status 2 must come from the program's own check of its arguments: an executable that could not
// be started would give 127.
TEST_P(SimProgramRefuses, AWrongCommandLineWithStatusTwo) {
  SimProcess sim;
  ASSERT_TRUE(sim.start(GetParam().arguments));
  EXPECT_EQ(sim.waitForExit(5000), 2);
}

// Each row is wrong in one respect; 70000, for example, exceeds the highest TCP port, 65535.
// Without the lambda gtest would number the cases instead of naming them.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SimProgramRefuses,
    testing::Values(BadCommandLine{"NoConnection", {}},
                    BadCommandLine{"BothConnections", {"--tcp", "0", "--pty"}},
                    BadCommandLine{"UnknownOption", {"--tcp", "0", "--colour"}},
                    BadCommandLine{"PortOutOfRange", {"--tcp", "70000"}},
                    BadCommandLine{"MissingValue", {"--tcp"}},
                    BadCommandLine{"BadFaultValue", {"--tcp", "0", "--dle", "sideways"}},
                    BadCommandLine{"FaultWithoutValue", {"--tcp", "0", "--garbage"}},
                    BadCommandLine{"WebPortOutOfRange", {"--tcp", "0", "--http", "70000"}},
                    BadCommandLine{"WebPortMissing", {"--tcp", "0", "--http"}}),
    [](const testing::TestParamInfo<BadCommandLine>& info) {
      return std::string(info.param.name);
    });

TEST(SimProgram, FaultsFromTheCommandLine) {
  SimProcess sim;
  // --fail-next and --fail-on describe one fault together, shown as 1002@$e. The reply also lists
  // the faults left alone, so an option that sets a second fault by mistake is noticed.
  ASSERT_TRUE(sim.startTcp({"--dle", "offline", "--fail-next", "1002", "--fail-on", "$e",
                            "--z-frames", "1", "--answer-delay", "5"}));
  ControlConnection control(sim.controlPort);
  EXPECT_EQ(control.command("faults"),
            "silent=off delay-per-byte=0 answer-delay=5 z-frames=1 z-before-status=off dle=offline "
            "fail-next=1002@$e drop-after=off garbage=0 book-offset=0");
}

TEST(SimProgram, StartingTotalsFromTheCommandLine) {
  SimProcess sim;
  ASSERT_TRUE(sim.startTcp({"--set-totals", "500", "20"}));
  ControlConnection control(sim.controlPort);
  EXPECT_EQ(control.command("totals"), "receipt=500 invoice=20");
}

TEST(SimProgram, WritesThePaperRollToStandardOutputAfterTheAddressLines) {
  SimProcess sim;
  ASSERT_TRUE(sim.startTcp({"--paper", "-"}));
  int printer = connectLoopback(sim.port);
  ASSERT_GE(printer, 0);
  // Byte 0xA4 must come out as the UTF-8 letter ń, so the conversion of the printer's code page is
  // checked as well.
  sendAll(printer, frame("2$dDzie\xA4 dobry"));
  // startTcp has already consumed the two address lines, so the next line is the first one of the
  // paper.
  EXPECT_EQ(sim.readLine(5000), "[wyświetlacz] Dzień dobry");
  closeSocket(printer);
}

TEST(SimProgram, WritesThePaperRollToAFile) {
  char path[] = "/tmp/tavo-sim-paper-XXXXXX";
  // mkstemp creates the file to reserve a unique name; the simulator then opens it by path, so
  // this descriptor is not needed.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The inner block ends the simulator through its destructor before the file is read, so output
    // still buffered in the process is not missed.
    SimProcess sim;
    ASSERT_TRUE(sim.startTcp({"--paper", path}));
    int printer = connectLoopback(sim.port);
    ASSERT_GE(printer, 0);
    // Three commands and an ENQ go out in one piece. The single status byte arrives only after the
    // frames before it were handled, and 0x65 confirms the last of them.
    sendAll(printer, frame("0;1;0;1;0$hSklep\r\r", true) +
                         frame("1;0;0^lChleb\r2\rA/3.50/7/", true) +
                         frame("0;0;0;0;0;0$e\r0/7/0/", true) + "\x05");
    EXPECT_EQ(readCount(printer, 1, kAnswerWaitMs), "\x65");
    closeSocket(printer);
  }
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  // Removed before the checks, which need only the copy in memory.
  unlink(path);
  EXPECT_NE(content.str().find("Chleb\n  2 x 3.50"), std::string::npos) << content.str();
  EXPECT_NE(content.str().find("SUMA PLN                            7.00\n"), std::string::npos)
      << content.str();
}

class SimOverPty : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.start({"--pty", "--control", "0"}));
    const std::string line = sim.readLine(5000);
    const std::string prefix = "serial on ";
    // Comparing only the prefix also copes with a line that is too short or empty after a
    // time-out: it differs, and substr is not reached.
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    path = line.substr(prefix.size());
    // The control port is not used by these tests; reading it confirms the second line and that
    // start-up has got that far.
    ASSERT_GT(portFromLine(sim.readLine(5000), "control on"), 0);
  }

  int openDevice() { return openRawDevice(path); }

  SimProcess sim;
  std::string path;
};

TEST_F(SimOverPty, ExchangesFramesOverTheDevice) {
  int device = openDevice();
  ASSERT_GE(device, 0) << path;
  ASSERT_TRUE(sendAll(device, frame("#v")));
  EXPECT_EQ(readFrame(device, kAnswerWaitMs), kVersionAnswer);
  ASSERT_TRUE(sendAll(device, "\x10"));
  EXPECT_EQ(readCount(device, 1, kAnswerWaitMs), "\x74");
  closeSocket(device);
}

// The simulator has to go on serving the same path after its last user closed it. The second query
// differs from the first, so a leftover version answer cannot pass for the new one.
TEST_F(SimOverPty, TheDeviceCanBeOpenedAgain) {
  int device = openDevice();
  ASSERT_GE(device, 0);
  sendAll(device, frame("#v"));
  EXPECT_EQ(readFrame(device, kAnswerWaitMs), kVersionAnswer);
  closeSocket(device);
  device = openDevice();
  ASSERT_GE(device, 0);
  sendAll(device, frame("50$i"));
  EXPECT_EQ(readFrame(device, kAnswerWaitMs), "\x1bP50$IRS232\x1b\\");
  closeSocket(device);
}

// A connection that has not been accepted yet waits in the listener's
// queue. With the printer held still, many connections opened in a row
// must all be taken there, not left to retry their connect.
TEST(SimListener, QueuesManyConnectionsWhileThePrinterIsBusy) {
  SimProcess sim;
  ASSERT_TRUE(sim.startTcp());
  // Stopped only after startTcp has read the ports, so the listener exists. The kernel completes
  // handshakes for a stopped process as long as its queue has room.
  ASSERT_TRUE(sim.signal(SIGSTOP));
  constexpr int kConnections = 64;
  std::vector<int> sockets;
  for (int i = 0; i < kConnections; ++i) {
    // Non-blocking, so that connect returns at once; a blocking one would hang here as soon as the
    // queue was full.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(sim.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The result is ignored because EINPROGRESS is normal here; the outcome is read from SO_ERROR
    // below.
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    sockets.push_back(fd);
  }
  int connected = 0;
  // One deadline for all 64 sockets: the worst case is 5 seconds in total, not 5 seconds for each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  for (int fd : sockets) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wanted{fd, POLLOUT, 0};
    int error = -1;
    socklen_t length = sizeof error;
    // Clamped to 0 because poll takes a negative time-out as no limit. Sockets met after the
    // deadline are still checked once. Being writable is not enough, since a failed connect also
    // wakes poll; SO_ERROR has to be 0.
    if (poll(&wanted, 1, std::max<int>(0, static_cast<int>(left.count()))) == 1 &&
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      ++connected;
    }
  }
  // Continued before the final check, because a stopped process does not act on SIGTERM and the
  // destructor would have to wait and then kill it.
  ASSERT_TRUE(sim.signal(SIGCONT));
  for (int& fd : sockets) closeSocket(fd);
  EXPECT_EQ(connected, kConnections);
}

}  // namespace
}  // namespace sim_test
