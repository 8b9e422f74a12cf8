// tavo_auto_test: the four queries, the versions on the display, the pause,
// and the eight-line printout, with a printer that answers and one that
// stays silent.
#include "api/self_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/unit/frame_cases.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

const std::string kTotalsRequest = unchecksummed("23#s");
const std::string kPortRequest = unchecksummed("50$i");
const std::string kVersionRequest = unchecksummed("#v");
const std::string kMemoryRequest = unchecksummed("210#s");

std::string totalsWithUniqueNumber(const std::string& uniqueNumber) {
  std::string body = "#X";
  for (int field = 1; field <= 25; ++field) body += "0;";
  return answerFrame(body + uniqueNumber);
}

// The printout line as the printer receives it: a "$w" frame of variant 1
// carrying the line as printer text.
std::string printoutLine(const std::string& wireText) {
  return checksummed("200;0;0;0;0;0;0$w" + wireText + "\r");
}

class SelfTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    pauses.clear();
    writesAtPause.clear();
    recorder = this;
    selfTestPause = [](uint32_t ms) {
      recorder->pauses.push_back(ms);
      recorder->writesAtPause.push_back(recorder->transport->writes().size());
    };
  }
  void TearDown() override {
    selfTestPause = sleepMs;
    PrinterTest::TearDown();
  }

  void answerEveryQuery() {
    transport->answerNextWrite(totalsWithUniqueNumber("ABC1234567890"));
    transport->answerNextWrite(answerFrame("$IETH0;"));
    transport->answerNextWrite(answerFrame("1#RTavo Online;2.01"));
    transport->answerNextWrite(answerFrame("#Xab;cd;1;2;512;1024;"));
  }

  static SelfTest* recorder;
  std::vector<uint32_t> pauses;
  std::vector<size_t> writesAtPause;
};

SelfTest* SelfTest::recorder = nullptr;

TEST(SelfTestPause, IsAFourSecondSleep) {
  EXPECT_EQ(kSelfTestDisplayMs, 4000u);
  EXPECT_EQ(selfTestPause, &sleepMs);
}

TEST_F(SelfTest, AnsweringPrinterGetsEveryFrameInOrder) {
  answerEveryQuery();
  EXPECT_EQ(tavo_auto_test(), 0);

  const Strings expected = {
      kTotalsRequest,
      kPortRequest,
      kVersionRequest,
      kMemoryRequest,
      // ą of "urządzenia" goes out as the printer's 0x86.
      unchecksummed("2$d\f\r\nWersja sterownika: \r\nTAVOLK DLL 1.400\r\nWersja urz\x86"
                    "dzenia: \r\nTavo Online 2.01\r\n"),
      unchecksummed("3$d"),
      checksummed("0;200;0;0;0;$w\r"),
      printoutLine("Wydruk testowy"),
      printoutLine("Wersja sterownika: TAVOLK DLL 1.400"),
      printoutLine("Port komunikacyjny: ETH0"),
      printoutLine("Nazwa urz\x86"
                   "dzenia: Tavo Online"),
      printoutLine("Wersja: 2.01"),
      printoutLine("Numer unikatowy:  ABC1234567890"),
      // Pojemność: ś and ć go out as 0x9E and 0x8D.
      printoutLine("Pojemno\x9E\x8D PM:  1024"),
      printoutLine("Ilo\x9E\x8D wolnego miejsca w PM:  512"),
      checksummed("1;200;0;0$w"),
  };
  EXPECT_EQ(writes(), expected);
  // One pause of 4000 ms, between the two display frames.
  EXPECT_EQ(pauses, std::vector<uint32_t>{4000});
  EXPECT_EQ(writesAtPause, std::vector<size_t>{5});
}

TEST_F(SelfTest, SilentPrinterStillGetsTheDisplayAndPrintout) {
  EXPECT_EQ(tavo_auto_test(), 0);

  const Strings expected = {
      kTotalsRequest,
      kPortRequest,
      kVersionRequest,
      kMemoryRequest,
      unchecksummed("2$d\f\r\nWersja sterownika: \r\nTAVOLK DLL 1.400\r\nWersja urz\x86"
                    "dzenia: \r\n \r\n"),
      unchecksummed("3$d"),
      checksummed("0;200;0;0;0;$w\r"),
      printoutLine("Wydruk testowy"),
      printoutLine("Wersja sterownika: TAVOLK DLL 1.400"),
      printoutLine("Port komunikacyjny: "),
      printoutLine("Nazwa urz\x86"
                   "dzenia: "),
      printoutLine("Wersja: "),
      printoutLine("Numer unikatowy:  "),
      printoutLine("Pojemno\x9E\x8D PM:  0"),
      printoutLine("Ilo\x9E\x8D wolnego miejsca w PM:  0"),
      checksummed("1;200;0;0$w"),
  };
  EXPECT_EQ(writes(), expected);
  EXPECT_EQ(pauses, std::vector<uint32_t>{4000});
}

TEST_F(SelfTest, LongAnswersAreCutToTheRecordsTheyTravelIn) {
  const std::string longName(150, 'N');
  transport->answerNextWrite(totalsWithUniqueNumber("ABC1234567890"));
  transport->answerNextWrite(answerFrame("$I" + std::string(150, 'P') + ";"));
  transport->answerNextWrite(answerFrame("1#R" + longName + ";" + std::string(50, 'V')));
  transport->answerNextWrite(answerFrame("#Xab;cd;1;2;512;1024;"));
  EXPECT_EQ(tavo_auto_test(), 0);

  ASSERT_EQ(writes().size(), 16u);
  // The port line is cut to the 64 characters of a printout line.
  EXPECT_EQ(writes()[9],
            printoutLine(("Port komunikacyjny: " + std::string(150, 'P')).substr(0, 64)));
  // Name and version are cut to their fields (99 and 11 characters).
  EXPECT_EQ(writes()[11], printoutLine("Wersja: " + std::string(11, 'V')));
  EXPECT_NE(writes()[4].find(std::string(99, 'N') + " " + std::string(11, 'V')), std::string::npos);
}

TEST(SelfTestWithoutDevice, ReturnsZeroAndSendsNothing) {
  theDevice.reset();
  EXPECT_EQ(tavo_auto_test(), 0);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
