// A sales day through the library: receipts, cash movements, the daily
// report and the periodic ones, the reports of the POS's own lines and the
// cashier, with the refusals the printer gives when they cannot be.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/receipt_records.h"

namespace tavo {
namespace e2e {
namespace {

namespace fs = std::filesystem;

// Plays a sales day against the virtual printer: receipts and cash movements build up the day, a
// daily report closes it, and periodic reports read the closed days back. Helpers fill a zeroed
// request and return the library's result, and those that pass TAVO_ERROR_QUERY give back the
// printer's own error code. Tests then look at the paper, the last error, the log and the counters
// behind control.command. Order matters, since a periodic report covers only daily reports already
// made and cash can leave only after it came in.
class Reports : public LoggedPrinterTest {
 protected:
  void SetUp() override {
    LoggedPrinterTest::SetUp();
    // A skip in the base SetUp ends only that function, so without this return the date command
    // would still be sent.
    if (IsSkipped()) return;
    // A fixed printer date lets the report header be compared word for word.
    ASSERT_EQ(control.command("date 2024-05-17"), "ok");
  }

  // A verified receipt of one item.
  int32_t sellReceipt(const char* name, const char* rate, int64_t value) {
    ReceiptBegin begin = receiptBegin();
    // A failure at the opening or the item returns -1 at once and leaves the receipt open.
    // Otherwise the caller gets the closing's result, which includes the verdict of the amount
    // check requested here.
    if (tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK) != 0) return -1;
    ReceiptLine line = itemLine(name, value, rate);
    if (tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0) != 0) return -1;
    ReceiptEnd end = receiptEnd(value);
    return tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  }

  // Cash in and cash out share one record; only `code` tells them apart. The amount is in grosze,
  // and the texts are copied unchecked, so they must fit their fields.
  int32_t moveCash(int32_t code, int64_t amount, const char* text1 = "", const char* text2 = "") {
    CashMoveRequest request;
    std::memset(&request, 0, sizeof request);
    request.amount = amount;
    std::strcpy(request.text1, text1);
    std::strcpy(request.text2, text2);
    return tavo_ioctrl(code, &request, 0, TAVO_ERROR_QUERY);
  }

  // With the date left empty the report is dated by the printer's own clock, which SetUp fixed at
  // 2024-05-17.
  int32_t dailyReport(const char* year = "", const char* month = "", const char* day = "") {
    DailyReportRequest request;
    std::memset(&request, 0, sizeof request);
    std::strcpy(request.year, year);
    std::strcpy(request.month, month);
    std::strcpy(request.day, day);
    std::strcpy(request.text1, "Kasa 1");
    return tavo_ioctrl(TAVO_CODE_DAILY_REPORT, &request, 0, TAVO_ERROR_QUERY);
  }

  static PeriodicReportRequest periodic(int32_t kind) {
    PeriodicReportRequest request;
    std::memset(&request, 0, sizeof request);
    request.reportKind = kind;
    return request;
  }

  int32_t periodicByDates(const char* from, const char* to, int32_t kind) {
    PeriodicReportRequest request = periodic(kind);
    // "YYMMDD"
    std::memcpy(request.fromYear, from, 2);
    // Takes the date apart by position: "240531" gives 24, 05 and 31. These copies write no
    // terminator and rely on the record zeroed in periodic(), and both strings must hold at least
    // six characters.
    std::memcpy(request.fromMonth, from + 2, 2);
    std::memcpy(request.fromDay, from + 4, 2);
    std::memcpy(request.toYear, to, 2);
    std::memcpy(request.toMonth, to + 2, 2);
    std::memcpy(request.toDay, to + 4, 2);
    return tavo_ioctrl(TAVO_CODE_PERIODIC_REPORT_BY_DATE, &request, 0, TAVO_ERROR_QUERY);
  }

  // The numbers travel as text, so a reversed range such as "3" to "1" reaches the printer and is
  // judged there.
  int32_t periodicByNumbers(const char* from, const char* to, int32_t kind) {
    PeriodicReportRequest request = periodic(kind);
    std::strcpy(request.fromNumber, from);
    std::strcpy(request.toNumber, to);
    return tavo_ioctrl(TAVO_CODE_PERIODIC_REPORT_BY_NUMBER, &request, 0, TAVO_ERROR_QUERY);
  }
};

TEST_F(Reports, ADayOfTwoReceiptsACashInAndADailyReport) {
  ASSERT_EQ(control.command("set-totals 100000 0"), "ok");
  ASSERT_EQ(sellReceipt("Chleb", "A", 700), 0);
  ASSERT_EQ(moveCash(TAVO_CODE_CASH_IN, 5000, "Kasa 1", "Jan"), 0);
  ASSERT_EQ(sellReceipt("Mleko", "B", 300), 0);
  EXPECT_EQ(dailyReport(), 0);

  // The drawer line is the cash-in plus both sales: 50.00 + 7.00 + 3.00 = 60.00. The cash-in
  // counts neither as a sale nor as a receipt.
  const std::vector<std::string> report = {
      std::string(40, '='),
      "         RAPORT FISKALNY DOBOWY",
      "nr 1                          2024-05-17",
      std::string(40, '-'),
      "SPRZEDAŻ A 23.00%                   7.00",
      "SPRZEDAŻ B 8.00%                    3.00",
      std::string(40, '-'),
      "SUMA PLN                           10.00",
      "PARAGONY                               2",
      "FAKTURY                                0",
      "ANULOWANE                              0",
      "GOTÓWKA W KASIE                    60.00",
      "Kasa 1",
      std::string(40, '='),
  };
  const std::vector<std::string> lines = paper();
  // Without this check, stepping back from the end by the report's length could pass the start of
  // a shorter printout.
  ASSERT_GE(lines.size(), report.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(report.size()),
                                     lines.end()),
            report);
  EXPECT_TRUE(printed("             WPŁATA DO KASY"));
  // The report starts a new day: receipts and sales return to zero while the count of reports goes
  // up to 1.
  EXPECT_EQ(control.command("day"), "reports=1 receipts=0 invoices=0 cancelled=0 sales=0");

  // The running totals of the amount check carry on over the report.
  EXPECT_EQ(sellReceipt("Woda", "A", 200), 0);
  // 100000 + 700 + 300 + 200 = 101200, so the report did not reset this total and the amount check
  // still passes after it.
  EXPECT_EQ(control.command("totals"), "receipt=101200 invoice=0");
}

TEST_F(Reports, ADailyReportDuringAnOpenReceiptIsRefusedWithItsMessage) {
  ReceiptBegin begin = receiptBegin();
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), 0);
  EXPECT_EQ(dailyReport(), 1031);
  const LastError error = lastError();
  EXPECT_EQ(error.code, 1031);
  EXPECT_STREQ(error.message, "Rozkaz zakazany w tym trybie");
  EXPECT_NE(logText().find("MSG Blad! Rozkaz zakazany w tym trybie"), std::string::npos);
  // The ten characters include the space after the digit, so the count is exactly 0: the refused
  // report was not counted.
  EXPECT_EQ(control.command("day").substr(0, 10), "reports=0 ");
}

TEST_F(Reports, ADailyReportWithAnImpossibleDateIsRefused) {
  // 30 February does not exist, even in the leap year 2024.
  EXPECT_EQ(dailyReport("24", "02", "30"), 7);
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  daty");
}

TEST_F(Reports, PeriodicReportsCoverTheDailyReportsOfTheirRange) {
  ASSERT_EQ(sellReceipt("Chleb", "A", 700), 0);
  ASSERT_EQ(dailyReport("24", "05", "17"), 0);
  ASSERT_EQ(sellReceipt("Mleko", "B", 300), 0);
  // The date given in the request is the one recorded: report 2 is listed under 2024-05-20
  // although the printer's clock stands at 17 May.
  ASSERT_EQ(dailyReport("24", "05", "20"), 0);

  EXPECT_EQ(periodicByDates("240501", "240531", 0), 0);
  EXPECT_TRUE(printed("      od 2024-05-01 do 2024-05-31"));
  EXPECT_TRUE(printed("nr 2 2024-05-20                     3.00"));
  EXPECT_TRUE(printed("SUMA PLN                           10.00"));

  // Both ends of the range count, so 2 to 2 covers exactly one report. Kind 1 prints the number of
  // reports covered, whereas the kind 0 report above is checked for a line per daily report and
  // the sum 7.00 + 3.00.
  EXPECT_EQ(periodicByNumbers("2", "2", 1), 0);
  EXPECT_TRUE(printed("            od nr 2 do nr 2"));
  EXPECT_TRUE(printed("RAPORTY DOBOWE                         1"));
}

TEST_F(Reports, APeriodicReportWithoutDailyReportsIsRefused) {
  EXPECT_EQ(periodicByDates("240501", "240531", 0), 1025);
  EXPECT_STREQ(lastError().message, "Brak raport\xF3w w tym zakresie");
  // No daily report exists here either, yet the code is 1024 and not 1025: the order of the range
  // is judged before its contents.
  EXPECT_EQ(periodicByNumbers("3", "1", 0), 1024);
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  zakresu raportu");
}

TEST_F(Reports, CashOutBeyondTheDrawerIsRefused) {
  ASSERT_EQ(moveCash(TAVO_CODE_CASH_IN, 1000), 0);
  // One grosz more than the drawer holds. The refusal must leave the drawer untouched, so the
  // later 400 leaves 1000 - 400 = 600.
  EXPECT_EQ(moveCash(TAVO_CODE_CASH_OUT, 1001), 1013);
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  stanu kasy");
  EXPECT_EQ(moveCash(TAVO_CODE_CASH_OUT, 400, "Kasa 1"), 0);
  EXPECT_EQ(control.command("cash"), "cash=600");
  EXPECT_TRUE(printed("STAN KASY                           6.00"));
}

TEST_F(Reports, TheCashierLogsInAndIsNamedByThePrinter) {
  PFrameRequest login;
  std::memset(&login, 0, sizeof login);
  login.param1 = 2;
  std::strcpy(login.text1,
              "Jan \xA3"
              "ada");  // Windows-1250 "Ł"
  std::strcpy(login.text2, "7");
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_P_FRAME, &login, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_TRUE(printed("KASJER: Jan Łada (nr 7)"));

  PAnswer who;
  std::memset(&who, 0, sizeof who);
  // The request takes no record; the answer is fetched by the read that follows. It returns the
  // name, the number text and param1 of the login, here 2.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_P1_FRAME, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_P_ANSWER_READ, &who, 0, 0), 0);
  EXPECT_STREQ(who.text1,
               "Jan \x9C"
               "ada")
      << "stored as received, in the printer's character set";
  EXPECT_STREQ(who.text2, "7");
  EXPECT_EQ(who.number, 2);

  // The same record sent as the Q frame ends the login: the next query finds an empty name and the
  // number 0.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_Q_FRAME, &login, 0, TAVO_ERROR_QUERY), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_P1_FRAME, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_P_ANSWER_READ, &who, 0, 0), 0);
  EXPECT_STREQ(who.text1, "");
  EXPECT_EQ(who.number, 0);
}

TEST_F(Reports, ACashierWithoutANameIsRefused) {
  PFrameRequest login;
  std::memset(&login, 0, sizeof login);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_P_FRAME, &login, 0, TAVO_ERROR_QUERY), 33);
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  tekstu zmiany kasjera");
}

TEST_F(Reports, TheReportsOfThePosOwnLinesArePrinted) {
  KReportRequest k;
  std::memset(&k, 0, sizeof k);
  std::strcpy(k.text1, "Kasa 1");
  std::strcpy(k.text2, "Jan Kowalski");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_K_REPORT, &k, 0, TAVO_ERROR_QUERY), 0);

  FReportRequest f;
  std::memset(&f, 0, sizeof f);
  std::strcpy(f.text1, "Kasa 2");
  std::strcpy(f.lineTexts[0], "Got\xF3wka");  // Windows-1250 "ó"
  // Amounts are whole grosze, so 12345 is printed as 123.45.
  f.amounts[0] = 12345;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_F_REPORT, &f, 0, TAVO_ERROR_QUERY), 0);

  MReportRequest m;
  std::memset(&m, 0, sizeof m);
  // Each count says how many entries of its arrays are filled. A C line joins number, text and one
  // amount (7, 200 gives "nr 7" and 2.00); an A line has two amounts, 300 and 400, printed as 3.00
  // 4.00.
  m.cCount = 1;
  m.cNumbers[0] = 7;
  std::strcpy(m.cTexts[0], "Pozycja C");
  m.cAmounts[0] = 200;
  m.aCount = 1;
  std::strcpy(m.aTexts[0], "Pozycja A");
  m.aAmounts1[0] = 300;
  m.aAmounts2[0] = 400;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_M_REPORT, &m, 0, TAVO_ERROR_QUERY), 0);

  TReportRequest t;
  std::memset(&t, 0, sizeof t);
  std::strcpy(t.text2, "Zmiana 2");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_T_REPORT, &t, 0, TAVO_ERROR_QUERY), 0);

  const std::vector<std::string> lines = paper();
  // Looks for a whole line anywhere in one snapshot of the paper, so neither the order of the four
  // reports nor the lines between them are checked.
  const auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("Jan Kowalski"));
  EXPECT_TRUE(has("Gotówka                           123.45"));
  EXPECT_TRUE(has("nr 7 Pozycja C                      2.00"));
  EXPECT_TRUE(has("Pozycja A                      3.00 4.00"));
  EXPECT_TRUE(has("             RAPORT ZMIANY"));
  EXPECT_TRUE(has("Zmiana 2"));
}

TEST_F(Reports, RequestsAndRangeFramesAreTakenAndNoted) {
  PrRequest pr;
  std::memset(&pr, 0, sizeof pr);
  pr.number1 = 1;
  pr.number2 = 2;
  std::strcpy(pr.text1, "Tekst");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_PR_REQUEST, &pr, 0, TAVO_ERROR_QUERY), 0);
  PmrRequest pmr;
  std::memset(&pmr, 0, sizeof pmr);
  pmr.number1 = 3;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_PMR_REQUEST, &pmr, 0, TAVO_ERROR_QUERY), 0);

  ORangeRequest range;
  std::memset(&range, 0, sizeof range);
  range.selector = 1;
  range.fromNumber = 5;
  // Above 2147483647, the largest signed 32-bit value, so a narrowed number would show in the
  // printed range.
  range.toNumber = 3000000000LL;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_RANGE_BY_NUMBER, &range, 0, TAVO_ERROR_QUERY), 0);
  // The record is reused with the numbers still set; the frame by text prints only the two texts
  // and the option.
  range.selector = 2;
  std::strcpy(range.fromText, "24-05-01");
  std::strcpy(range.toText, "24-05-31");
  std::strcpy(range.option, "AB");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O_RANGE_BY_TEXT, &range, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_O3, nullptr, 0, TAVO_ERROR_QUERY), 0);

  const std::vector<std::string> expected = {
      "[@PR 1/2 Tekst ]",
      "[@PMR 3/0  ]",
      "[zakres 1: od 5 do 3000000000]",
      "[zakres 2: od 24-05-01 do 24-05-31, opcja AB]",
      "[zakres 3]",
  };
  // Comparing the whole paper also fixes the order and rules out extra lines. In the @PMR line the
  // unset second number shows as 0 and the two empty texts leave two spaces.
  EXPECT_EQ(paper(), expected);
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
