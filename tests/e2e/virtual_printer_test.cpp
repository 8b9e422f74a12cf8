// The library against the virtual printer over real TCP on loopback.
#include <chrono>

#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, rounded down, on a clock that does not jump when the system time is changed.
int64_t elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

using Identification = VirtualPrinterTest;

TEST_F(Identification, PrinterVersionNamesThePrinter) {
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STRNE(version.name, "");
  EXPECT_STRNE(version.version, "");
}

TEST_F(Identification, ZFramesBeforeTheAnswerAreSkipped) {
  ASSERT_EQ(control.command("z-frames 3"), "ok");
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  // Request and read are separate calls here, so the read's own result shows whether the answer
  // was found behind the three frames.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), 0);
  EXPECT_STRNE(version.name, "");
}

TEST_F(Identification, SilentPrinterTimesOutWithEmptyTexts) {
  ASSERT_EQ(control.command("silent on"), "ok");
  PrinterVersion version;
  // Filled with non-zero bytes so that the empty texts checked below can only come from the call
  // itself, not from a cleared record.
  std::memset(&version, 0x55, sizeof version);
  const auto start = Clock::now();
  // The result is 1 even though nothing was answered; only the empty texts tell a caller that the
  // printer stayed silent.
  EXPECT_EQ(tavo_prn_version(&version), 1);
  const int64_t waited = elapsedMs(start);
  EXPECT_STREQ(version.name, "");
  EXPECT_STREQ(version.version, "");
  // The lower bound proves that the call really waited, with 50 ms of slack for timer rounding;
  // the upper one allows a few waits but no endless one.
  EXPECT_GE(waited, kAnswerTimeoutMs - 50);
  EXPECT_LT(waited, kAnswerTimeoutMs * 5);
}

// The time-out is for the gap between bytes, not for the whole answer: a
// slow line still delivers, a gap longer than the time-out ends the answer.
TEST_F(Identification, SlowPrinterIsWaitedForByteByByte) {
  // At 30 ms a byte the eight characters of the name alone take about 240 ms, while each single
  // gap stays short.
  ASSERT_EQ(control.command("delay-per-byte 30"), "ok");
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STREQ(version.name, "TAVO SIM");
}

TEST_F(Identification, GapLongerThanTheTimeOutEndsTheAnswer) {
  // The fixture's connection is replaced by one with a time-out of 100, so that a gap of 400 is
  // four times too long. The control channel is a connection of its own and keeps working between
  // the two.
  tavo_close();
  ASSERT_EQ(open(100), 1);
  ASSERT_EQ(control.command("delay-per-byte 400"), "ok");
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
  // The direct read reports the missing answer as -1, where tavo_prn_version returns 1 in the
  // silent case above.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  EXPECT_STREQ(version.name, "");
}

TEST_F(Identification, FiscalMemoryAndPortAnswer) {
  FiscalMemoryInfo memory;
  std::memset(&memory, 0, sizeof memory);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_FISCAL_MEMORY_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_FISCAL_MEMORY_READ, &memory, 0, 0), 0);
  EXPECT_GT(memory.capacity, 0);
  // Both values come from the same answer, so the free space can equal the capacity but not exceed
  // it.
  EXPECT_GE(memory.capacity, memory.freeSpace);

  PortInfo port;
  std::memset(&port, 0, sizeof port);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_PORT_INFO_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_PORT_INFO_READ, &port, 0, 0), 0);
  EXPECT_EQ(port.infoCode, 50);
  EXPECT_STRNE(port.portName, "");
}

using Totals = VirtualPrinterTest;

// The printer's running totals are what amount verification sums: the first
// seven amounts of the second list.
int64_t summedTotals(const TotalsAnswer& totals) {
  int64_t sum = 0;
  for (int i = 0; i < 7; ++i) sum += totals.amounts2[i];
  return sum;
}

TEST_F(Totals, ReceiptAndInvoiceTotalsComeFromThePrinter) {
  ASSERT_EQ(control.command("set-totals 12345 678"), "ok");
  TotalsAnswer receipt;
  std::memset(&receipt, 0, sizeof receipt);
  // Code 25 goes out with param1 0 before the receipt totals are requested and with 1 before the
  // invoice totals. The two requests keep this order in the test.
  ParamRecord select{0};
  ASSERT_EQ(tavo_ioctrl(25, &select, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_READ, &receipt, 0, 0), 0);
  // The seven amounts must add up to the value set above; how the printer spreads it over them
  // does not matter here.
  EXPECT_EQ(summedTotals(receipt), 12345);
  EXPECT_STRNE(receipt.uniqueNumber, "");

  TotalsAnswer invoice;
  std::memset(&invoice, 0, sizeof invoice);
  select.param1 = 1;
  ASSERT_EQ(tavo_ioctrl(25, &select, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_INVOICE_TOTALS_REQUEST, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_INVOICE_TOTALS_READ, &invoice, 0, 0), 0);
  EXPECT_EQ(summedTotals(invoice), 678);
}

using Status = VirtualPrinterTest;

// One row of the table below: the word given to the "dle" control command and the three flags the
// answer must then show.
struct DleCase {
  const char* report;
  int32_t online;
  int32_t paperOut;
  int32_t printerError;
};

class DleStates : public VirtualPrinterTest, public ::testing::WithParamInterface<DleCase> {};

TEST_P(DleStates, DleAnswerShowsThePrinterState) {
  ASSERT_EQ(control.command(std::string("dle ") + GetParam().report), "ok");
  DleStatus dle;
  std::memset(&dle, 0, sizeof dle);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DLE_SEND, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0), 0);
  EXPECT_EQ(dle.IsOnline, GetParam().online);
  EXPECT_EQ(dle.isPaperOut, GetParam().paperOut);
  EXPECT_EQ(dle.isPrinterErr, GetParam().printerError);
  // Holds for the offline row too: an offline printer still gives a valid answer, which is
  // different from no answer.
  EXPECT_EQ(dle.statusValid, 1);
}

// Paper-out and printer-error leave the online flag at 1, so each row other than "ok" changes
// exactly one flag.
INSTANTIATE_TEST_SUITE_P(Reports, DleStates,
                         ::testing::Values(DleCase{"ok", 1, 0, 0}, DleCase{"paper-out", 1, 1, 0},
                                           DleCase{"printer-error", 1, 0, 1},
                                           DleCase{"offline", 0, 0, 0}));

TEST_F(Status, StatusCheckFailsWhenPaperIsOut) {
  // The same call succeeds first, so the failure after the "dle" command can be put down to the
  // paper alone.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, TAVO_STATUS_CHECK), 0);
  ASSERT_EQ(control.command("dle paper-out"), "ok");
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, TAVO_STATUS_CHECK), -1);
  EXPECT_EQ(lastError().dle.isPaperOut, 1);
}

TEST_F(Status, ExtendedStatusAnswers) {
  ExtendedStatus status;
  // 0x55 is 85, neither 0 nor 1, so any element the read left unwritten fails the loop below.
  std::memset(&status, 0x55, sizeof status);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EXT_STATUS_SEND, nullptr, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_EXT_STATUS_READ, &status, 0, 0), 0);
  for (int32_t bit : status.statusBits) EXPECT_TRUE(bit == 0 || bit == 1);
}

using PrinterErrors = VirtualPrinterTest;

// The printer refuses the next command with error 1032; errorQuery brings
// back the number, and the Polish message lands in the last error.
TEST_F(PrinterErrors, ErrorQueryReturnsThePrintersCodeAndMessage) {
  ASSERT_EQ(control.command("fail-next 1032 $r"), "ok");
  ParamRecord select{0};
  // With this flag the result is the printer's own error number, not the plain -1 of a failed
  // call.
  EXPECT_EQ(tavo_ioctrl(25, &select, 0, TAVO_ERROR_QUERY), 1032);
  const LastError error = lastError();
  EXPECT_EQ(error.code, 1032);
  // Windows-1250 bytes. The literal is split because a "d" straight after \xB9 would be read as a
  // third hex digit of the escape.
  EXPECT_STREQ(error.message,
               "B\xB3\xB9"
               "d  transmisji");
}

TEST_F(PrinterErrors, ErrorQueryAfterAnExecutedCommandReturnsZero) {
  const LastError before = lastError();
  ParamRecord select{0};
  EXPECT_EQ(tavo_ioctrl(25, &select, 0, TAVO_ERROR_QUERY), 0);
  const LastError after = lastError();
  // Compares the whole record byte by byte: a successful query must neither clear an older error
  // nor write a new one.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

using Connection = VirtualPrinterTest;

TEST_F(Connection, DroppedConnectionFailsTheReadNotTheProcess) {
  ASSERT_EQ(control.command("drop-after 3"), "ok");
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  // Sending still succeeds; the lost connection shows up only when the answer is read.
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0), -1);
  // The printer is still there for a new connection.
  tavo_close();
  // Sent over the control channel, which does not depend on the printer connection just closed,
  // and before the new one is opened.
  ASSERT_EQ(control.command("reset"), "ok");
  ASSERT_EQ(open(kAnswerTimeoutMs), 1);
  EXPECT_EQ(tavo_prn_version(&version), 1);
  EXPECT_STRNE(version.name, "");
}

TEST_F(Connection, GarbageBeforeAnAnswerDoesNotCrash) {
  ASSERT_EQ(control.command("garbage 4096"), "ok");
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  // Checks only that the call comes back with 1. As the silent case shows, that result does not
  // promise that the texts were filled.
  EXPECT_EQ(tavo_prn_version(&version), 1);
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
