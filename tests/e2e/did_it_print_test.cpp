// "Did it print?": the closing of a verified receipt loses its answer or
// times out, the POS connects again and asks code 215, which compares the
// printer's totals with what the receipt should have booked.
#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

class DidItPrint : public VirtualPrinterTest {
 protected:
  static constexpr int64_t kTotal = 1999;

  void openReceipt(int32_t flags) {
    ReceiptBegin begin;
    std::memset(&begin, 0, sizeof begin);
    begin.lineCount = 1;
    std::strcpy(begin.lines[0], "Kasa 2");
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, flags), 0);
    ReceiptLine line;
    std::memset(&line, 0, sizeof line);
    line.param1 = 1;
    line.lineForm = 2;
    std::strcpy(line.name, "Ser");
    std::strcpy(line.rateSymbol, "A");
    line.quantity = 100000000;
    line.price = kTotal;
    line.value = kTotal;
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0), 0);
  }

  int32_t closeReceipt() {
    ReceiptEnd end;
    std::memset(&end, 0, sizeof end);
    end.total = kTotal;
    return tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  }

  // What the POS does after the failed closing: a new connection, then 215.
  int32_t askAfterReconnecting() {
    tavo_close();
    if (open(kAnswerTimeoutMs) != 1) return -2;
    return tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0, 0);
  }
};

TEST_F(DidItPrint, AReceiptBookedWhileTheConnectionDroppedIsReportedPrinted) {
  ASSERT_EQ(control.command("set-totals 10000 0"), "ok");
  openReceipt(TAVO_AMOUNT_CHECK);
  // The printer books the closing and the connection drops before the
  // status check that follows it gets its answer.
  ASSERT_EQ(control.command("drop-after 0"), "ok");
  EXPECT_EQ(closeReceipt(), -1);
  EXPECT_EQ(totals(), "receipt=11999 invoice=0");
  EXPECT_EQ(askAfterReconnecting(), 0);
}

TEST_F(DidItPrint, AClosingThatNeverReachedThePrinterIsReportedNotPrinted) {
  ASSERT_EQ(control.command("set-totals 10000 0"), "ok");
  openReceipt(TAVO_AMOUNT_CHECK);
  ASSERT_EQ(control.command("silent on"), "ok");
  EXPECT_EQ(closeReceipt(), -1);  // the closing and its status check time out
  ASSERT_EQ(control.command("silent off"), "ok");
  EXPECT_EQ(askAfterReconnecting(), -1);
  EXPECT_EQ(totals(), "receipt=10000 invoice=0");
  // The receipt is still open on the printer: the POS cancels it (or
  // closes it again).
  ReceiptCancel cancel;
  std::memset(&cancel, 0, sizeof cancel);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_CANCEL, &cancel, 0, TAVO_STATUS_CHECK), 0);
}

TEST_F(DidItPrint, WithoutTheAmountCheckOnTheOpeningItCannotTell) {
  openReceipt(0);
  ASSERT_EQ(control.command("drop-after 0"), "ok");
  EXPECT_EQ(closeReceipt(), -1);
  EXPECT_EQ(totals(), "receipt=1999 invoice=0");
  EXPECT_EQ(askAfterReconnecting(), -1);  // printed, yet nothing to compare with
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
