// The control channel's commands, executed without a connection.

#include "core/control.h"

#include <gtest/gtest.h>

#include "sim_process.h"

namespace tavo_sim {
namespace {

// Runs commands directly on an interpreter, with a new printer for each test, so no test sees the
// faults, totals or paper of another.
class ControlTest : public testing::Test {
 protected:
  std::string run(const std::string& line) { return control.execute(line).text; }

  // The order of these members matters: the model is built from the faults and the paper, and the
  // interpreter from all three. Because they are shared, a test can feed the model or print on the
  // paper and see the effect in a reply, or run a command and look at the faults.
  Faults faults;
  PaperRoll paper;
  PrinterModel model{faults, paper};
  ControlInterpreter control{model, faults, paper};
};

struct UsageCase {
  const char* line;
  const char* reply;
};

// Adding the parameter to ControlTest here, and not in the base, lets the plain TEST_F tests keep
// using ControlTest without one.
class ControlUsageTest : public ControlTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(ControlUsageTest, RepliesWithOneLine) { EXPECT_EQ(run(GetParam().line), GetParam().reply); }

// Each row runs on its own printer, so an accepted "silent on" does not affect later rows. Limits
// are tried from outside, as with 60001 where 60000 is the most. 2024 is a leap year, so February
// 29 is accepted and February 30 refused. The last two rows show that spaces around a command and
// a trailing carriage return are ignored.
INSTANTIATE_TEST_SUITE_P(
    Replies, ControlUsageTest,
    testing::Values(
        UsageCase{"", "error empty command"},
        UsageCase{"bogus", "error unknown command bogus (try help)"},
        UsageCase{"silent", "error usage: silent on|off"},
        UsageCase{"silent maybe", "error usage: silent on|off"}, UsageCase{"silent on", "ok"},
        UsageCase{"delay-per-byte -1", "error usage: delay-per-byte MS (0 to 60000)"},
        UsageCase{"delay-per-byte 60001", "error usage: delay-per-byte MS (0 to 60000)"},
        UsageCase{"delay-per-byte 5", "ok"},
        UsageCase{"z-frames 2 some", "error usage: z-frames N [all]"},
        UsageCase{"z-frames 2 all", "ok"},
        UsageCase{"dle upside-down", "error usage: dle ok|paper-out|printer-error|offline"},
        UsageCase{"dle paper-out", "ok"},
        UsageCase{"fail-next", "error usage: fail-next ERRNO [MNEMONIC] | fail-next off"},
        UsageCase{"fail-next x", "error usage: fail-next ERRNO [MNEMONIC] | fail-next off"},
        UsageCase{"fail-next 1002 $h", "ok"}, UsageCase{"fail-next off", "ok"},
        UsageCase{"drop-after", "error usage: drop-after N|off"}, UsageCase{"drop-after 3", "ok"},
        UsageCase{"garbage 600000", "error usage: garbage N (0 to 524288)"},
        UsageCase{"garbage 262144", "ok"},
        UsageCase{"answer-delay 60001", "error usage: answer-delay MS (0 to 60000)"},
        UsageCase{"answer-delay 5", "ok"},
        UsageCase{"book-offset 1.5", "error usage: book-offset GROSZE"},
        UsageCase{"book-offset -25", "ok"},
        UsageCase{"set-totals 5", "error usage: set-totals RECEIPT INVOICE"},
        UsageCase{"reset everything", "error usage: reset [faults|state]"},
        UsageCase{"paper 0", "error usage: paper [N] (1 to 1000)"},
        UsageCase{"cash 5", "error usage: cash"}, UsageCase{"cash", "cash=0"},
        UsageCase{"day", "reports=0 receipts=0 invoices=0 cancelled=0 sales=0"},
        UsageCase{"date", "error usage: date YYYY-MM-DD|host"},
        UsageCase{"date 2024-02-30", "error usage: date YYYY-MM-DD|host"},
        UsageCase{"date 24-05-17", "error usage: date YYYY-MM-DD|host"},
        UsageCase{"date 2024-02-29", "ok"}, UsageCase{"date host", "ok"},
        UsageCase{"  totals  ", "receipt=0 invoice=0"},
        UsageCase{"totals\r", "receipt=0 invoice=0"}));

TEST_F(ControlTest, FaultCommandsSetTheFaults) {
  run("silent on");
  run("delay-per-byte 7");
  run("answer-delay 30");
  // One command sets two of the values below: the 3 becomes z-frames=3 and "all" turns
  // z-before-status on.
  run("z-frames 3 all");
  run("dle printer-error");
  run("fail-next 1002 $h");
  run("drop-after 12");
  run("garbage 4");
  run("book-offset -25");
  EXPECT_EQ(
      run("faults"),
      "silent=on delay-per-byte=7 answer-delay=30 z-frames=3 z-before-status=on dle=printer-error "
      "fail-next=1002@$h drop-after=12 garbage=4 book-offset=-25");
  // Every fault was moved away from its default above, so this reply shows that each one is put
  // back.
  run("reset faults");
  EXPECT_EQ(run("faults"),
            "silent=off delay-per-byte=0 answer-delay=0 z-frames=0 z-before-status=off dle=ok "
            "fail-next=off "
            "drop-after=off garbage=0 book-offset=0");
}

TEST_F(ControlTest, StateAndTotalsDescribeThePrinter) {
  EXPECT_EQ(run("state"),
            "document=none item-lines=0 last-command=executed error=0 dle=74 enq=65 receipts=0 "
            "invoices=0 cancelled=0");
  run("set-totals 500 20");
  model.feed(sim_test::frame("0;0;0;1;0$h\r", true));
  // The printer refuses this line: the state shows a failed command with error 18 and still no
  // item lines. The receipt stays open all the same, and the totals stay at the 500 and 20 set
  // before.
  model.feed(sim_test::frame("1;0;0^lX\r1\rQ/1/1/", true));
  EXPECT_EQ(run("totals"), "receipt=500 invoice=20");
  EXPECT_EQ(run("state"),
            "document=receipt item-lines=0 last-command=failed error=18 dle=74 enq=6b receipts=0 "
            "invoices=0 cancelled=0");
}

TEST_F(ControlTest, CashAndDayFollowTheDocumentsAndTheDailyReport) {
  // A fixed date makes the date stored with the daily report predictable, whatever day the test
  // runs on.
  run("date 2024-05-17");
  model.feed(sim_test::frame("0;0;0;1;0$h\r", true));
  model.feed(sim_test::frame("1;0;0^lX\r1\rA/2.50/2.50/", true));
  model.feed(sim_test::frame("0;0;0;0;0;0$e\r0/2.50/0/", true));
  model.feed(sim_test::frame("0#i10/", true));
  // Amounts are counted in grosze: the sale of 2.50 gives 250 and the 10 paid in gives 1000,
  // together 1250. Only the sale counts towards the day's sales.
  EXPECT_EQ(run("cash"), "cash=1250");
  EXPECT_EQ(run("day"), "reports=0 receipts=1 invoices=0 cancelled=0 sales=250");
  model.feed(sim_test::frame("0#r", true));
  // The daily report starts the day's counters again from zero and counts itself, while the
  // receipt total checked at the end keeps its 250.
  EXPECT_EQ(run("day"), "reports=1 receipts=0 invoices=0 cancelled=0 sales=0");
  EXPECT_EQ(model.state().dailyReports.back().date, (ReportDate{2024, 5, 17}));
  EXPECT_EQ(run("totals"), "receipt=250 invoice=0");
}

TEST_F(ControlTest, ResetStateBringsBackThePowerOnPrinterButKeepsFaults) {
  run("set-totals 500 20");
  run("silent on");
  run("reset state");
  EXPECT_EQ(run("totals"), "receipt=0 invoice=0");
  // The faults object is read directly, since resetting the state must leave it alone; the plain
  // reset that follows clears it too.
  EXPECT_TRUE(faults.silent);
  run("reset");
  EXPECT_FALSE(faults.silent);
}

TEST_F(ControlTest, PaperJoinsTheLastLinesWithEscapedLineEnds) {
  paper.print("first");
  paper.print("back\\slash");
  paper.print("third");
  // The reply has to stay on one line, so a line end becomes a backslash and an n, and a backslash
  // in the text is doubled to keep the two apart. The lines come oldest first, and without a
  // number all three are returned.
  EXPECT_EQ(run("paper 2"), "back\\\\slash\\nthird");
  EXPECT_EQ(run("paper"), "first\\nback\\\\slash\\nthird");
}

TEST_F(ControlTest, PrintedCountsEveryLineEvenBeyondTheKeptOnes) {
  EXPECT_EQ(run("printed"), "printed=0");
  // 1005 is more than the 1000 lines that the paper command can ask for, and the count must still
  // go on. This is what lets a caller use it as a mark and later ask how much was printed since.
  for (int i = 0; i < 1005; ++i) paper.print("line");
  EXPECT_EQ(run("printed"), "printed=1005");
  EXPECT_EQ(run("printed 1"), "error usage: printed");
}

TEST_F(ControlTest, QuitAsksToStop) {
  // The command only sets a flag in its result and leaves the stopping to the caller; the same
  // interpreter still executes the next command.
  EXPECT_TRUE(control.execute("quit").quit);
  EXPECT_FALSE(control.execute("totals").quit);
}

TEST_F(ControlTest, HelpNamesEveryCommandThatTheHelpTextDocuments) {
  const std::string names = run("help");
  const std::string documented = controlCommandsHelp();
  std::size_t start = 0;
  while (start < names.size()) {
    const std::size_t end = names.find(' ', start);
    // For the last name no space is found and end is npos; substr then takes all that is left, and
    // start moves to the end of the text, which ends the loop.
    const std::string name = names.substr(start, end - start);
    // The two spaces in front tie the match to an indented entry of the help text, so a name that
    // appears only after a single space in a sentence does not count.
    EXPECT_NE(documented.find("  " + name), std::string::npos) << name;
    start = end == std::string::npos ? names.size() : end + 1;
  }
}

}  // namespace
}  // namespace tavo_sim
