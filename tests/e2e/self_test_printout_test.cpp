// tavo_auto_test against the virtual printer: what the printer shows on its
// display and prints on its paper, and that a silent printer cannot hang it.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Runs tavo_auto_test and compares everything the virtual printer displayed and printed with one
// expected page. Only the free room of the fiscal memory varies between the tests, so it is the
// page's one parameter. Printer behaviour is set through control.command before the run, and a
// steady clock measures how long the run takes, so changes to the system time do not matter.
class SelfTestPrintout : public VirtualPrinterTest {
 protected:
  static int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  }

  // What the page says, with the free room of the fiscal memory.
  static std::vector<std::string> expectedPrintout(const std::string& freeSpace) {
    const std::string rule(40, '-');
    const std::string border(40, '=');
    // Display lines come first, then the page, because the printer's output is recorded as one
    // sequence. Titles are centred on 40 columns: 18 letters get 11 spaces before them.
    return {
        "[wyświetlacz] Wersja sterownika: ",
        "[wyświetlacz] TAVOLK DLL 1.400",
        "[wyświetlacz] Wersja urządzenia: ",
        "[wyświetlacz] TAVO SIM 1.0.0",
        "[wyświetlacz] (pusty)",
        border,
        "           WYDRUK NIEFISKALNY",
        rule,
        "Wydruk testowy",
        "Wersja sterownika: TAVOLK DLL 1.400",
        "Port komunikacyjny: TCP",
        "Nazwa urządzenia: TAVO SIM",
        "Wersja: 1.0.0",
        "Numer unikatowy:  TVS0000000001",
        "Pojemność PM:  2100",
        "Ilość wolnego miejsca w PM:  " + freeSpace,
        rule,
        "      KONIEC WYDRUKU NIEFISKALNEGO",
        border,
    };
  }
};

TEST_F(SelfTestPrintout, ShowsTheVersionsAndPrintsThePage) {
  const auto start = Clock::now();
  EXPECT_EQ(tavo_auto_test(), 0);
  // The limit is 100 ms below the four seconds, to allow for timer tolerance.
  EXPECT_GE(msSince(start), 3900) << "the versions stay on the display for four seconds";
  EXPECT_EQ(paper(), expectedPrintout("2100"));
  EXPECT_EQ(control.command("state").substr(0, 14), "document=none ");
}

TEST_F(SelfTestPrintout, ThePageFollowsTheFiscalMemory) {
  DailyReportRequest report;
  std::memset(&report, 0, sizeof report);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DAILY_REPORT, &report, 0, TAVO_ERROR_QUERY), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DAILY_REPORT, &report, 0, TAVO_ERROR_QUERY), 0);
  // Moves the start of paper() past the two daily reports, which would otherwise stand before the
  // expected page. Each report uses one place in the fiscal memory: 2100 - 2 = 2098.
  paperMark = printedSoFar();
  EXPECT_EQ(tavo_auto_test(), 0);
  EXPECT_EQ(paper(), expectedPrintout("2098"));
}

TEST_F(SelfTestPrintout, ZFramesBeforeTheAnswersChangeNothing) {
  // Makes the printer send two extra frames ahead of its answers; the library has to pass over
  // them and still fill in the same page.
  ASSERT_EQ(control.command("z-frames 2"), "ok");
  EXPECT_EQ(tavo_auto_test(), 0);
  EXPECT_EQ(paper(), expectedPrintout("2100"));
}

TEST_F(SelfTestPrintout, ASilentPrinterCostsOneTimeOutPerQuestionAndNothingHangs) {
  ASSERT_EQ(control.command("silent on"), "ok");
  const auto start = Clock::now();
  EXPECT_EQ(tavo_auto_test(), 0);
  const int64_t waited = msSince(start);
  // The four seconds of display time plus at least four unanswered questions, less 200 ms of
  // tolerance. The upper limit of twenty time-outs is what catches a hang, since the return value
  // is 0 even when no answer came.
  EXPECT_GE(waited, 4000 + 4 * kAnswerTimeoutMs - 200);
  EXPECT_LT(waited, 4000 + 20 * kAnswerTimeoutMs);
  ASSERT_EQ(control.command("silent off"), "ok");
  EXPECT_TRUE(paper().empty()) << "a switched-off printer prints nothing";
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
