// Whole receipts and invoices in one call: everything the record holds goes
// to the printer, and the printer's totals decide the result.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/receipt_records.h"

namespace tavo {
namespace e2e {
namespace {

namespace fs = std::filesystem;

// Builds complete receipt and invoice records that differ only in their closing, and looks up
// printed lines. Tests change single fields before the call, so the totals given here are the
// baseline for their sums.
class WholeDocuments : public LoggedPrinterTest {
 protected:
  // Where the line stands on the roll; -1 when it is not there.
  int lineIndex(const std::string& line) {
    // The roll is fetched again on every call and the first exact match wins, padding spaces
    // included. Expected texts are written in the source's own encoding, although the records hold
    // Windows-1250.
    const std::vector<std::string> lines = paper();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == line) return static_cast<int>(i);
    }
    return -1;
  }

  // The amount is in hundredths: 50 with number 3 is printed as "nr 3, ilość 1" and 0.50.
  static void fillEntry(AmountEntry& entry, int64_t amount, int32_t number) {
    std::memset(&entry, 0, sizeof entry);
    entry.amount = amount;
    entry.entryNumber = number;
    std::strcpy(entry.quantityText, "1");
  }

  // A receipt of two items (6.00 and 4.00) with a "$Y" line after the
  // first, a tip line, a card payment and one deposit taken and one
  // returned; the caller picks the closing.
  static std::unique_ptr<WholeReceipt> receipt(int32_t closingKind) {
    auto record = std::make_unique<WholeReceipt>();
    // Clearing matters beyond tidiness: the second tip line keeps parameter 0, which decides
    // whether a closing discount is sent, and the list mode stays 0.
    std::memset(record.get(), 0, sizeof *record);
    record->closingKind = closingKind;
    record->header = receiptBegin("Kasa 2");
    record->lineCount = 2;
    record->lines[0] = itemLine("Chleb", 600);
    record->lines[1] = itemLine("Mas\xB3o", 400);  // Windows-1250 "ł"
    record->yLineAfter = 1;
    std::strcpy(record->yLine.text, "Promocja");
    record->yLine.amountA = 10;
    record->nLines[0].param1 = 1;
    std::strcpy(record->nLines[0].text, "Napiwek");
    record->nLines[0].amount = 100;
    record->lLines[0].param1 = 1;
    std::strcpy(record->lLines[0].text, "Karta");
    record->lLines[0].amountB = 1000;
    record->entryCountA = 1;
    fillEntry(record->entriesA[0], 50, 3);
    record->entryCountB = 1;
    fillEntry(record->entriesB[0], 20, 4);
    // All three closings carry 600 + 400 = 1000, so any closing kind finds its total. The tip of
    // 100 and the deposits of 50 and 20 are not part of it.
    record->receiptEnd.total = 1000;
    record->transactionEnd.total = 1000;
    record->transactionEndExt.total = 1000;
    return record;
  }

  static std::unique_ptr<WholeInvoice> invoice(int32_t closingKind) {
    auto record = std::make_unique<WholeInvoice>();
    std::memset(record.get(), 0, sizeof *record);
    record->closingKind = closingKind;
    std::strcpy(record->header.firstText, "FV/9/2024");
    record->header.lineCount = 1;
    std::strcpy(record->header.lines[0], "Firma Sp. z o.o.");
    record->lineCount = 2;
    record->lines[0] = itemLine("Us\xB3uga", 1500);
    record->lines[1] = itemLine("Dojazd", 500);
    // Both end records hold 1500 + 500 = 2000, because either may close the invoice while the
    // expected growth is taken from this one.
    record->invoiceEnd.total = 2000;
    record->receiptEnd.total = 2000;
    // Split after \xB3 because the following "a" is a hex digit and would be drawn into the
    // escape.
    std::strcpy(record->details.line1,
                "Zap\xB3"
                "acono");  // Windows-1250 "ł"
    return record;
  }
};

TEST_F(WholeDocuments, AWholeReceiptClosedWithTheEndFrameIsPrintedAndVerified) {
  // A start value other than zero shows that the growth is verified, not the absolute total: 250 +
  // 1000 gives 1250.
  ASSERT_EQ(control.command("set-totals 250 0"), "ok");
  auto record = receipt(0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=1250 invoice=0");
  const int chleb = lineIndex("Chleb");
  ASSERT_GE(chleb, 0);
  // An item takes two lines on the roll, so with "Chleb" at n this line stands at n + 2 and the
  // second item at n + 3.
  EXPECT_EQ(lineIndex("Promocja                            0.10"), chleb + 2)
      << "the $Y line follows line 1";
  EXPECT_EQ(lineIndex("Masło"), chleb + 3);
  EXPECT_GT(lineIndex("Napiwek                             1.00"), chleb);
  EXPECT_GT(lineIndex("PŁATNOŚĆ Karta                     10.00"), chleb);
  EXPECT_GT(lineIndex("Kaucja pobrana nr 3, ilość 1        0.50"), chleb);
  EXPECT_GT(lineIndex("Kaucja zwrócona nr 4, ilość 1       0.20"), chleb);
  EXPECT_GT(lineIndex("            KONIEC PARAGONU"), chleb);
  // The 14 characters compared include the space after "none", so only the complete word matches.
  EXPECT_EQ(control.command("state").substr(0, 14), "document=none ");
}

TEST_F(WholeDocuments, AWholeReceiptClosedWithTheTransactionFrameCarriesTheDepositSums) {
  auto record = receipt(1);
  record->transactionEnd.discountKind = 3;  // dropped: the second tip line has parameter 0
  record->transactionEnd.discountValue = 100;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), 0);
  // A discount of 100 that had been sent would have left 900, as in the next test.
  EXPECT_EQ(totals(), "receipt=1000 invoice=0");
  // The field was cleared with the record, so the 50 can only be the sum of the single deposit
  // taken.
  EXPECT_EQ(record->transactionEnd.amount7, 50) << "the call wrote the sums into the record";
  EXPECT_GE(lineIndex("KAUCJE POBRANE                      0.50"), 0);
  EXPECT_GE(lineIndex("KAUCJE ZWRÓCONE                     0.20"), 0);
}

TEST_F(WholeDocuments, AWholeReceiptWithAClosingDiscountFailsBecauseOnlyTheTotalIsExpected) {
  auto record = receipt(1);
  record->nLines[1].param1 = 1;  // keeps the closing's discount kind
  record->transactionEnd.discountKind = 3;
  record->transactionEnd.discountValue = 100;
  // The printer books 1000 - 100 = 900 while the call expects a growth of 1000, so it fails
  // although the receipt is closed and printed.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), -1);
  EXPECT_EQ(totals(), "receipt=900 invoice=0") << "the printer took the discount";
  EXPECT_NE(logText().find("MSG B\xB3\xB9"
                           "d por\xF3wnania kwoty"),
            std::string::npos);
}

TEST_F(WholeDocuments, AWholeReceiptInTheFullExtendedFormListsItsDeposits) {
  auto record = receipt(2);
  // The list mode is still 0 here; the next test sets it to 3 for the compact form.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=1000 invoice=0");
  EXPECT_GE(lineIndex("KAUCJE POBRANE                      0.50"), 0);
  EXPECT_GE(lineIndex("KAUCJE ZWRÓCONE                     0.20"), 0);
}

TEST_F(WholeDocuments, AWholeReceiptInTheCompactFormIsFollowedByItsLines) {
  auto record = receipt(2);
  record->transactionEndExt.listMode = 3;
  record->wRecordCount = 2;
  for (int i = 0; i < 2; ++i) record->wRecords[i].param1 = 200;
  std::strcpy(record->wRecords[0].w1Lines[0], "e-paragon:");
  // This text sits in the third slot of the second record, yet it is printed directly below the
  // first one: empty slots take no line on the roll.
  std::strcpy(record->wRecords[1].w1Lines[2], "https://e.example.pl/r/1");
  record->zRecord.zValue = 1;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=1000 invoice=0");
  const int end = lineIndex("            KONIEC PARAGONU");
  ASSERT_GE(end, 0);
  EXPECT_EQ(lineIndex("e-paragon:"), end + 2);
  EXPECT_EQ(lineIndex("https://e.example.pl/r/1"), end + 3);
  EXPECT_EQ(control.command("state").substr(0, 14), "document=none ");
}

TEST_F(WholeDocuments, AWholeReceiptBookedWronglyFailsAndIsLogged) {
  ASSERT_EQ(control.command("book-offset 1"), "ok");
  auto record = receipt(0);
  // A difference of a single unit is enough to fail the call; there is no tolerance.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), -1);
  EXPECT_NE(logText().find("MSG B\xB3\xB9"
                           "d por\xF3wnania kwoty"),
            std::string::npos);
}

TEST_F(WholeDocuments, AWholeReceiptWithoutAKnownClosingLeavesTheReceiptOpen) {
  auto record = receipt(5);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), -1);
  // Both items had reached the printer before the closing kind was turned down, so the receipt
  // stays open and nothing is booked. The trailing space keeps a count such as 20 from matching.
  EXPECT_EQ(control.command("state").substr(0, 30), "document=receipt item-lines=2 ");
  EXPECT_EQ(totals(), "receipt=0 invoice=0");
}

TEST_F(WholeDocuments, AWholeReceiptAgainstASilentPrinterGivesUpWithoutPrinting) {
  ASSERT_EQ(control.command("silent on"), "ok");
  auto record = receipt(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, record.get(), 0, 0), -1);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  // The bound is wide on purpose of the check: it catches a wait without end, not a slow one.
  EXPECT_LT(waited, 20 * kAnswerTimeoutMs) << "the waiting for the totals is bounded";
  ASSERT_EQ(control.command("silent off"), "ok");
  // No receipt was begun. The call stops at the totals it needs as a starting point, and the log
  // line says that the data for comparing the starting amount is missing.
  EXPECT_EQ(control.command("state").substr(0, 14), "document=none ");
  EXPECT_NE(logText().find("MSG Brak danych por\xF3wnania kwoty startowej"), std::string::npos);
}

TEST_F(WholeDocuments, AWholeInvoiceClosedWithTheInvoiceEndIsVerified) {
  ASSERT_EQ(control.command("set-totals 100 300"), "ok");
  auto record = invoice(0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, record.get(), 0, 0), 0);
  // The invoice total grows from 300 by 2000, and the receipt total must stay at the 100 set
  // before.
  EXPECT_EQ(totals(), "receipt=100 invoice=2300");
  EXPECT_GE(lineIndex("              nr FV/9/2024"), 0);
  EXPECT_GE(lineIndex("Usługa"), 0);
  EXPECT_GE(lineIndex("             KONIEC FAKTURY"), 0);
}

TEST_F(WholeDocuments, AWholeInvoiceWithDetailsAndTheReceiptFormEndIsVerified) {
  auto record = invoice(1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, record.get(), 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=0 invoice=2000");
  EXPECT_GE(lineIndex("Zapłacono"), 0);
}

TEST_F(WholeDocuments, AWholeInvoiceBookedWronglyFailsAndIsLogged) {
  ASSERT_EQ(control.command("book-offset -5"), "ok");
  auto record = invoice(0);
  // Booking too little fails just as booking too much does.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, record.get(), 0, 0), -1);
  EXPECT_NE(logText().find("MSG B\xB3\xB9"
                           "d por\xF3wnania kwoty"),
            std::string::npos);
}

TEST_F(WholeDocuments, AWholeInvoiceWhoseTotalDiffersFromItsReceiptFormEndFails) {
  auto record = invoice(1);
  record->invoiceEnd.total = 0;  // the expected growth, whatever the closing says
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, record.get(), 0, 0), -1);
  // A result of -1 does not mean that nothing was booked: the printer closed the invoice with
  // 2000, and only the comparison with the expected 0 failed.
  EXPECT_EQ(totals(), "receipt=0 invoice=2000");
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
