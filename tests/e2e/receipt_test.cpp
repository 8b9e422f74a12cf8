// Receipts as a POS prints them, verified against the printer's totals.
#include "e2e/e2e_fixture.h"
#include "e2e/receipt_records.h"

namespace tavo {
namespace e2e {
namespace {

// Sells small receipts through the library and checks how the closing reacts to what the printer
// booked. The helpers each send one record, and a test calls them in the order begin, item, end,
// after preparing the printer's totals or faults through control.command. The amount check is
// asked for only at the opening, but its verdict arrives as the return value of the closing.
class Receipts : public LoggedPrinterTest {
 protected:
  int32_t begin(int32_t flags) {
    ReceiptBegin record = receiptBegin("Kasa 1");
    return tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &record, 0, flags);
  }

  int32_t item(const char* name, int64_t price, int32_t flags = 0) {
    ReceiptLine line = itemLine(name, price);
    return tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, flags);
  }

  int32_t end(int64_t total, int32_t discountKind, int32_t discountRate, int32_t flags = 0) {
    ReceiptEnd record = receiptEnd(total);
    record.discountKind = discountKind;
    record.discountRate = discountRate;
    return tavo_ioctrl(TAVO_CODE_RECEIPT_END, &record, 0, flags);
  }
};

TEST_F(Receipts, VerifiedReceiptPasses) {
  // Starting from 500 proves that the check compares the growth of the total, not the total
  // itself: 500 + 150 + 100 = 750.
  ASSERT_EQ(control.command("set-totals 500 0"), "ok");
  ASSERT_EQ(begin(TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(item("Chleb", 150), 0);
  ASSERT_EQ(item("Mleko", 100), 0);
  EXPECT_EQ(end(250, 0, 0), 0);
  EXPECT_NE(control.command("totals").find("750"), std::string::npos);
}

TEST_F(Receipts, VerifiedReceiptWithAClosingDiscountPasses) {
  ASSERT_EQ(control.command("set-totals 500 0"), "ok");
  ASSERT_EQ(begin(TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(item("Chleb", 250), 0);
  // The closing carries the total before the discount. The rate is in hundredths of a percent, so
  // 1000 takes 25 off 250, and the check has to expect 225.
  EXPECT_EQ(end(250, 1, 1000), 0);  // 10 %: the printer books 225
}

TEST_F(Receipts, WrongBookingFailsTheClosingAndIsLogged) {
  ASSERT_EQ(control.command("book-offset 1"), "ok");
  ASSERT_EQ(begin(TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(item("Chleb", 250), 0);
  EXPECT_EQ(end(250, 0, 0), -1);
  // The literal is split because a hex escape takes every hex digit after it: unsplit, \xB9 would
  // swallow the "d".
  EXPECT_NE(logText().find("MSG B\xB3\xB9"
                           "d por\xF3wnania kwoty"),
            std::string::npos);
}

TEST_F(Receipts, UnverifiedReceiptIgnoresTheBooking) {
  // The same wrong booking as in the test above, but opened without TAVO_AMOUNT_CHECK, so the
  // closing returns 0.
  ASSERT_EQ(control.command("book-offset 1"), "ok");
  ASSERT_EQ(begin(0), 0);
  ASSERT_EQ(item("Chleb", 250), 0);
  EXPECT_EQ(end(250, 0, 0), 0);
}

TEST_F(Receipts, RefusedLineReturnsThePrintersErrorAndMessage) {
  ASSERT_EQ(begin(0), 0);
  // The opening is not answered, so the printer may not have taken it yet:
  // the fault names the item line's frame.
  ASSERT_EQ(control.command("fail-next 16 ^l"), "ok");
  const int32_t result = item("Chleb", 250, TAVO_ERROR_QUERY);
  EXPECT_EQ(result, 16);
  const LastError error = lastError();
  EXPECT_EQ(error.code, 16);
  EXPECT_STREQ(error.message,
               "B\xB3\xB9"
               "d  nazwy towaru");
  EXPECT_NE(logText().find(std::string("MSG Blad! ") + error.message), std::string::npos);
}

TEST_F(Receipts, ClosingWithoutAReceiptFailsThroughTheStatusCheck) {
  // No error query is requested here, so the result is a plain -1; the cause has to be read from
  // the last error.
  EXPECT_EQ(end(100, 0, 0), -1);
  EXPECT_EQ(lastError().enq.lastCommandOK, 0);
  EXPECT_NE(lastError().code, 0);
}

TEST_F(Receipts, CancelClearsTheLastError) {
  ASSERT_EQ(begin(0), 0);
  ReceiptCancel cancel = cleared<ReceiptCancel>();
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_CANCEL, &cancel, 0, 0), 0);
  const LastError error = lastError();
  const LastError zeros{};
  EXPECT_EQ(std::memcmp(&error, &zeros, sizeof error), 0);
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
