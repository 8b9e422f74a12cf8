// A frame cut short by a line that died. The library ends a frame that may
// be half received with ESC '\' before it asks for the status: outside a
// frame those two bytes are noise, inside a half frame they end it, and
// the printer judges it as any frame. On TCP the half frame goes with its
// connection; on a serial line it stays until ESC 'P' or ESC '\'.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "core/printer_errors.h"
#include "model_fixture.h"
#include "sim_process.h"

namespace tavo_sim {
namespace {

const std::string kFrameEnd = "\x1b\\";

// --- The model ------------------------------------------------------------

class CutFrameTest : public ModelTest {
 protected:
  // What the printer reports and keeps, to compare before and after.
  struct Snapshot {
    unsigned char enq;
    std::string errorAnswer;
    std::string totalsAnswer;
    std::size_t paperLines;
  };
  Snapshot snapshot() {
    const unsigned char status = enq();
    return {status, query("#n"), query("23#s"), paper.linesPrinted()};
  }
};

// ESC '\' outside a frame, in each state the printer can be in after a
// command: nothing answers, and ENQ, the last error, the totals and the
// paper stay as they were.
TEST_F(CutFrameTest, AFrameEndOutsideAFrameIsNoise) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
  };
  const std::vector<Case> cases = {
      {"after an executed command", [] {}},
      {"after a refused command", [this] { send(sim_test::frame("0;1;0;1;0$hSklep\r\r00")); }},
      {"in an open receipt",
       [this] {
         openReceipt();
         sell("A", "7");
       }},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    model.resetState();
    testCase.setUp();
    const Snapshot before = snapshot();
    EXPECT_EQ(send(kFrameEnd), "");
    EXPECT_EQ(send(kFrameEnd + kFrameEnd), "");
    const Snapshot after = snapshot();
    EXPECT_EQ(after.enq, before.enq);
    EXPECT_EQ(after.errorAnswer, before.errorAnswer);
    EXPECT_EQ(after.totalsAnswer, before.totalsAnswer);
    EXPECT_EQ(after.paperLines, before.paperLines);
  }
}

// A command frame cut anywhere before its checksum and ended by ESC '\' is
// refused like any frame whose checksum is missing or wrong: the receipt
// stays as it was, the totals do not grow, the roll notes the refusal, and
// the status bytes after it are requests again.
TEST_F(CutFrameTest, AHalfFrameEndedByAFrameEndIsJudgedAsAFrame) {
  const std::string line = sim_test::frame("1;0;0^lChleb\r2\rA/3.50/7/", true);
  const std::string closing = sim_test::frame("0;0;0;0;0;0$e\r0/7/0/", true);
  struct Case {
    const char* name;
    std::string cut;
    const char* mnemonic;
  };
  const std::vector<Case> cases = {
      {"an item line without its checksum", line.substr(0, line.size() - 4), "^l"},
      {"an item line cut in its fields", line.substr(0, 14), "^l"},
      {"a closing cut in its amounts", closing.substr(0, closing.size() - 8), "$e"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    model.resetState();
    openReceipt();
    const std::size_t start = mark();
    EXPECT_EQ(send(testCase.cut), "") << "half a frame waits for its end";
    EXPECT_EQ(send(kFrameEnd + "\x10\x05"), "\x74\x6b") << "DLE and ENQ are requests again";
    EXPECT_EQ(refusal(), errors::kTransmission);
    EXPECT_EQ(model.state().document.itemLines, 0);
    EXPECT_EQ(sumOf(model.state().receiptTotals), 0);
    EXPECT_EQ(model.state().receiptsClosed, 0);
    EXPECT_EQ(paperSince(start), std::vector<std::string>{std::string("!! ") + testCase.mnemonic +
                                                          " odrzucony: błąd 1032"});
  }
}

}  // namespace
}  // namespace tavo_sim

namespace sim_test {
namespace {

const std::string kFrameEnd = "\x1b\\";
constexpr int kAnswerWaitMs = 5000;

// --- The program, over a pseudo-terminal and over TCP ---------------------

class CutLineOverPty : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.start({"--pty", "--control", "0"}));
    const std::string line = sim.readLine(kAnswerWaitMs);
    const std::string prefix = "serial on ";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    path = line.substr(prefix.size());
    controlPort = portFromLine(sim.readLine(kAnswerWaitMs), "control on");
    ASSERT_GT(controlPort, 0);
  }

  int openDevice() { return openRawDevice(path); }

  // Half an opening sent, then the line dies: the device is closed.
  void cutAnOpening() {
    int device = openDevice();
    ASSERT_GE(device, 0) << path;
    ASSERT_TRUE(sendAll(device, "\x1bP0;1;0;1;0$hSklep\r"));
    closeSocket(device);
  }

  SimProcess sim;
  std::string path;
  int controlPort = -1;
};

TEST_F(CutLineOverPty, TheHalfFrameStaysUntilAFrameEndEndsIt) {
  cutAnOpening();
  int device = openDevice();
  ASSERT_GE(device, 0);
  // The first DLE is part of the half frame: only the one after its end is
  // answered.
  ASSERT_TRUE(sendAll(device, "\x10" + kFrameEnd + "\x10\x05"));
  EXPECT_EQ(readCount(device, 2, kAnswerWaitMs), "\x74\x63");
  ControlConnection control(controlPort);
  EXPECT_EQ(control.command("state").rfind(
                "document=none item-lines=0 last-command=failed error=1032", 0),
            0u);
  EXPECT_NE(control.command("paper 1").find("odrzucony: błąd 1032"), std::string::npos);
  closeSocket(device);
}

TEST_F(CutLineOverPty, AFrameStartAfterTheCutStartsAFrameAgain) {
  cutAnOpening();
  int device = openDevice();
  ASSERT_GE(device, 0);
  ASSERT_TRUE(sendAll(device, frame("#v") + "\x05"));
  const std::string expected = "\x1bP1#RTAVO SIM;1.0.0\x1b\\\x65";
  EXPECT_EQ(readCount(device, expected.size(), kAnswerWaitMs), expected);
  closeSocket(device);
}

TEST(CutLineOverTcp, TheHalfFrameGoesWithItsConnection) {
  SimProcess sim;
  ASSERT_TRUE(sim.startTcp());
  int printer = connectLoopback(sim.port);
  ASSERT_GE(printer, 0);
  ASSERT_TRUE(sendAll(printer, "\x1bP0;1;0;1;0$hSklep\r"));
  closeSocket(printer);
  // The printer has seen the close once a new connection is served.
  printer = connectLoopback(sim.port);
  ASSERT_GE(printer, 0);
  ASSERT_TRUE(sendAll(printer, kFrameEnd + "\x10\x05"));
  EXPECT_EQ(readCount(printer, 2, kAnswerWaitMs), "\x74\x65") << "nothing was judged";
  ControlConnection control(sim.controlPort);
  EXPECT_EQ(control.command("state").rfind("document=none item-lines=0 last-command=executed", 0),
            0u);
  closeSocket(printer);
}

}  // namespace
}  // namespace sim_test
