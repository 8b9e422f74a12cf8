// Daily and periodic reports, the reports of caller-supplied lines, cash
// movements and the cashier: what the printer prints, keeps and refuses.

#include "core/printer_errors.h"
#include "model_fixture.h"

namespace tavo_sim {
namespace {

// Base fixture for the tests below. Commands carry amounts in złoty as text while the model's
// state holds grosze, so a sale of "7" shows up as 700 in the state and as 7.00 on paper.
class ReportTest : public ModelTest {
 protected:
  // A fixed date makes the headings predictable: "0#r" carries no date of its own and prints this
  // one. A derived fixture with its own SetUp has to call this one, as PeriodicReportTest does.
  void SetUp() override { model.state().date = ReportDate{2024, 5, 17}; }

  // Sells one line and closes with the same amount, so the closing total equals the sum of the
  // lines.
  void sellReceipt(const std::string& rate, const std::string& amount) {
    openReceipt();
    sell(rate, amount);
    closeReceipt(amount);
  }

  std::int64_t runningReceiptTotals() const { return sumOf(model.state().receiptTotals); }
};

TEST_F(ReportTest, TheDailyReportPrintsTheDayAndStartsItAgain) {
  sellReceipt("A", "7");
  sellReceipt("B", "3");
  // Marked after the sales, so that paperSince() returns the report's own lines without the two
  // receipts.
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0#r"), 0);
  // The whole print is compared, so an extra line fails the test too: rates without sales must not
  // appear, and the cash line must equal 7.00 + 3.00.
  const std::vector<std::string> expected = {
      rule('='),
      "         RAPORT FISKALNY DOBOWY",
      "nr 1                          2024-05-17",
      rule('-'),
      "SPRZEDAŻ A 23.00%                   7.00",
      "SPRZEDAŻ B 8.00%                    3.00",
      rule('-'),
      "SUMA PLN                           10.00",
      "PARAGONY                               2",
      "FAKTURY                                0",
      "ANULOWANE                              0",
      "GOTÓWKA W KASIE                    10.00",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
  // The report moves the day's figures away and leaves an empty day behind.
  EXPECT_EQ(sumOf(model.state().day.sales), 0);
  EXPECT_EQ(model.state().day.receipts, 0);
  // 700 + 300 grosze from the two receipts. This sum lives apart from the day's totals and has to
  // outlast the report.
  EXPECT_EQ(runningReceiptTotals(), 1000) << "the totals of the amount check are not reset";
}

TEST_F(ReportTest, RunningTotalsGoOnGrowingOverDailyReports) {
  sellReceipt("A", "7");
  command("0#r");
  // Sold after report 1, so report 2 may show only this 5.00, while the running totals reach 700 +
  // 500 = 1200.
  sellReceipt("A", "5");
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0#r"), 0);
  const std::vector<std::string> printed = paperSince(before);
  EXPECT_EQ(printed[2], "nr 2                          2024-05-17");
  EXPECT_EQ(printed[4], "SPRZEDAŻ A 23.00%                   5.00");
  EXPECT_EQ(runningReceiptTotals(), 1200);
  // An assertion rather than an expectation, because the next line indexes the list.
  ASSERT_EQ(model.state().dailyReports.size(), 2u);
  // The first stored report keeps its own 700 after the second one was made; the periodic reports
  // are summed from such separate days.
  EXPECT_EQ(sumOf(model.state().dailyReports[0].totals.sales), 700);
}

TEST_F(ReportTest, TheFiscalMemoryCountsTheDailyReports) {
  command("0#r");
  command("0#r");
  // The 2 after the number counts the two reports just made, and 2098 is 2100 less those 2.
  // Reports without sales count as well.
  EXPECT_EQ(query("210#s"), "\x1bP1#XPF;TVS0000000001;2;0;2098;2100\x1b\\");
}

// The cancelled receipt adds no sale but is counted, so the report prints the zero-sales line in
// place of the rate lines and still shows one cancellation.
TEST_F(ReportTest, AReportWithoutSalesSaysSoAndCountsTheCancelledOnes) {
  openReceipt();
  command("0$e");
  const std::size_t before = mark();
  // The date in the command wins over the fixture's 17 May, hence 2024-05-18 in the heading. The
  // two texts are printed after the totals.
  ASSERT_EQ(refusalOf("1;24;05;18#rKasa 1\rJan\r"), 0);
  const std::vector<std::string> printed = paperSince(before);
  // Compared with the 13 lines of the first test there is one sales line instead of two, plus two
  // texts: 13 - 1 + 2 = 14.
  ASSERT_EQ(printed.size(), 14u);
  EXPECT_EQ(printed[2], "nr 1                          2024-05-18");
  EXPECT_EQ(printed[4], "            SPRZEDAŻ ZEROWA");
  EXPECT_EQ(printed[9], "ANULOWANE                              1");
  EXPECT_EQ(printed[11], "Kasa 1");
  EXPECT_EQ(printed[12], "Jan");
}

// Three commands make the invoice: its opening, one line of 100 at rate C, and the closing. No
// receipt is involved, so the day's sales and the drawer must be fed by the invoice itself.
TEST_F(ReportTest, AnInvoiceCountsInTheDayAndTheDrawer) {
  command("1;0;1;0;0;0;0;0;0;0;0$h\r\r\r\r\r\r\r\r");
  command("1;0;0^lUsluga\r1\rC/100/100/");
  command("0;0;0;0;0;1;0;0;0$e\r\r\r\r0/100/0/");
  EXPECT_EQ(model.state().day.invoices, 1);
  // Rates are indexed from A = 0, so C is 2, and 100 złoty are 10000 grosze.
  EXPECT_EQ(model.state().day.sales[2], 10000);
  EXPECT_EQ(model.state().cashDrawer, 10000);
}

// One case: the commands in `before` must be accepted, then `refused` must fail with errorNumber.
// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique in the suite.
struct ReportRefusal {
  const char* name;
  std::vector<std::string> before;
  std::string refused;
  int errorNumber;
};

class ReportRefusalTest : public ReportTest, public testing::WithParamInterface<ReportRefusal> {};

TEST_P(ReportRefusalTest, RefusesWithTheFittingError) {
  // Asserted, so that a preparation that fails ends the case instead of passing for the refusal
  // under test.
  for (const std::string& content : GetParam().before) ASSERT_EQ(refusalOf(content), 0) << content;
  // Counted after the preparation, because several cases make a daily report there. The refused
  // command itself must not add one.
  const std::size_t reports = model.state().dailyReports.size();
  EXPECT_EQ(refusalOf(GetParam().refused), GetParam().errorNumber);
  EXPECT_EQ(model.state().dailyReports.size(), reports);
}

// These openings are accepted and leave their receipt, invoice or printout open, which is the
// state the cases below need.
const std::string kReceiptOpening = "0;1;0;1;0$h\r";
const std::string kInvoiceOpening = "1;0;1;0;0;0;0;0;0;0;0$h\r\r\r\r\r\r\r\r";
const std::string kPrintoutOpening = "0;200;0;0;0;$w\r";

// Neighbouring cases separate errors that are easily mixed up. An empty month is a bad date, but a
// missing day is a wrong parameter count. With one report stored, numbers 3 to 1 are a bad range,
// while 2 to 5 is a proper range that holds no report. 30 February is refused even in the leap
// year 2024.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ReportRefusalTest,
    testing::Values(
        ReportRefusal{"DailyDuringReceipt", {kReceiptOpening}, "0#r", errors::kForbiddenInThisMode},
        ReportRefusal{"DailyDuringInvoice", {kInvoiceOpening}, "0#r", errors::kForbiddenInThisMode},
        ReportRefusal{
            "DailyDuringPrintout", {kPrintoutOpening}, "0#r", errors::kForbiddenInThisMode},
        ReportRefusal{"DateThatDoesNotExist", {}, "1;24;02;30#r", errors::kDate},
        ReportRefusal{"EmptyMonth", {}, "1;24;;17#r", errors::kDate},
        ReportRefusal{"DateBeforeTheLastReport",
                      {"1;24;05;17#r"},
                      "1;24;05;16#r",
                      errors::kDateBeforeLastRecord},
        ReportRefusal{"UnknownForm", {}, "2#r", errors::kParameter},
        ReportRefusal{"DateWithoutDay", {}, "1;24;05#r", errors::kParameterCount},
        ReportRefusal{
            "PeriodicWithoutReports", {}, "24;05;01;24;05;31;0#o", errors::kNoReportsInRange},
        ReportRefusal{"PeriodicOutsideTheReports",
                      {"0#r"},
                      "24;06;01;24;06;30;0#o",
                      errors::kNoReportsInRange},
        ReportRefusal{"PeriodicBackwards", {"0#r"}, "24;05;31;24;05;01;0#o", errors::kReportRange},
        ReportRefusal{"PeriodicEmptyDates", {"0#r"}, ";;;;;;0#o", errors::kDate},
        ReportRefusal{"PeriodicEmptyNumbers", {"0#r"}, "0#o//", errors::kReportRange},
        ReportRefusal{"PeriodicNumbersBackwards", {"0#r"}, "0#o3/1/", errors::kReportRange},
        ReportRefusal{"PeriodicNumberAfterTheLast", {"0#r"}, "0#o2/5/", errors::kNoReportsInRange},
        ReportRefusal{"PeriodicDuringReceipt",
                      {"0#r", kReceiptOpening},
                      "0#o1/1/",
                      errors::kForbiddenInThisMode}),
    [](const testing::TestParamInfo<ReportRefusal>& info) { return std::string(info.param.name); });

// Starts each test with two daily reports: number 1 of 17 May with one receipt of 7.00 at rate A,
// and number 2 of 20 May with two receipts at rate B, 3.00 + 2.00 = 5.00.
class PeriodicReportTest : public ReportTest {
 protected:
  void SetUp() override {
    // Called first, since this override would otherwise replace the step that sets the date.
    ReportTest::SetUp();
    sellReceipt("A", "7");
    // The explicit dates must not go backwards: a daily report dated before the last one is
    // refused.
    command("1;24;05;17#r");
    sellReceipt("B", "3");
    sellReceipt("B", "2");
    command("1;24;05;20#r");
  }
};

TEST_F(PeriodicReportTest, ByDatesListsTheDailyReportsAndSumsThem) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("24;05;01;24;05;31;0#oKasa 1\r"), 0);
  // The "0" form lists each daily report and then adds them up: 7.00 + 5.00 = 12.00 and 1 + 2 = 3
  // receipts.
  const std::vector<std::string> expected = {
      rule('='),
      "        RAPORT FISKALNY OKRESOWY",
      "      od 2024-05-01 do 2024-05-31",
      rule('-'),
      "nr 1 2024-05-17                     7.00",
      "nr 2 2024-05-20                     5.00",
      rule('-'),
      "SPRZEDAŻ A 23.00%                   7.00",
      "SPRZEDAŻ B 8.00%                    5.00",
      rule('-'),
      "SUMA PLN                           12.00",
      "PARAGONY                               3",
      "FAKTURY                                0",
      "ANULOWANE                              0",
      "RAPORTY DOBOWE                         2",
      "Kasa 1",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
  // Periodic reports have a counter of their own; printing one does not touch the list of daily
  // reports.
  EXPECT_EQ(model.state().periodicReports, 1);
}

// The "1" form leaves out the list of daily reports and prints only their sums. The range 2 to 2
// takes in number 2 alone, so rate A is missing and the first sales line is rate B.
TEST_F(PeriodicReportTest, ByNumbersOfAnotherKindPrintsTheSummaryOfTheRange) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("1#o2/2/"), 0);
  const std::vector<std::string> printed = paperSince(before);
  ASSERT_EQ(printed.size(), 13u);
  EXPECT_EQ(printed[2], "             (podsumowanie)");
  EXPECT_EQ(printed[3], "            od nr 2 do nr 2");
  EXPECT_EQ(printed[5], "SPRZEDAŻ B 8.00%                    5.00");
  EXPECT_EQ(printed[11], "RAPORTY DOBOWE                         1");
}

// Both ends of a date range belong to it; with an exclusive end this range would be empty and
// refused.
TEST_F(PeriodicReportTest, ADateRangeOfOneDayTakesThatDaysReport) {
  ASSERT_EQ(refusalOf("24;05;20;24;05;20;1#o"), 0);
  // The last line of the paper is the closing rule, so the count is the first of the last two.
  EXPECT_EQ(paper.lastLines(2)[0], "RAPORTY DOBOWE                         1");
}

using CustomReportTest = ReportTest;

TEST_F(CustomReportTest, TheCashierReportPrintsItsTexts) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0#kKasa 1\rJan Kowalski\rZmiana 2\r"), 0);
  const std::vector<std::string> expected = {
      rule('='), "             RAPORT KASJERA", rule('-'), "Kasa 1", "Jan Kowalski", "Zmiana 2",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
}

// "8;4;4#f" with every line text empty but two and every amount zero but
// three: the empty pairs are left out.
std::string fReport() {
  // Two heading texts, then the first of the line texts. The byte \xA2 prints as ó.
  std::string content = "8;4;4#fKasa 1\rJan\rGot\xA2wka\r";
  // Fifteen empty line texts, numbers 2 to 16.
  for (int i = 1; i < 16; ++i) content += "\r";
  // One more empty text, number 17, so that Karta is number 18 and pairs with the amount at index
  // 17 below.
  content += "\rKarta\r";
  for (int i = 0; i < 23; ++i) {
    // Index 0 belongs to Gotówka and index 17 to Karta. Index 22 is amount 23, which has no text
    // of its own.
    content += i == 0 ? "12.50/" : i == 17 ? "3/" : i == 22 ? "1/" : "0/";
  }
  return content + "A\rB\rKoniec\rZ\r";
}

TEST_F(CustomReportTest, TheReportWithTotalsPairsLineTextsWithAmounts) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf(fReport()), 0);
  // An amount without a text is printed under its position, here KWOTA 23. The pairs that are
  // empty and zero leave no line.
  const std::vector<std::string> expected = {
      rule('='),
      "             RAPORT KASJERA",
      rule('-'),
      "Kasa 1",
      "Jan",
      "Gotówka                            12.50",
      "Karta                               3.00",
      "KWOTA 23                            1.00",
      "A",
      "B",
      "Koniec",
      "Z",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
}

TEST_F(CustomReportTest, TheSummaryReportLaysOutItsThreeLists) {
  // One A entry (a text and two amounts), one B entry, one C entry number 7.
  const std::string content =
      "1;1;1;212;7#mT1\rT2\rT3\rT4\rT5\rPozycja C\rPozycja A\rPozycja B\r"
      "1/0/0/0/0/2/0/3/0/4/0/X\rY\rZ\r";
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf(content), 0);
  // Of the eleven amounts, eight belong to the fixed part and three to the entries. The entries
  // follow in the order C, A, B: the sixth amount, 2, is C's, and the eighth and tenth, 3 and 4,
  // are A's, with a fixed amount between them; B has none. The first amount is printed as KWOTA 1,
  // and the zeros are left out.
  const std::vector<std::string> expected = {
      rule('='),
      "            RAPORT ZBIORCZY",
      rule('-'),
      "T1",
      "T2",
      "T3",
      "T4",
      "T5",
      "nr 7 Pozycja C                      2.00",
      "Pozycja A                      3.00 4.00",
      "Pozycja B",
      "KWOTA 1                             1.00",
      "X",
      "Y",
      "Z",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
}

// With no entries there remain five texts, eight amounts and three texts. Seven amounts are one
// too few, and 213 in place of 212 is refused as a parameter although the data is complete.
TEST_F(CustomReportTest, TheSummaryReportWithEmptyListsNeedsItsFixedPartsOnly) {
  EXPECT_EQ(refusalOf("0;0;0;212#m\r\r\r\r\r0/0/0/0/0/0/0/0/\r\r\r"), 0);
  EXPECT_EQ(refusalOf("0;0;0;212#m\r\r\r\r\r0/0/0/0/0/0/0/\r\r\r"), errors::kAmountOrText);
  EXPECT_EQ(refusalOf("0;0;0;213#m\r\r\r\r\r0/0/0/0/0/0/0/0/\r\r\r"), errors::kParameter);
}

TEST_F(CustomReportTest, TheShiftReportNamesTheLoggedInCashier) {
  // Logged in before the mark, so that the login's own print stays out of the comparison. The name
  // comes from this login, as the report command carries only "Kasa 1".
  command("1#pJan Kowalski\r7\r");
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0#tKasa 1\r"), 0);
  const std::vector<std::string> expected = {
      rule('='), "             RAPORT ZMIANY", rule('-'), "Jan Kowalski", "Kasa 1", rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
}

TEST_F(CustomReportTest, RequestsAndRangesAreNotedOnTheRoll) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("@PR1/2/Tekst\r\r"), 0);
  ASSERT_EQ(refusalOf("@PMR3/4/A\rB\r"), 0);
  ASSERT_EQ(refusalOf("1$o5/20//"), 0);
  ASSERT_EQ(refusalOf("2$o24-05-01\r24-05-31\rAB/"), 0);
  ASSERT_EQ(refusalOf("3$o"), 0);
  // The blank before the first closing bracket comes from the empty second text. A range's option
  // is printed only when it is given, and form 3 has no range at all.
  const std::vector<std::string> expected = {
      "[@PR 1/2 Tekst ]",
      "[@PMR 3/4 A B]",
      "[zakres 1: od 5 do 20]",
      "[zakres 2: od 24-05-01 do 24-05-31, opcja AB]",
      "[zakres 3]",
  };
  EXPECT_EQ(paperSince(before), expected);
}

struct CustomRefusal {
  const char* name;
  std::string refused;
  int errorNumber;
};

class CustomRefusalTest : public CustomReportTest,
                          public testing::WithParamInterface<CustomRefusal> {};

TEST_P(CustomRefusalTest, RefusesWithTheFittingError) {
  EXPECT_EQ(refusalOf(GetParam().refused), GetParam().errorNumber);
}

// The parameters are checked before the data: "8;4;5" comes with data that is too short as well,
// yet the parameter error is reported. "1$o5/20/" lacks only the last slash of the form accepted
// above, the one that ends the empty option.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CustomRefusalTest,
    testing::Values(
        CustomRefusal{"CashierReportOneText", "0#kKasa 1\r", errors::kCashierDataOrText},
        CustomRefusal{"ReportWithTotalsShort", "8;4;4#fA\rB\r1/", errors::kAmountOrText},
        CustomRefusal{"ReportWithTotalsOtherParameters", "8;4;5#fA\rB\r", errors::kParameter},
        CustomRefusal{"ShiftReportParameter", "1#t", errors::kParameter},
        CustomRefusal{"RequestWithoutNumbers", "@PRA\rB\r", errors::kParameter},
        CustomRefusal{"RangeWithLettersForNumbers", "1$oa/b//", errors::kReportRange},
        CustomRefusal{"RangeWithoutOptionSlash", "1$o5/20/", errors::kReportRange}),
    [](const testing::TestParamInfo<CustomRefusal>& info) { return std::string(info.param.name); });

TEST_F(CustomReportTest, CustomReportsWaitForTheOpenReceipt) {
  openReceipt();
  // One open receipt serves the whole loop, so a refusal must also leave that receipt open for the
  // next command.
  for (const std::string& content : {std::string("0#kA\rB\r"), fReport(), std::string("0#t"),
                                     std::string("@PR1/2/A\rB\r"), std::string("3$o")}) {
    EXPECT_EQ(refusalOf(content), errors::kForbiddenInThisMode) << content;
  }
}

using CashTest = ReportTest;

TEST_F(CashTest, CashInAndOutMoveTheDrawer) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0#i12.50/Kasa 1\rJan\r"), 0);
  const std::vector<std::string> expected = {
      rule('='),
      "             WPŁATA DO KASY",
      rule('-'),
      "Kasa 1",
      "Jan",
      "KWOTA                              12.50",
      "STAN KASY                          12.50",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
  // The texts may be left out. 12.50 - 5.00 leaves 7.50 in the drawer.
  ASSERT_EQ(refusalOf("0#d5/"), 0);
  EXPECT_EQ(paper.lastLines(2)[0], "STAN KASY                           7.50");
  EXPECT_EQ(model.state().cashDrawer, 750);
  EXPECT_EQ(model.state().cashIns, 1);
  EXPECT_EQ(model.state().cashOuts, 1);
}

TEST_F(CashTest, SalesGoIntoTheDrawerAndStayOverTheDailyReport) {
  sellReceipt("A", "7");
  command("0#r");
  EXPECT_EQ(model.state().cashDrawer, 700);
  // Paying out exactly what the drawer holds is allowed; the refusal begins one grosz above, as
  // the case MoreOutThanIn shows.
  EXPECT_EQ(refusalOf("0#d7/"), 0);
  EXPECT_EQ(model.state().cashDrawer, 0);
}

struct CashRefusal {
  const char* name;
  std::string refused;
  int errorNumber;
};

class CashRefusalTest : public CashTest, public testing::WithParamInterface<CashRefusal> {};

TEST_P(CashRefusalTest, LeavesTheDrawerAlone) {
  // Puts 10.00 in first, so that a refused command that still changed the drawer in either
  // direction would be noticed.
  ASSERT_EQ(refusalOf("0#i10/"), 0);
  EXPECT_EQ(refusalOf(GetParam().refused), GetParam().errorNumber);
  EXPECT_EQ(model.state().cashDrawer, 1000);
}

// 10.01 is one grosz more than the drawer holds. The overflow case would bring it to 99999999.90 +
// 10.00 = 100000009.90. A missing amount and a text without its end both give the cash-in error,
// while a missing parameter has its own.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CashRefusalTest,
    testing::Values(CashRefusal{"MoreOutThanIn", "0#d10.01/", errors::kCashState},
                    CashRefusal{"ZeroIn", "0#i0/", errors::kCashInAmount},
                    CashRefusal{"NegativeOut", "0#d-1/", errors::kCashOutAmount},
                    CashRefusal{"NoAmount", "0#iKasa\r", errors::kCashInAmount},
                    CashRefusal{"TextWithoutItsEnd", "0#i1/Kasa", errors::kCashInAmount},
                    CashRefusal{"BeyondWhatTheDrawerHolds", "0#i99999999.90/",
                                errors::kCashOverflow},
                    CashRefusal{"WithoutParameter", "#i1/", errors::kParameter}),
    [](const testing::TestParamInfo<CashRefusal>& info) { return std::string(info.param.name); });

TEST_F(CashTest, CashMovementsWaitForTheOpenReceipt) {
  openReceipt();
  EXPECT_EQ(refusalOf("0#i1/"), errors::kForbiddenInThisMode);
  EXPECT_EQ(refusalOf("0#d1/"), errors::kForbiddenInThisMode);
}

using CashierTest = ReportTest;

TEST_F(CashierTest, TheCashierLogsInAndOutAndCanBeAskedFor) {
  EXPECT_EQ(command("1#p"), "\x1bP1#P;;0\x1b\\") << "nobody logged in";
  // The literal is split because "ada" consists of hexadecimal digits and would otherwise be read
  // as part of the escape \x9C.
  ASSERT_EQ(refusalOf("3#pJan \x9C"
                      "ada\r7\r"),
            0);
  // The answer gives back the name's bytes unchanged, then the number 7 and the 3 from the login
  // command.
  EXPECT_EQ(command("1#p"),
            "\x1bP1#PJan \x9C"
            "ada;7;3\x1b\\");
  // On paper the byte \x9C becomes Ł, unlike in the answer above.
  EXPECT_EQ(paper.lastLines(3),
            (std::vector<std::string>{rule('-'), "KASJER: Jan Łada (nr 7)", rule('-')}));
  ASSERT_EQ(refusalOf("0#qJan \x9C"
                      "ada\r7\r"),
            0);
  EXPECT_EQ(paper.lastLines(2)[0], "KONIEC ZMIANY: Jan Łada (nr 7)");
  EXPECT_EQ(command("1#p"), "\x1bP1#P;;0\x1b\\");
}

// The payout fails because the drawer is empty. The query after it succeeds, but must not
// overwrite the result that the status byte reports.
TEST_F(CashierTest, AskingForTheCashierLeavesTheReportOfAFailedCommandAlone) {
  command("0#d1/");
  command("1#p");
  // The mask leaves the other bits of the status byte out of the test.
  EXPECT_EQ(enq() & 0x06, 0x02);
}

// An empty name, a missing number and a backslash in the name are all text errors. "1#p" without
// texts is the query, so these count as login attempts only because texts follow.
TEST_F(CashierTest, ACashierChangeIsRefusedWhenItCannotBe) {
  EXPECT_EQ(refusalOf("1#p\r7\r"), errors::kCashierText);
  EXPECT_EQ(refusalOf("1#pJan\r"), errors::kCashierText);
  EXPECT_EQ(refusalOf("1#pJan\\\r7\r"), errors::kCashierText);
  EXPECT_EQ(refusalOf("1#qJan\r7\r"), errors::kParameter);
  openReceipt();
  EXPECT_EQ(refusalOf("1#pJan\r7\r"), errors::kForbiddenInThisMode);
  // None of the refused logins may have taken effect in part.
  EXPECT_FALSE(model.state().cashier.loggedIn);
}

}  // namespace
}  // namespace tavo_sim
