// Receipts, invoices and non-fiscal printouts beyond the plain receipt: the
// supplementary lines, the richer closings, the invoice header and the
// "$w" printouts, with what they print and what they refuse.

#include "core/printer_errors.h"
#include "model_fixture.h"

namespace tavo_sim {
namespace {

using DocumentTest = ModelTest;

// One accepted line and its paper lines. The content holds raw bytes as sent, while the printed
// lines are UTF-8 as the paper roll gives them.
struct PrintedLine {
  const char* name;
  std::string content;
  std::vector<std::string> printed;
};

class SupplementaryLineTest : public DocumentTest,
                              public testing::WithParamInterface<PrintedLine> {};

// The mark is taken after the receipt is opened, so its header stays out of the comparison. ENQ
// 0x6D differs from the idle 0x65 in bit 0x08, which is set while a document is open.
TEST_P(SupplementaryLineTest, IsPrintedInsideTheReceipt) {
  openReceipt();
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf(GetParam().content), 0);
  EXPECT_EQ(paperSince(before), GetParam().printed);
  EXPECT_EQ(enq(), 0x6D) << "the receipt stays open";
}

// Amounts end at column 40. A left text too long for that is neither cut nor wrapped: the
// cancelled deposit has 45 characters, then a space and 1.00. Quantities are printed as sent, so
// 1.50000000 keeps its zeros, and an empty quantity drops the "ilość" part. In the B line the
// first slash alone ends the amount, so "Bon/1" stays whole. The code of the Z line is read as
// Windows-1250, where \xB3 is ł, but the text of the E line is in the printer's own set, where
// \x91 is ę.
INSTANTIATE_TEST_SUITE_P(
    Lines, SupplementaryLineTest,
    testing::Values(
        PrintedLine{"NLine", "1$nNapiwek\r2/", {"Napiwek                             2.00"}},
        PrintedLine{"Payment", "1;0;0$L0/25/Karta\r", {"PŁATNOŚĆ Karta                     25.00"}},
        PrintedLine{
            "YLine", "1;0$Y1/0.50/Rabat na Chleb\r", {"Rabat na Chleb                 1.00 0.50"}},
        PrintedLine{"BLine", "1;2$b3/Bon/1\r", {"Bon/1                               3.00"}},
        PrintedLine{"ZLine",
                    "1;@zKupon\rAB\xB3"
                    "2\r1/2/",
                    {"Kupon                          1.00 2.00", "  kod ABł2"}},
        PrintedLine{"ELineWithoutParameters", "@eDzi\x91kujemy\r", {"Dziękujemy"}},
        PrintedLine{"ELineWithNumbers", "3;7;0;@eTekst\r9/", {"Tekst"}},
        PrintedLine{"DepositTaken", "6$d2.50/3\r2\r", {"Kaucja pobrana nr 3, ilość 2        2.50"}},
        PrintedLine{"DepositReturned", "10$d1/4\r\r", {"Kaucja zwrócona nr 4                1.00"}},
        PrintedLine{"DepositTakenCancelled",
                    "7$d1/4\r1.50000000\r",
                    {"Storno kaucji pobranej nr 4, ilość 1.50000000 1.00"}}),
    [](const testing::TestParamInfo<PrintedLine>& info) { return std::string(info.param.name); });

// The tip of 2.00, the deposit of 2.50 and the payment of 25.00 are printed but not added: the
// total and the day's sales of rate A both stay at 700 hundredths, the 7.00 sold.
TEST_F(DocumentTest, SupplementaryLinesAndDepositsLeaveTheTotalsToTheClosing) {
  openReceipt();
  sell("A", "7");
  command("1$nNapiwek\r2/");
  command("6$d2.50/3\r2\r");
  command("1;0;0$L0/25/Karta\r");
  closeReceipt("7");
  EXPECT_EQ(model.state().receiptTotals[0], 700);
  EXPECT_EQ(model.state().day.sales[0], 700);
}

// inReceipt says whether a receipt is opened first. It separates a line refused for the state of
// the printer from one refused for its own content.
struct LineRefusal {
  const char* name;
  bool inReceipt;
  std::string content;
  int errorNumber;
};

class LineRefusalTest : public DocumentTest, public testing::WithParamInterface<LineRefusal> {};

TEST_P(LineRefusalTest, RefusesWithTheFittingError) {
  if (GetParam().inReceipt) openReceipt();
  // Marked after the optional opening, so that the receipt's header is not counted and the refusal
  // note is the one new paper line.
  const std::size_t before = mark();
  EXPECT_EQ(refusalOf(GetParam().content), GetParam().errorNumber);
  ASSERT_EQ(paperSince(before).size(), 1u) << "only the refusal note";
  EXPECT_EQ(paperSince(before)[0].substr(0, 3), "!! ");
}

// The frames sent without a receipt are well formed, so the open document is the one thing they
// lack. In a deposit a bad amount and an absent number share one error, while a bad quantity has
// its own.
INSTANTIATE_TEST_SUITE_P(
    Refusals, LineRefusalTest,
    testing::Values(
        LineRefusal{"NLineWithoutReceipt", false, "1$nNapiwek\r2/", errors::kTransactionModeOff},
        LineRefusal{"PaymentWithoutReceipt", false, "1;0;0$L0/25/Karta\r",
                    errors::kTransactionModeOff},
        LineRefusal{"DepositWithoutReceipt", false, "6$d2.50/3\r2\r", errors::kTransactionModeOff},
        LineRefusal{"ELineWithoutReceipt", false, "@eTekst\r", errors::kTransactionModeOff},
        LineRefusal{"NLineBadAmount", true, "1$nNapiwek\rdwa/", errors::kAmountOrText},
        LineRefusal{"PaymentWithoutText", true, "1;0;0$L0/25/", errors::kAmountOrText},
        LineRefusal{"PaymentWrongParameters", true, "1;0$L0/25/Karta\r", errors::kParameterCount},
        LineRefusal{"ZLineOneAmount", true, "1;@zKupon\rAB\r1/", errors::kAmountOrText},
        LineRefusal{"ELineTwoParameters", true, "3;1;@eTekst\r", errors::kParameterCount},
        LineRefusal{"DepositNegative", true, "6$d-1/3\r2\r", errors::kDepositValue},
        LineRefusal{"DepositWithoutNumber", true, "6$d2.50\r2\r", errors::kDepositValue},
        LineRefusal{"DepositBadQuantity", true, "6$d2.50/3\rdwa\r", errors::kItemQuantity}),
    [](const testing::TestParamInfo<LineRefusal>& info) { return std::string(info.param.name); });

// The same deposit frame is accepted when command() adds the checksum, so the transmission error
// here can have no other cause than its absence.
TEST_F(DocumentTest, ADepositEntryNeedsItsChecksum) {
  openReceipt();
  send(sim_test::frame("6$d2.50/3\r2\r"));
  EXPECT_EQ(refusal(), errors::kTransmission);
}

// Two receipts are closed, the first without cash and the second with 10.00 for 7.00, so that both
// forms of the closing are compared.
TEST_F(DocumentTest, TheReceiptClosingShowsTheCashPaidAndTheChange) {
  openReceipt();
  sell("A", "7");
  const std::size_t before = mark();
  closeReceipt("7");
  command("0;1;0;1;0$h\r");
  sell("A", "7");
  // Taken after the sale, so the expected lines begin at the rule that starts the closing part.
  const std::size_t paid = mark();
  ASSERT_EQ(refusalOf("0;0;0;0;0;0$e\r10/7/0/"), 0);
  // Without cash the closing is rule, total and end line, so index 2 is already the end line.
  // Payment lines would push it down.
  EXPECT_EQ(paperSince(before)[2], "            KONIEC PARAGONU")
      << "no payment lines without cash";
  const std::vector<std::string> expected = {
      rule('-'),
      "SUMA PLN                            7.00",
      "GOTÓWKA                            10.00",
      "RESZTA                              3.00",
      "            KONIEC PARAGONU",
      rule('='),
  };
  EXPECT_EQ(paperSince(paid), expected);
}

TEST_F(DocumentTest, TheTransactionClosingShowsItsFurtherAmountsAndDeposits) {
  openReceipt();
  sell("B", "7");
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("5;0;1;0;0;0;0;0;1;1;0$xNr 12\rLinia\r\r\r\r\r\r\r\r7/0/10/0/0/0/2.50/1/0/"),
            0);
  const std::vector<std::string> expected = {
      rule('-'),
      "SUMA PLN                            7.00",
      "KWOTA 3                            10.00",
      "KAUCJE POBRANE                      2.50",
      "KAUCJE ZWRÓCONE                     1.00",
      "Nr 12",
      "Linia",
      "            KONIEC PARAGONU",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
  // The item was sold in rate B, so its 7.00 is found at index 1; rate A has index 0.
  EXPECT_EQ(model.state().receiptTotals[1], 700);
}

// The paper does not follow the order of the frame: payments and the deposit sum come right after
// the total, and the texts below them, although the texts are sent first.
TEST_F(DocumentTest, TheFullExtendedClosingShowsItsPaymentsAndDepositSums) {
  openReceipt();
  sell("A", "7");
  const std::size_t before = mark();
  // One closing line, one deposit of list A, two payments in list C.
  const std::string closing =
      "1;0;0;0;0;1;0;0;2;0;0;1;2;$yT1\rT2\rT3\rDzi\x91kujemy\rGot\xA2wka\rKarta\r3\r1\r"
      "7/0/0/0/5/2/0/0.50/";
  ASSERT_EQ(refusalOf(closing), 0);
  const std::vector<std::string> expected = {
      rule('-'),
      "SUMA PLN                            7.00",
      "PŁATNOŚĆ Gotówka                    5.00",
      "PŁATNOŚĆ Karta                      2.00",
      "KAUCJE POBRANE                      0.50",
      "T1",
      "T2",
      "T3",
      "Dziękujemy",
      "            KONIEC PARAGONU",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
}

// The same command with no closing lines, deposits or payments counted in its parameters. The 6
// among the amounts must not appear on paper.
TEST_F(DocumentTest, TheCompactExtendedClosingPrintsItsThreeTextsOnly) {
  openReceipt();
  sell("A", "7");
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("3;3;0;0;0;1;0;0;0;0;0;$yT1\rT2\rT3\r\r\r7/0/0/0/0/6/"), 0);
  const std::vector<std::string> printed = paperSince(before);
  // Rule, total, three texts, end line and rule make seven. The exact count also shows that no
  // further line slipped in, and it must hold before the lines are indexed.
  ASSERT_EQ(printed.size(), 7u);
  EXPECT_EQ(printed[1], "SUMA PLN                            7.00");
  EXPECT_EQ(std::vector<std::string>(printed.begin() + 2, printed.begin() + 5),
            (std::vector<std::string>{"T1", "T2", "T3"}));
}

// Three buyer lines are filled and the remaining ones are empty, which are skipped instead of
// printed blank. The invoice is not closed here, so the model still holds it as the open document.
TEST_F(DocumentTest, TheInvoiceHeaderShowsItsNumberAndTheBuyer) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("1;2;1;0;0;0;0;0;0;0;0$hFV/1/2024\rFirma Sp. z o.o.\rul. D\x92uga 5\r"
                      "NIP 1234567890\r\r\r\r\r\r"),
            0);
  const std::vector<std::string> expected = {
      rule('='),
      "              FAKTURA VAT",
      "              nr FV/1/2024",
      "Nabywca:",
      "Firma Sp. z o.o.",
      "ul. Długa 5",
      "NIP 1234567890",
      rule('-'),
  };
  EXPECT_EQ(paperSince(before), expected);
  EXPECT_EQ(model.state().document.kind, DocumentKind::Invoice);
}

// A printout is opened with "0;200", filled with "200" lines and closed with "1;200". ENQ must go
// from 0x6D while it is open to 0x65 afterwards, and the closing adds one to the counter.
TEST_F(DocumentTest, TheSelfTestPageIsANonFiscalPrintout) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0;200;0;0;0;$w\r"), 0);
  EXPECT_EQ(enq(), 0x6D) << "the printout occupies the printer like a document";
  ASSERT_EQ(refusalOf("200;0;0;0;0;0;0$wWydruk testowy\r"), 0);
  // \x9E\x8D are ś and ć in the printer's own character set. The lines of a printout are read that
  // way, unlike its title.
  ASSERT_EQ(refusalOf("200;0;0;0;0;0;0$wPojemno\x9E\x8D PM:  2100\r"), 0);
  ASSERT_EQ(refusalOf("1;200;0;0$w"), 0);
  const std::vector<std::string> expected = {
      rule('='),
      "           WYDRUK NIEFISKALNY",
      rule('-'),
      "Wydruk testowy",
      "Pojemność PM:  2100",
      rule('-'),
      "      KONIEC WYDRUKU NIEFISKALNEGO",
      rule('='),
  };
  EXPECT_EQ(paperSince(before), expected);
  EXPECT_EQ(enq(), 0x65);
  EXPECT_EQ(model.state().nonFiscalPrintouts, 1);
}

// \xB3 is ł in Windows-1250. In the closing frame the texts up to the last CR are printed and ";9"
// is not.
TEST_F(DocumentTest, ANonFiscalTitleIsWindows1250AndTheTrailerIsNoText) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("0;200;0;0;1;7$wTytu\xB3\r"), 0);
  ASSERT_EQ(refusalOf("1;200;0;1;5$wStopka\rOstatnia\r;9"), 0);
  const std::vector<std::string> printed = paperSince(before);
  // Rule, heading, title, rule, two closing texts, rule, end line and rule. The title adds a line
  // that a printout with an empty title does not have.
  ASSERT_EQ(printed.size(), 9u);
  EXPECT_EQ(printed[2], "                 Tytuł");
  EXPECT_EQ(printed[4], "Stopka");
  EXPECT_EQ(printed[5], "Ostatnia");
}

// With no document open, a "200" line is accepted and printed bare, without rules or headings. The
// same kind of line is refused while a receipt is open.
TEST_F(DocumentTest, LinesAfterAReceiptStandOnTheirOwn) {
  openReceipt();
  sell("A", "7");
  closeReceipt("7");
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("200;0;0;0;0;0;0$wwww.example.pl/e\r"), 0);
  EXPECT_EQ(paperSince(before), std::vector<std::string>{"www.example.pl/e"});
}

// before holds the frames that bring the printer into the state in which the refused frame no
// longer fits. It is empty where an idle printer is enough.
struct NonFiscalRefusal {
  const char* name;
  std::vector<std::string> before;
  std::string refused;
  int errorNumber;
};

class NonFiscalRefusalTest : public DocumentTest,
                             public testing::WithParamInterface<NonFiscalRefusal> {};

TEST_P(NonFiscalRefusalTest, RefusesWhatDoesNotFitTheOpenDocument) {
  // A setup frame that is itself refused ends the test here, so that the last check is not made in
  // the wrong state and does not give a misleading result.
  for (const std::string& content : GetParam().before) ASSERT_EQ(refusalOf(content), 0) << content;
  EXPECT_EQ(refusalOf(GetParam().refused), GetParam().errorNumber);
}

// Receipts and printouts shut each other out in both directions, and neither a sale nor a receipt
// closing gets through while a printout is open. The last two cases run on an idle printer, where
// the error is about the parameters and not the mode.
INSTANTIATE_TEST_SUITE_P(
    Refusals, NonFiscalRefusalTest,
    testing::Values(
        NonFiscalRefusal{"ReceiptDuringPrintout",
                         {"0;200;0;0;0;$w\r"},
                         "0;1;0;1;0$h\r",
                         errors::kForbiddenInThisMode},
        NonFiscalRefusal{"ItemDuringPrintout",
                         {"0;200;0;0;0;$w\r"},
                         "1;0;0^lX\r1\rA/1/1/",
                         errors::kForbiddenInThisMode},
        NonFiscalRefusal{"ClosingDuringPrintout",
                         {"0;200;0;0;0;$w\r"},
                         "0;0;0;0;0;0$e\r0/1/0/",
                         errors::kForbiddenInThisMode},
        NonFiscalRefusal{"SecondOpening",
                         {"0;200;0;0;0;$w\r"},
                         "0;200;0;0;0;$w\r",
                         errors::kForbiddenInThisMode},
        NonFiscalRefusal{"PrintoutDuringReceipt",
                         {"0;1;0;1;0$h\r"},
                         "0;200;0;0;0;$w\r",
                         errors::kForbiddenInThisMode},
        NonFiscalRefusal{"LinesDuringReceipt",
                         {"0;1;0;1;0$h\r"},
                         "200;0;0;0;0;0;0$wX\r",
                         errors::kForbiddenInThisMode},
        NonFiscalRefusal{"ClosingWithoutPrintout", {}, "1;200;0;0$w", errors::kForbiddenInThisMode},
        NonFiscalRefusal{"WrongParameterCount", {}, "1;200$w", errors::kParameterCount},
        NonFiscalRefusal{"ParameterNotANumber", {}, "0;x;0;0;0;$w\r", errors::kParameter}),
    [](const testing::TestParamInfo<NonFiscalRefusal>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace tavo_sim
