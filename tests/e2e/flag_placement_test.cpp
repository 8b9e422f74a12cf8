// Where the flags of tavo_ioctrl belong, shown against the printer: not on
// the request of a query, and TAVO_AMOUNT_CHECK on a document's opening
// only. docs/codes.md gives this advice for every code.
#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

using FlagPlacement = VirtualPrinterTest;

TEST_F(FlagPlacement, AFlagOnARequestTakesItsAnswerAway) {
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), 0);
  EXPECT_STREQ(version.name, "TAVO SIM");

  std::memset(&version, 0, sizeof version);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, TAVO_STATUS_CHECK), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  EXPECT_STREQ(version.name, "");
}

TEST_F(FlagPlacement, TheAmountCheckOnAClosingFailsAReceiptBookedExactly) {
  ASSERT_EQ(control.command("set-totals 500 0"), "ok");
  ReceiptBegin begin;
  std::memset(&begin, 0, sizeof begin);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK), 0);
  ReceiptLine line;
  std::memset(&line, 0, sizeof line);
  line.param1 = 1;
  line.lineForm = 2;
  std::strcpy(line.name, "Chleb");
  std::strcpy(line.rateSymbol, "A");
  line.quantity = 100000000;
  line.price = 250;
  line.value = 250;
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0), 0);
  ReceiptEnd end;
  std::memset(&end, 0, sizeof end);
  end.total = 250;
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, TAVO_AMOUNT_CHECK), -1);
  EXPECT_EQ(totals(), "receipt=750 invoice=0");  // printed and booked all the same
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
