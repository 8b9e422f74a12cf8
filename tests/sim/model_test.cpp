// The printer model fed bytes directly: answers byte for byte, state and
// faults.

#include <gtest/gtest.h>

#include "core/checksum.h"
#include "core/printer_errors.h"
#include "core/printer_model.h"
#include "sim_process.h"

namespace tavo_sim {
namespace {

using sim_test::frame;

// The seven amounts after field 17 of a "#X" answer, summed the way the
// library does: fields split at ';', '/' or CR, points removed, low 32 bits.
std::int64_t totalsAsTheLibraryReadsThem(const std::string& answer) {
  // A missing tag gives -1 and not 0, because several tests expect totals of exactly 0 and an
  // absent answer must not pass as an empty printer.
  const std::size_t tag = answer.find("#X");
  if (tag == std::string::npos) return -1;
  std::vector<std::string> fields(1);
  // Stops once a 26th field begins, so the serial number at the end of the answer is not
  // collected. The amounts summed below are fields 18 to 24, and field 25 repeats their sum.
  for (std::size_t i = tag + 2; i < answer.size() && fields.size() <= 25; ++i) {
    const char c = answer[i];
    if (c == ';' || c == '/' || c == '\r') {
      fields.emplace_back();
    } else if (c != '.') {
      // Dropping the point turns an amount with two decimals into grosze: 7.00 becomes 700.
      fields.back() += c;
    }
  }
  std::int64_t sum = 0;
  // Field numbers count from 1, hence the index field - 1. The second bound ends the sum early on
  // a short answer instead of reading past the vector.
  for (std::size_t field = 18; field <= 24 && field <= fields.size(); ++field) {
    // The narrowing keeps the low 32 bits of each amount, so 2147483648 counts as -2147483648. The
    // sum itself is 64 bits wide and does not wrap.
    sum += static_cast<std::int32_t>(std::stoll(fields[field - 1]));
  }
  return sum;
}

// gtest builds a new fixture for each test, so the faults, the paper and the printer's totals
// start afresh every time. Tests arm a fault by assigning to the faults member after the model
// exists, and the model also switches used-up faults off there.
class PrinterModelTest : public testing::Test {
 protected:
  std::string send(const std::string& bytes) { return model.feed(bytes); }
  std::string command(const std::string& content) { return send(frame(content, true)); }
  std::string query(const std::string& content) { return send(frame(content)); }
  // Gives 0 unless exactly one byte came back. Silence, or extra bytes before the status byte,
  // therefore fail a comparison with a real status value.
  unsigned char status(char request) {
    const std::string answer = send(std::string(1, request));
    return answer.size() == 1 ? static_cast<unsigned char>(answer[0]) : 0;
  }
  std::int64_t receiptTotals() { return totalsAsTheLibraryReadsThem(query("23#s")); }
  std::int64_t invoiceTotals() { return totalsAsTheLibraryReadsThem(query("22#s")); }

  // Sells two pieces at 3.50, 7.00 in rate A, and leaves the receipt open. The test chooses how it
  // ends: closed, cancelled or refused.
  void sellBread() {
    command("0;1;0;1;0$hSklep\r\r");
    command("1;0;0^lChleb\rziarnisty\r2 szt\rA/3.50/7/");
  }

  Faults faults;
  PaperRoll paper;
  // Declared after the two objects it is built from, since members are initialised in the order of
  // their declaration.
  PrinterModel model{faults, paper};
};

TEST_F(PrinterModelTest, AnswersTheIdentificationQuery) {
  EXPECT_EQ(query("#v"), "\x1bP1#RTAVO SIM;1.0.0\x1b\\");
}

TEST_F(PrinterModelTest, AnswersStatusBytesOfAnIdlePrinter) {
  EXPECT_EQ(status('\x10'), 0x74);
  // In the ENQ byte 0x04 stands for an executed command, 0x02 for a failed one and 0x08 for an
  // open document. Idle is 0x65, the same inside a receipt is 0x6D, and a failure is 0x63 outside
  // a document or 0x6B inside one.
  EXPECT_EQ(status('\x05'), 0x65);
  EXPECT_EQ(send("\x1a"), "\x1bP1@s0;0;0;80000001\x1b\\");
}

TEST_F(PrinterModelTest, AnswersTheTotalsQueriesInTheTotalsLayout) {
  // Nine counts, seven amounts and one more count fill fields 1 to 17. Then come the seven rate
  // amounts, their sum and the serial number. The parsing helper depends on these positions.
  const std::string zero =
      "\x1bP1#X0;0;0;0;0;0;0;0;0;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;"
      "0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;TVS0000000001\x1b\\";
  EXPECT_EQ(query("23#s"), zero);
  EXPECT_EQ(query("22#s"), zero);
}

TEST_F(PrinterModelTest, AnswersTheFiscalMemoryAndPortQueries) {
  EXPECT_EQ(query("210#s"), "\x1bP1#XPF;TVS0000000001;0;0;2100;2100\x1b\\");
  EXPECT_EQ(query("50$i"), "\x1bP50$ITCP\x1b\\");
}

TEST_F(PrinterModelTest, AReceiptRaisesTheReceiptTotalsByItsClosingTotal) {
  command("243;0$r");
  EXPECT_EQ(receiptTotals(), 0);
  sellBread();
  EXPECT_EQ(status('\x05'), 0x6D) << "in a document, last command executed";
  command("0;0;0;0;0;0$e\r0/7/0/");
  EXPECT_EQ(status('\x05'), 0x65);
  EXPECT_EQ(query("23#s"),
            "\x1bP1#X1;0;0;0;0;0;0;0;0;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;"
            "7.00;0.00;0.00;0.00;0.00;0.00;0.00;7.00;TVS0000000001\x1b\\");
  // Receipts and invoices have separate totals, so a closed receipt must leave the invoice side at
  // 0.
  EXPECT_EQ(invoiceTotals(), 0);
}

TEST_F(PrinterModelTest, TotalsSpreadOverRatesStillSumToTheBookedAmount) {
  command("0;0;0;1;0$h\r");
  command("1;0;0^lA\r1\rA/10/10/");
  command("1;0;0^lB\r1\rB/5/5/");
  command("1;0;0^lE\r1\rE/2.50/2.50/");
  // Ten per cent of 17.50 is 1.75 and comes wholly off rate A, the first line sold: 10.00 becomes
  // 8.25, and 8.25 + 5.00 + 2.50 gives 15.75.
  command("0;10;0;0;1;0$e\r0/17.50/0/");
  EXPECT_EQ(receiptTotals(), 1575);
  EXPECT_NE(query("23#s").find(";8.25;5.00;0.00;0.00;2.50;0.00;0.00;15.75;"), std::string::npos);
}

// A discount that the closing gives over the whole receipt is booked to
// the rate of the first item line: here B, though A comes after it.
TEST_F(PrinterModelTest, AClosingDiscountGoesToTheRateOfTheFirstLine) {
  command("0;0;0;1;0$h\r");
  command("1;0;0^lB\r1\rB/10/10/");
  command("1;0;0^lA\r1\rA/5/5/");
  command("1;0;0^lE\r1\rE/2.50/2.50/");
  command("0;10;0;0;1;0$e\r0/17.50/0/");
  EXPECT_EQ(status('\x05'), 0x65);
  // Amounts in grosze with rate A first. The discount of 175 comes off B, 1000 - 175 = 825, while
  // A keeps its 500. The running totals and the day's sales must both show it.
  const RateTotals expected = {500, 825, 0, 0, 250, 0, 0};
  EXPECT_EQ(model.state().receiptTotals, expected);
  EXPECT_EQ(model.state().day.sales, expected);
  EXPECT_NE(query("23#s").find(";5.00;8.25;0.00;0.00;2.50;0.00;0.00;15.75;"), std::string::npos);
}

// The name becomes part of the test's name, where gtest accepts only letters, digits and
// underscores. The expected totals include the 500 booked beforehand.
struct VerifiedClosing {
  const char* name;
  const char* closing;
  std::int64_t expectedTotals;
};

// The fixture brings the printer and testing::Test, the interface adds GetParam(). Deriving from
// testing::TestWithParam as well would bring in testing::Test twice.
class VerifiedClosingTest : public PrinterModelTest,
                            public testing::WithParamInterface<VerifiedClosing> {};

// Totals of 500 before a receipt of 250, closed in different ways.
TEST_P(VerifiedClosingTest, TotalsMatchTheLibrarysExpectation) {
  // Set directly in the state, without a receipt. A closing that overwrote the totals instead of
  // adding to them would show at once.
  model.state().receiptTotals[0] = 500;
  command("0;0;0;1;0$h\r");
  command("1;0;0^lX\r1\rA/2.50/2.50/");
  command(GetParam().closing);
  EXPECT_EQ(status('\x05'), 0x65);
  EXPECT_EQ(receiptTotals(), GetParam().expectedTotals);
}

// Each sum starts at 500. Plain adds 250. Ten per cent off adds 225. Five per cent, given in the
// third amount, would leave 237.5, and 237 is booked. The markup adds 250 + 150 = 400, and the
// discount of 0.50 adds 200.
INSTANTIATE_TEST_SUITE_P(
    Closings, VerifiedClosingTest,
    testing::Values(
        VerifiedClosing{"Plain", "0;0;0;0;0;0$e\r0/2.50/0/", 750},
        VerifiedClosing{"TenPerCentDiscount", "0;10;0;0;1;0$e\r0/2.50/0/", 725},
        VerifiedClosing{"RateFromAmount3", "0;0;0;0;1;0$e\r0/2.50/5/", 737},
        VerifiedClosing{"TransactionMarkup",
                        "5;0;1;4;0;0;0;0;0;0;0$x\r\r\r\r\r\r\r\r\r2.50/1.50/0/0/0/0/0/0/0/", 900},
        VerifiedClosing{"ExtendedDiscount", "0;0;0;0;3;0;0;0;0;0;0;$y\r\r\r2.50/0/0.50/0/0/", 700}),
    [](const testing::TestParamInfo<VerifiedClosing>& info) {
      return std::string(info.param.name);
    });

TEST_F(PrinterModelTest, AnInvoiceRaisesOnlyTheInvoiceTotals) {
  command("1;2;1;0;0;0;0;0;0;0;0$hNabywca\rL1\rL2\r\r\r\r\r\r\r\r");
  // Receipts and invoices are opened with the same mnemonic $h, so the kind is checked before
  // anything is sold.
  EXPECT_EQ(model.state().document.kind, DocumentKind::Invoice);
  command("1;0;0^lUsluga\r1\rA/100/100/");
  command("0;0;0;0;0;1;0;0;0$e\r\r\r\r0/100/0/");
  EXPECT_EQ(status('\x05'), 0x65);
  EXPECT_EQ(invoiceTotals(), 10000);
  EXPECT_EQ(receiptTotals(), 0);
  EXPECT_EQ(model.state().invoicesClosed, 1);
}

TEST_F(PrinterModelTest, TheReceiptFormClosingInAnInvoiceBooksTheInvoice) {
  command("1;0;1;0;0;0;0;0;0;0;0$h\r\r\r\r\r\r\r\r");
  command("0;0;0;0;0;0;0;0;0;0;0;0@c\r\r\r\r\r\r\r\r");
  // No item was sold, so the 300 comes from the total in this frame. The open document decides
  // which totals grow, not the form of the closing.
  command("0;0;0;0;0;0$e\r0/3/0/");
  EXPECT_EQ(invoiceTotals(), 300);
  EXPECT_EQ(receiptTotals(), 0);
}

TEST_F(PrinterModelTest, AWrongChecksumFailsTheCommandAndIsReportedByErrorQuery) {
  // Written out by hand because frame() would append the right checksum. The 00 before the
  // terminator is the wrong one.
  send("\x1bP0;1;0;1;0$h\r\r00\x1b\\");
  EXPECT_EQ(status('\x05'), 0x63) << "not executed, failure reported";
  EXPECT_EQ(query("#n"), "\x1bP1#E1032\x1b\\");
  EXPECT_FALSE(model.state().documentOpen());
}

TEST_F(PrinterModelTest, ADocumentFrameWithoutChecksumFailsToo) {
  // The checksum is left out here. The printer reports the same error, 1032, as for a wrong one,
  // although it takes queries and display texts without any.
  send(frame("0;1;0;1;0$h\r\r"));
  EXPECT_EQ(status('\x05'), 0x63);
  EXPECT_EQ(query("#n"), "\x1bP1#E1032\x1b\\");
}

// The commands in before bring the printer into the wanted state, in order. An empty list means
// the idle printer.
struct StateRefusal {
  const char* name;
  std::vector<std::string> before;
  std::string refused;
  int errorNumber;
};

class StateRefusalTest : public PrinterModelTest,
                         public testing::WithParamInterface<StateRefusal> {};

TEST_P(StateRefusalTest, RefusesWhatMakesNoSenseNow) {
  for (const std::string& content : GetParam().before) command(content);
  // Without this check a failed preparation could produce the refusal for another reason. An idle
  // printer passes too, as 0x65 has the 0x04 bit set.
  ASSERT_EQ(status('\x05') & 0x04, 0x04) << "the preparation went through";
  command(GetParam().refused);
  // The mask leaves out 0x08, because some refusals happen inside an open document and others
  // outside one.
  EXPECT_EQ(status('\x05') & 0x06, 0x02);
  EXPECT_EQ(query("#n"), "\x1bP1#E" + std::to_string(GetParam().errorNumber) + "\x1b\\");
}

// The error depends on the state as well as the command. The details frame is forbidden inside a
// receipt, but without a document it meets the same error as an item. Closing, cancelling and
// ending a transaction share the error for a missing receipt.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StateRefusalTest,
    testing::Values(
        StateRefusal{"ItemWithoutReceipt", {}, "1;0;0^lX\r1\rA/1/1/", errors::kTransactionModeOff},
        StateRefusal{
            "SecondOpening", {"0;0;0;1;0$h\r"}, "0;0;0;1;0$h\r", errors::kReceiptAlreadyOpen},
        StateRefusal{"ReceiptInsideInvoice",
                     {"1;0;1;0;0;0;0;0;0;0;0$h\r\r\r\r\r\r\r\r"},
                     "0;0;0;1;0$h\r",
                     errors::kReceiptAlreadyOpen},
        StateRefusal{"CloseWithoutReceipt", {}, "0;0;0;0;0;0$e\r0/1/0/", errors::kNoReceiptToClose},
        StateRefusal{"CancelWithoutReceipt", {}, "0$e", errors::kNoReceiptToClose},
        StateRefusal{"TransactionEndWithoutReceipt",
                     {},
                     "5;0;1;0;0;0;0;0;0;0;0$x\r\r\r\r\r\r\r\r\r0/0/0/0/0/0/0/0/0/",
                     errors::kNoReceiptToClose},
        StateRefusal{"DetailsInReceipt",
                     {"0;0;0;1;0$h\r"},
                     "0;0;0;0;0;0;0;0;0;0;0;0@c\r\r\r\r\r\r\r\r",
                     errors::kForbiddenInThisMode},
        StateRefusal{"DetailsWithoutDocument",
                     {},
                     "0;0;0;0;0;0;0;0;0;0;0;0@c\r\r\r\r\r\r\r\r",
                     errors::kTransactionModeOff},
        StateRefusal{
            "BadItemInReceipt", {"0;0;0;1;0$h\r"}, "1;0;0^lX\r1\rQ/1/1/", errors::kItemRate}),
    [](const testing::TestParamInfo<StateRefusal>& info) { return std::string(info.param.name); });

TEST_F(PrinterModelTest, ACancelledReceiptBooksNothing) {
  sellBread();
  // Cancelling uses the same mnemonic as closing, $e, but with a single parameter.
  command("0$eKlient zrezygnowal\r");
  EXPECT_EQ(status('\x05'), 0x65);
  EXPECT_EQ(receiptTotals(), 0);
  EXPECT_EQ(model.state().documentsCancelled, 1);
  EXPECT_FALSE(model.state().documentOpen());
}

TEST_F(PrinterModelTest, QueriesLeaveTheReportOfAFailedCommandAlone) {
  command("1;0;0^lX\r1\rA/1/1/");
  query("#v");
  query("23#s");
  // This frame behaves like a query here although it carries a checksum: it does not clear the
  // failure left by the refused item.
  command("243;0$r");
  query("#n");
  EXPECT_EQ(status('\x05'), 0x63);
}

TEST_F(PrinterModelTest, ASuccessfulCommandClearsTheFailureButNotTheErrorNumber) {
  command("1;0;0^lX\r1\rA/1/1/");
  command("0;0;0;1;0$h\r");
  EXPECT_EQ(status('\x05'), 0x6D);
  // The number of the last error outlives the next success, so it says something about the latest
  // command only while ENQ reports a failure.
  EXPECT_EQ(query("#n"), "\x1bP1#E21\x1b\\");
}

TEST_F(PrinterModelTest, UnknownCommandsAreAcceptedSilently) {
  // The refused item sets the failure bit first. The 0x65 at the end then shows that unknown
  // commands count as executed and are not just skipped.
  command("1;0;0^lX\r1\rA/1/1/");
  EXPECT_EQ(command("28;1$z"), "");
  EXPECT_EQ(send(frame("?QX")), "");
  EXPECT_EQ(status('\x05'), 0x65);
}

TEST_F(PrinterModelTest, UnknownSummaryAndInformationCodesGetNoAnswer) {
  EXPECT_EQ(query("7#s"), "");
  EXPECT_EQ(query("7$i"), "");
}

struct DleCase {
  DleReport report;
  unsigned char answer;
};

class DleFaultTest : public PrinterModelTest, public testing::WithParamInterface<DleCase> {};

TEST_P(DleFaultTest, ReportsTheChosenPrinterState) {
  faults.dle = GetParam().report;
  EXPECT_EQ(status('\x10'), GetParam().answer);
}

// Compared with the normal 0x74, paper out adds 0x02, a printer error adds 0x01 and offline takes
// 0x04 away.
INSTANTIATE_TEST_SUITE_P(Faults, DleFaultTest,
                         testing::Values(DleCase{DleReport::Ok, 0x74},
                                         DleCase{DleReport::PaperOut, 0x76},
                                         DleCase{DleReport::PrinterError, 0x75},
                                         DleCase{DleReport::Offline, 0x70}));

TEST_F(PrinterModelTest, ZFramesComeBeforeAnswerFramesOnly) {
  faults.zFrames = 2;
  EXPECT_EQ(query("#v"), "\x1bP1#Z\x1b\\\x1bP1#Z\x1b\\\x1bP1#RTAVO SIM;1.0.0\x1b\\");
  EXPECT_EQ(send("\x10"), "\x74");
  EXPECT_EQ(command("0;0;0;1;0$h\r"), "") << "commands get no answer, so no #Z either";
}

TEST_F(PrinterModelTest, ZFramesCanComeBeforeStatusBytesToo) {
  faults.zFrames = 1;
  faults.zFramesBeforeStatus = true;
  // Sent directly, because status() returns 0 for an answer longer than one byte.
  EXPECT_EQ(send("\x05"), "\x1bP1#Z\x1b\\\x65");
}

TEST_F(PrinterModelTest, FailNextHitsTheNextCommandButNotQueries) {
  // The fault passes over the queries and the 243;0$r frame and strikes the opening. The model
  // then clears it in the shared faults object, so the second opening succeeds.
  faults.failNext = FailNext{1037, ""};
  EXPECT_EQ(query("#v"), "\x1bP1#RTAVO SIM;1.0.0\x1b\\");
  command("243;0$r");
  query("23#s");
  command("0;0;0;1;0$h\r");
  EXPECT_EQ(status('\x05'), 0x63);
  EXPECT_EQ(query("#n"), "\x1bP1#E1037\x1b\\");
  EXPECT_FALSE(model.state().documentOpen());
  EXPECT_FALSE(faults.failNext);
  command("0;0;0;1;0$h\r");
  EXPECT_EQ(status('\x05'), 0x6D) << "only once";
}

TEST_F(PrinterModelTest, FailNextWithAMnemonicWaitsForThatFrame) {
  faults.failNext = FailNext{27, "$e"};
  sellBread();
  EXPECT_EQ(status('\x05'), 0x6D);
  command("0;0;0;0;0;0$e\r0/7/0/");
  // 0x6B means failed with the document still open: the refused closing leaves the receipt as it
  // was and books nothing.
  EXPECT_EQ(status('\x05'), 0x6B);
  EXPECT_EQ(query("#n"), "\x1bP1#E27\x1b\\");
  EXPECT_EQ(receiptTotals(), 0);
}

TEST_F(PrinterModelTest, FailNextCanHitAQueryByName) {
  faults.failNext = FailNext{1022, "#v"};
  EXPECT_EQ(query("#v"), "");
  // A query normally leaves the command status alone, but one hit by the fault gets no answer and
  // sets the failure bit.
  EXPECT_EQ(status('\x05'), 0x63);
}

TEST_F(PrinterModelTest, BookOffsetBooksADifferentAmount) {
  faults.bookOffset = -5;
  sellBread();
  command("0;0;0;0;0;0$e\r0/7/0/");
  // The offset is in grosze: 700 - 5 = 695.
  EXPECT_EQ(receiptTotals(), 695);
}

TEST_F(PrinterModelTest, ASilentPrinterNeitherAnswersNorActs) {
  faults.silent = true;
  EXPECT_EQ(send("\x10\x05\x1a"), "");
  EXPECT_EQ(query("#v"), "");
  command("0;0;0;1;0$h\r");
  EXPECT_FALSE(model.state().documentOpen());
  faults.silent = false;
  EXPECT_EQ(status('\x10'), 0x74);
}

TEST_F(PrinterModelTest, GarbageComesOnceBeforeTheNextAnswer) {
  faults.garbageBytes = 40;
  const std::string answer = send("\x10");
  // Forty garbage bytes and the status byte. The assertion also protects back() and the loop below
  // from an empty answer.
  ASSERT_EQ(answer.size(), 41u);
  EXPECT_EQ(answer.back(), '\x74');
  for (std::size_t i = 0; i + 1 < answer.size(); ++i) {
    const auto byte = static_cast<unsigned char>(answer[i]);
    // Garbage must not look like the start or end of a frame, nor like a status byte, or a reader
    // could not tell it from the real answer.
    EXPECT_FALSE(byte == 0x1B || byte == 0x5C || byte == '#' || (byte >= 0x60 && byte <= 0x77))
        << "byte " << i;
  }
  EXPECT_EQ(send("\x10"), "\x74");
}

TEST_F(PrinterModelTest, AHalfFrameIsForgottenWhenTheConnectionCloses) {
  send("\x1bP0;0;0;1;0$h");
  model.connectionClosed();
  // The rest of the frame, with the checksum of the whole content. Had the first half survived,
  // the two would form a valid opening and a receipt would be open.
  send("\r" + checksumDigits("0;0;0;1;0$h\r") + "\x1b\\");
  EXPECT_FALSE(model.state().documentOpen());
  EXPECT_EQ(query("#v").substr(0, 5), "\x1bP1#R");
}

TEST_F(PrinterModelTest, SeveralRequestsInOneReadAreAnsweredInOrder) {
  EXPECT_EQ(send("\x10" + frame("#v") + "\x05"), "\x74\x1bP1#RTAVO SIM;1.0.0\x1b\\\x65");
}

TEST_F(PrinterModelTest, ThePaperRollShowsTheReceiptInUtf8) {
  // The literal is split because a hex escape takes every hex digit that follows: without the
  // break, the d would be read as part of \xA2.
  command(
      "0;1;0;1;0$hKlient \x9C\xA2"
      "d\xA6\r\r");
  command("1;0;0^lMas\x92o\r\r1 kg\rA/12.50/12.50/-1/Rabat\r");
  command("0;0;0;0;0;0$e\r0/11.50/0/");
  const std::vector<std::string> lines = paper.lastLines(100);
  const std::vector<std::string> expected = {
      std::string(40, '='),
      "Klient Łódź",
      "            PARAGON FISKALNY",
      std::string(40, '-'),
      "Masło",
      "  1 kg x 12.50                   12.50 A",
      "  Rabat                            -1.00",
      std::string(40, '-'),
      "SUMA PLN                           11.50",
      "            KONIEC PARAGONU",
      std::string(40, '='),
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(PrinterModelTest, ThePaperRollShowsDisplayTextsAndRefusals) {
  // The form feed and the empty rows leave nothing on the paper, but the space after the colon
  // stays.
  send(frame("2$d\f\r\nWersja: \r\nTAVO SIM 1.0.0\r\n"));
  send(frame("3$d"));
  command("1;0;0^lX\r1\rA/1/1/");
  const std::vector<std::string> expected = {
      "[wyświetlacz] Wersja: ",
      "[wyświetlacz] TAVO SIM 1.0.0",
      "[wyświetlacz] (pusty)",
      "!! ^l odrzucony: błąd 21",
  };
  EXPECT_EQ(paper.lastLines(100), expected);
}

TEST_F(PrinterModelTest, ADisplayTextEndingLikeAChecksumKeepsItsLastCharacters) {
  const std::string text = "Razem: 1";
  // The text ends in exactly the digits that would be its valid checksum. Display frames may come
  // without one, so the model must not cut them off.
  send(frame("2$d" + text + checksumDigits("2$d" + text)));
  EXPECT_EQ(model.state().displayText, text + checksumDigits("2$d" + text));
}

TEST_F(PrinterModelTest, ReceiptEntriesOnTheDisplayMnemonicAreNoDisplayText) {
  sellBread();
  const std::size_t before = paper.linesPrinted();
  command("6$d2.50/3\r2\r");
  command("1$d");
  // Two frames, one new line: the entry is printed on the receipt, and neither frame reaches the
  // display.
  EXPECT_EQ(paper.linesPrinted(), before + 1);
  EXPECT_EQ(paper.lastLines(1)[0].find("[wyświetlacz]"), std::string::npos);
  EXPECT_EQ(model.state().displayText, "");
  EXPECT_EQ(status('\x05'), 0x6D);
}

}  // namespace
}  // namespace tavo_sim
