// Invoices as a POS prints them frame by frame, and receipts closed with
// the transaction frames or carrying supplementary lines, each checked
// against the printer's totals, its paper and its refusals.
#include <algorithm>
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

// The helpers send one frame each and return the result of tavo_ioctrl unchecked, so a test can
// expect 0, -1 or a printer's error code. A verified document is opened with TAVO_AMOUNT_CHECK,
// and its closing, sent without that flag, then returns the verdict. The logged fixture lets tests
// also read the message left in the log.
class SalesDocuments : public LoggedPrinterTest {
 protected:
  // One piece counted as the text "1" in "szt", with an empty description
  // line, as the invoice printout shows it.
  static ReceiptLine item(const char* name, const char* rate, int64_t value) {
    // The prepared line is switched to the form whose quantity is a text. With a value of 600 it
    // prints as "1 szt x 6.00".
    ReceiptLine line = itemLine(name, value, rate);
    line.lineForm = 0;
    setText(line.quantityText, "1");
    setText(line.unit, "szt");
    return line;
  }

  // Both opening codes take the same record, so the caller chooses the code. lineCount must agree
  // with the number of lines filled in.
  int32_t beginInvoice(int32_t code, int32_t flags) {
    InvoiceBegin record;
    std::memset(&record, 0, sizeof record);
    record.lineCount = 2;
    std::strcpy(record.firstText, "FV/7/2024");
    std::strcpy(record.lines[0], "Firma Sp. z o.o.");
    std::strcpy(record.lines[1], "ul. D\xB3uga 5");  // Windows-1250 "ł"
    std::strcpy(record.text1, "NIP 1234567890");
    return tavo_ioctrl(code, &record, 0, flags);
  }

  // The rate is always "A"; tests that need another rate use receiptLine.
  int32_t invoiceLine(const char* name, int64_t value, int32_t flags = 0) {
    ReceiptLine line = item(name, "A", value);
    return tavo_ioctrl(TAVO_CODE_INVOICE_LINE, &line, 0, flags);
  }

  // The total is the amount before the discount or markup. Kind 0 means neither, 1 and 2 are a
  // discount and a markup in hundredths of a per cent, 3 and 4 the same as amounts. A total of
  // 1000 with kind 1 and value 1000 therefore books 900.
  int32_t endInvoice(int64_t total, int32_t kind, int32_t value, int32_t flags = 0) {
    InvoiceEnd record;
    std::memset(&record, 0, sizeof record);
    record.total = total;
    record.discountKind = kind;
    record.discountValue = value;
    std::strcpy(record.text1, "Przelew 14 dni");
    return tavo_ioctrl(TAVO_CODE_INVOICE_END, &record, 0, flags);
  }

  // The printer takes this frame inside an invoice and refuses it inside a receipt; pass
  // TAVO_ERROR_QUERY to get the refusal as the return value.
  int32_t invoiceDetails(int32_t flags) {
    InvoiceDetails details;
    std::memset(&details, 0, sizeof details);
    std::strcpy(details.code1, "PL");
    std::strcpy(details.line1, "Sprzedawca: Jan");
    return tavo_ioctrl(TAVO_CODE_INVOICE_DETAILS, &details, 0, flags);
  }

  int32_t beginReceipt(int32_t flags) {
    ReceiptBegin record = receiptBegin("Kasa 1");
    return tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &record, 0, flags);
  }

  // The rate is a parameter so that a test can also send one the printer does not know.
  int32_t receiptLine(const char* name, const char* rate, int64_t value, int32_t flags = 0) {
    ReceiptLine line = item(name, rate, value);
    return tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, flags);
  }

  // Returns the record unsent because the same layout closes both receipts and invoices under
  // different codes. The kinds and units are those of endInvoice.
  static TransactionEnd transactionEnd(int64_t total, int32_t kind, int64_t value) {
    TransactionEnd record;
    std::memset(&record, 0, sizeof record);
    record.discountKind = kind;
    record.total = total;
    record.discountValue = value;
    std::strcpy(record.lines[0], "Dzi\xEAkujemy");  // Windows-1250 "ę"
    return record;
  }
};

TEST_F(SalesDocuments, AVerifiedInvoicePassesAndIsPrinted) {
  // A nonzero start shows that the closing adds to the invoice total: 700 + 600 + 400 = 1700.
  ASSERT_EQ(control.command("set-totals 0 700"), "ok");
  ASSERT_EQ(beginInvoice(TAVO_CODE_INVOICE_BEGIN, TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(invoiceLine("Us\xB3uga monta\xBFu", 600), 0);
  ASSERT_EQ(invoiceLine("Dojazd", 400), 0);
  ASSERT_EQ(invoiceDetails(0), 0);
  EXPECT_EQ(endInvoice(1000, 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=0 invoice=1700");
  // printed() compares whole lines, so the padding is part of what is checked.
  EXPECT_TRUE(printed("              FAKTURA VAT"));
  EXPECT_TRUE(printed("              nr FV/7/2024"));
  // The text was sent in Windows-1250, while the paper is read back in UTF-8.
  EXPECT_TRUE(printed("ul. Długa 5"));
  EXPECT_TRUE(printed("Usługa montażu"));
  EXPECT_TRUE(printed("  1 szt x 6.00                    6.00 A"));
  EXPECT_TRUE(printed("Sprzedawca: Jan"));
  EXPECT_TRUE(printed("SUMA PLN                           10.00"));
  EXPECT_TRUE(printed("Przelew 14 dni"));
  EXPECT_TRUE(printed("             KONIEC FAKTURY"));
}

// The meaning of value follows kind: hundredths of a per cent for 1 and 2, hundredths of the
// currency unit for 3 and 4.
struct InvoiceClosing {
  const char* name;
  int32_t kind;
  int32_t value;
  const char* totalsAfter;  // invoice totals 500 before a total of 10.00
};

class InvoiceClosings : public SalesDocuments,
                        public ::testing::WithParamInterface<InvoiceClosing> {};

// The result 0 means that the library worked out the same amount as the printer booked, since a
// difference makes a verified closing return -1. This also covers the alternative opening code.
TEST_P(InvoiceClosings, AreVerifiedWithTheirDiscountOrMarkup) {
  ASSERT_EQ(control.command("set-totals 0 500"), "ok");
  ASSERT_EQ(beginInvoice(TAVO_CODE_INVOICE_BEGIN_ALT, TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(invoiceLine("Towar", 1000), 0);
  EXPECT_EQ(endInvoice(1000, GetParam().kind, GetParam().value), 0);
  EXPECT_EQ(totals(), std::string("receipt=0 invoice=") + GetParam().totalsAfter);
}

// From 500 with a total of 1000: 10% off adds 900, 2.5% on top adds 1025, and an amount of 150
// gives 850 or 1150.
INSTANTIATE_TEST_SUITE_P(Kinds, InvoiceClosings,
                         ::testing::Values(InvoiceClosing{"DiscountPerCent", 1, 1000, "1400"},
                                           InvoiceClosing{"MarkupPerCent", 2, 250, "1525"},
                                           InvoiceClosing{"DiscountAmount", 3, 150, "1350"},
                                           InvoiceClosing{"MarkupAmount", 4, 150, "1650"}),
                         [](const ::testing::TestParamInfo<InvoiceClosing>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // may not contain spaces or punctuation.
                           return std::string(info.param.name);
                         });

TEST_F(SalesDocuments, AnInvoiceBookedWronglyFailsItsClosingAndIsLogged) {
  // Makes the printer book 1 less than it should, 999 for 1000, which the check at the closing has
  // to notice.
  ASSERT_EQ(control.command("book-offset -1"), "ok");
  ASSERT_EQ(beginInvoice(TAVO_CODE_INVOICE_BEGIN, TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(invoiceLine("Towar", 1000), 0);
  EXPECT_EQ(endInvoice(1000, 0, 0), -1);
  // The log keeps the message in Windows-1250. The literal is split because "d" would otherwise be
  // read as part of the \xB9 escape.
  EXPECT_NE(logText().find("MSG B\xB3\xB9"
                           "d por\xF3wnania kwoty"),
            std::string::npos);
  EXPECT_EQ(totals(), "receipt=0 invoice=999") << "the printer booked it all the same";
}

TEST_F(SalesDocuments, AnInvoiceClosedInTheReceiptFormBooksTheInvoiceTotals) {
  // Both totals start with different nonzero values, so a booking on the wrong side would show.
  // The 500 goes to the invoices, 200 + 500 = 700, and the receipts stay at 300.
  ASSERT_EQ(control.command("set-totals 300 200"), "ok");
  ASSERT_EQ(beginInvoice(TAVO_CODE_INVOICE_BEGIN_ALT, TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(invoiceLine("Towar", 500), 0);
  // The error query after this frame, in the middle of the invoice, must not upset the amount
  // check begun at the opening.
  ASSERT_EQ(invoiceDetails(TAVO_ERROR_QUERY), 0);
  ReceiptEnd closing = receiptEnd(500);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_INVOICE_RECEIPT_END, &closing, 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=300 invoice=700");
}

TEST_F(SalesDocuments, AnInvoiceClosedByTheTransactionFrameIsVerified) {
  ASSERT_EQ(beginInvoice(TAVO_CODE_INVOICE_BEGIN, TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(invoiceLine("Towar", 1000), 0);
  // Kind 4 adds an amount, so 1000 + 150 = 1150 is booked on totals that start at 0 after the
  // reset.
  TransactionEnd closing = transactionEnd(1000, 4, 150);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_INVOICE_TRANSACTION_END, &closing, 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=0 invoice=1150");
}

TEST_F(SalesDocuments, InvoiceDetailsInAReceiptAreRefusedWithTheirMessage) {
  ASSERT_EQ(beginReceipt(0), 0);
  EXPECT_EQ(invoiceDetails(TAVO_ERROR_QUERY), 1031);
  // The same code must arrive both ways, as the return value and in the last error. The receipt
  // stays open at the end; the reset before the next test clears it.
  const LastError error = lastError();
  EXPECT_EQ(error.code, 1031);
  EXPECT_STREQ(error.message, "Rozkaz zakazany w tym trybie");
  EXPECT_NE(logText().find("MSG Blad! Rozkaz zakazany w tym trybie"), std::string::npos);
}

TEST_F(SalesDocuments, AnInvoiceCannotOpenInsideAReceipt) {
  ASSERT_EQ(beginReceipt(0), 0);
  // The refusal concerns the open receipt, so the printer answers with a code other than the 1031
  // for a forbidden frame.
  EXPECT_EQ(beginInvoice(TAVO_CODE_INVOICE_BEGIN, TAVO_ERROR_QUERY), 1002);
  EXPECT_STREQ(lastError().message, "Paragon juz rozpoczety");
}

TEST_F(SalesDocuments, AnItemWithAnUnknownRateIsRefusedWithItsMessage) {
  ASSERT_EQ(beginReceipt(0), 0);
  // The error query is what turns the refusal into the return value 18.
  EXPECT_EQ(receiptLine("Chleb", "Q", 250, TAVO_ERROR_QUERY), 18);
  // The message reaches the caller in Windows-1250, unlike the UTF-8 paper line below. The literal
  // is split before "d", a hex digit.
  EXPECT_STREQ(lastError().message,
               "B\xB3\xB9"
               "d  stawki PTU towaru");
  EXPECT_TRUE(printed("!! ^l odrzucony: błąd 18"));
}

// The code decides which closing record is built, and kind and value go into either one unchanged.
struct ReceiptClosing {
  const char* name;
  int32_t code;
  int32_t kind;
  int64_t value;
  const char* totalsAfter;  // receipt totals 500 before a total of 10.00
};

class ReceiptClosings : public SalesDocuments,
                        public ::testing::WithParamInterface<ReceiptClosing> {
 protected:
  // Any code other than TAVO_CODE_TRANSACTION_END is closed with the extended frame, so a new case
  // with a third code would need its own branch here.
  int32_t close(int64_t total) {
    if (GetParam().code == TAVO_CODE_TRANSACTION_END) {
      TransactionEnd record = transactionEnd(total, GetParam().kind, GetParam().value);
      return tavo_ioctrl(TAVO_CODE_TRANSACTION_END, &record, 0, 0);
    }
    auto record = std::make_unique<TransactionEndExt>();
    // The size is taken from the record, not from the pointer, so the whole structure is zeroed.
    std::memset(record.get(), 0, sizeof *record);
    record->discountKind = GetParam().kind;
    record->total = total;
    record->discountValue = GetParam().value;
    std::strcpy(record->text1, "Nr 12");
    return tavo_ioctrl(TAVO_CODE_TRANSACTION_END_EXT, record.get(), 0, 0);
  }
};

TEST_P(ReceiptClosings, AreVerifiedWithTheirDiscountOrMarkup) {
  // Starting at 500, a plain closing gives 1500, a markup amount of 150 gives 1650, and a markup
  // of 500, that is 5%, gives 1550.
  ASSERT_EQ(control.command("set-totals 500 0"), "ok");
  ASSERT_EQ(beginReceipt(TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(receiptLine("Chleb", "B", 1000), 0);
  EXPECT_EQ(close(1000), 0);
  EXPECT_EQ(totals(), std::string("receipt=") + GetParam().totalsAfter + " invoice=0");
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ReceiptClosings,
    ::testing::Values(
        ReceiptClosing{"TransactionPlain", TAVO_CODE_TRANSACTION_END, 0, 0, "1500"},
        ReceiptClosing{"TransactionMarkupAmount", TAVO_CODE_TRANSACTION_END, 4, 150, "1650"},
        ReceiptClosing{"TransactionDiscountPerCent", TAVO_CODE_TRANSACTION_END, 1, 1000, "1400"},
        ReceiptClosing{"ExtendedPlain", TAVO_CODE_TRANSACTION_END_EXT, 0, 0, "1500"},
        ReceiptClosing{"ExtendedDiscountAmount", TAVO_CODE_TRANSACTION_END_EXT, 3, 100, "1400"},
        ReceiptClosing{"ExtendedMarkupPerCent", TAVO_CODE_TRANSACTION_END_EXT, 2, 500, "1550"}),
    [](const ::testing::TestParamInfo<ReceiptClosing>& info) {
      return std::string(info.param.name);
    });

TEST_F(SalesDocuments, AReceiptClosedByTheTransactionFrameAndBookedWronglyFails) {
  // The printer books 1001 for 1000, so the check must fail on a surplus as well as on the
  // shortfall tested for the invoice.
  ASSERT_EQ(control.command("book-offset 1"), "ok");
  ASSERT_EQ(beginReceipt(TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(receiptLine("Chleb", "A", 1000), 0);
  TransactionEnd closing = transactionEnd(1000, 0, 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_TRANSACTION_END, &closing, 0, 0), -1);
  EXPECT_NE(logText().find("MSG B\xB3\xB9"
                           "d por\xF3wnania kwoty"),
            std::string::npos);
}

// Every supplementary line of a receipt, each confirmed by the printer; the
// deposits and payments do not change what the closing books.
TEST_F(SalesDocuments, SupplementaryLinesArePrintedAndLeaveTheTotalsToTheClosing) {
  // The amount check stays pending over all the lines below and is settled by the closing. The
  // error query on each line reports a refusal at once.
  ASSERT_EQ(beginReceipt(TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(receiptLine("Piwo", "A", 500), 0);
  NumberedItemLine numbered;
  std::memset(&numbered, 0, sizeof numbered);
  numbered.param1 = 1;
  // This item counts towards the sale, unlike the deposits and payments: 500 + 200 = 700.
  numbered.itemNumber = 17;
  numbered.quantity = 100000000;
  numbered.price = 200;
  numbered.value = 200;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NUMBERED_ITEM_LINE, &numbered, 0, TAVO_ERROR_QUERY), 0);

  AmountEntry deposit;
  std::memset(&deposit, 0, sizeof deposit);
  deposit.amount = 50;
  deposit.entryNumber = 3;
  std::strcpy(deposit.quantityText, "2");
  // One record serves the four entry codes, so the printed lines share number 3, quantity 2 and
  // the amount 0.50.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_ENTRY6, &deposit, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_ENTRY7, &deposit, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_ENTRY10, &deposit, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_ENTRY11, &deposit, 0, TAVO_ERROR_QUERY), 0);

  NLine tip;
  std::memset(&tip, 0, sizeof tip);
  tip.param1 = 1;
  std::strcpy(tip.text, "Napiwek");
  tip.amount = 100;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_N_LINE, &tip, 0, TAVO_ERROR_QUERY), 0);
  LLine payment;
  std::memset(&payment, 0, sizeof payment);
  payment.param1 = 1;
  payment.amountB = 700;
  std::strcpy(payment.text, "Karta");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_L_LINE, &payment, 0, TAVO_ERROR_QUERY), 0);
  YLine yLine;
  std::memset(&yLine, 0, sizeof yLine);
  yLine.amountA = 25;
  std::strcpy(yLine.text, "Promocja");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_Y_LINE, &yLine, 0, TAVO_ERROR_QUERY), 0);
  BLine bLine;
  std::memset(&bLine, 0, sizeof bLine);
  bLine.amount = 300;
  std::strcpy(bLine.text, "Bon");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_B_LINE, &bLine, 0, TAVO_ERROR_QUERY), 0);
  ZLine zLine;
  std::memset(&zLine, 0, sizeof zLine);
  std::strcpy(zLine.text, "Kupon");
  // The literal is split because "A" and "D" are hex digits and would be taken into the \xA3
  // escape.
  std::strcpy(zLine.code,
              "\xA3"
              "AD1");  // Windows-1250 "Ł", sent as it is
  zLine.amountB = 10;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_Z_LINE, &zLine, 0, TAVO_ERROR_QUERY), 0);
  ELine eLine;
  std::memset(&eLine, 0, sizeof eLine);
  std::strcpy(eLine.text, "Zapraszamy ponownie");
  eLine.mode = 3;
  eLine.number1 = 7;
  eLine.number3 = 9;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_E_LINE, &eLine, 0, TAVO_ERROR_QUERY), 0);

  // The closing total is the two items alone, and it has to match what the printer books or the
  // verified closing returns -1.
  ReceiptEnd closing = receiptEnd(700);
  // Paying 10.00 in cash for 7.00 prints the change of 3.00 checked below; the card payment sent
  // earlier does not alter it.
  closing.amount1 = 1000;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &closing, 0, 0), 0);
  EXPECT_EQ(totals(), "receipt=700 invoice=0");

  EXPECT_TRUE(printed("Kaucja pobrana nr 3, ilość 2        0.50"));
  EXPECT_TRUE(printed("Storno kaucji zwróconej nr 3, ilość 2 0.50"));
  EXPECT_TRUE(printed("Napiwek                             1.00"));
  EXPECT_TRUE(printed("PŁATNOŚĆ Karta                      7.00"));
  EXPECT_TRUE(printed("Promocja                            0.25"));
  EXPECT_TRUE(printed("  kod ŁAD1"));
  EXPECT_TRUE(printed("Zapraszamy ponownie"));
  EXPECT_TRUE(printed("GOTÓWKA                            10.00"));
  EXPECT_TRUE(printed("RESZTA                              3.00"));
}

TEST_F(SalesDocuments, ASupplementaryLineWithoutAReceiptIsRefusedWithItsMessage) {
  NLine tip;
  std::memset(&tip, 0, sizeof tip);
  std::strcpy(tip.text, "Napiwek");
  tip.amount = 100;
  // With no receipt open the printer refuses the line with 21, and the text of that error is then
  // available from the last error.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_N_LINE, &tip, 0, TAVO_ERROR_QUERY), 21);
  EXPECT_STREQ(lastError().message, "Wylaczony tryb transakcji");
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
