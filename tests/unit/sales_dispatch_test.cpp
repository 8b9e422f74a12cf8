// The sales codes through tavo_ioctrl: which frame each code sends, the
// document mode and cancel side effects, the status check after every
// closing, and the amount check from a verified opening to its closing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/sales/amount_check.h"
#include "tavo.h"
#include "tests/unit/sales_test_support.h"
#include "tests/unit/totals_answers.h"

namespace tavo {
namespace testing {
namespace {

// Differs from the paper-out byte below only in bit 0x02, so the tests with the two answers vary
// the paper state and nothing else.
constexpr char kDleReady = 0x74;     // online, paper, no error
constexpr char kDlePaperOut = 0x76;  // online but out of paper
constexpr char kEnqExecuted = 0x64;  // last command executed

// The loops over closings take their codes from here, so a closing code left out of this list
// skips the status, paper-out and failed-write tests.
const int32_t kClosingCodes[] = {202, 211, 213, 302, 306, 307};

// Room for the largest sales record, zeroed per call.
struct AnyRecord {
  // The tests pass only a pointer to these bytes, so the array must stay at least as large as the
  // biggest record read through it. The alignment of 8 lets as() view the bytes as a record with
  // 64-bit fields.
  alignas(8) unsigned char bytes[sizeof(TransactionEndExt)];
  AnyRecord() { std::memset(bytes, 0, sizeof bytes); }
  // Gives a view of the same bytes, not a copy: fields set through it are what tavo_ioctrl
  // receives, and the rest stay zero. The caller must name the record type that belongs to the
  // code it sends.
  template <typename Record>
  Record& as() {
    return *reinterpret_cast<Record*>(bytes);
  }
};

// The device and the transaction state are globals shared by the whole process, so both are reset
// around each test to keep one test's modes, totals or queued answers out of the next.
class SalesDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    clearTransactionState();
    transport = installScriptedDevice();
  }
  void TearDown() override {
    // This also destroys the transport, which the device owns; the raw `transport` pointer must
    // not be used afterwards.
    theDevice.reset();
    clearTransactionState();
  }
  // The printer takes the closing frame silently, then answers DLE and ENQ.
  void answerClosing() {
    // Each write takes one entry from the front of the queue, so the order here must match the
    // order of writes: closing frame, DLE, ENQ.
    answerClosingDle(kDleReady);
    transport->answerNextWrite(std::string(1, kEnqExecuted));
  }
  // A DLE answer that is not ready ends the status check before ENQ.
  void answerClosingDle(char dle) {
    // The empty entry is used up by the closing frame itself. Without it the DLE answer would
    // already become readable after the closing, and later answers would be one write early.
    transport->answerNextWrite("");
    transport->answerNextWrite(std::string(1, dle));
  }
  ScriptedTransport* transport = nullptr;
};

// The records are all zero, so the expected frames show each number as 0 and each text as empty. A
// digit other than 0, such as the 1 in the frame of 200, therefore does not come from the caller's
// record.
TEST_F(SalesDispatch, EachCodeSendsItsFrame) {
  const std::string itemLine = checksummed("0;0;0^l\r\r0\r/0/0/");
  const std::string receiptEnd = checksummed("0;0;0;0;0;0$e\r0/0/0/");
  const std::string transactionEnd =
      checksummed("5;0;1;0;0;0;0;0;0;0;0$x" + repeated("\r", 9) + repeated("0/", 9));
  struct Case {
    int32_t code;
    std::string frame;
  };
  const Case cases[] = {
      {200, checksummed("0;0;0;1;0$h\r")},
      {201, itemLine},
      {202, receiptEnd},
      {203, checksummed("0$e")},
      {204, checksummed("0$n\r0/")},
      {205, checksummed("0;0;0$L0/0/\r")},
      {206, checksummed("0;0$Y0/0/\r")},
      {207, checksummed("6$d0/0\r0\r")},
      {208, checksummed("7$d0/0\r0\r")},
      {209, checksummed("10$d0/0\r0\r")},
      {210, checksummed("11$d0/0\r0\r")},
      {211, transactionEnd},
      {212, checksummed("0;0$b0/\r")},
      {213, checksummed("0;0;0;0;0;0;0;0;0;0;0;$y\r\r\r0/0/0/0/0/")},
      {216, checksummed("0;@z\r\r0/0/")},
      {217, checksummed("0$l0\r0\rP/0/0/")},
      {218, checksummed("@e\r")},
      {219, checksummed("1;0;0;1;0$h\r")},
      {300, checksummed("1;0;1;0;0;0;0;0;0;0;0$h\r" + repeated("\r", 7))},
      {301, itemLine},
      {302, checksummed("0;0;0;0;0;1;0;0;0$e\r\r\r\r0/0/0/")},
      {303, checksummed("0;0;0;0;;;;0;0;0;0;0@c" + repeated("\r", 8))},
      {306, receiptEnd},
      {307, transactionEnd},
      {308, checksummed("0;0;1;0;0;0;0;0;0;0;0$h\r" + repeated("\r", 7))},
  };
  for (const Case& c : cases) {
    transport->clearWritten();
    AnyRecord record;
    // The result is left unchecked because no answers are queued here: a closing sends its frame,
    // gets no status answer and returns -1.
    tavo_ioctrl(c.code, record.bytes, 0, 0);
    ASSERT_FALSE(transport->writes().empty()) << c.code;
    // Only the first write is compared, since a closing goes on to write its status query after
    // the frame.
    EXPECT_EQ(transport->writes()[0], c.frame) << c.code;
  }
}

TEST_F(SalesDispatch, CodesWithoutARecordSendNothing) {
  for (int32_t code : {200, 201, 202, 203, 204, 213, 216, 217, 218, 219, 300, 301, 302, 303, 308}) {
    EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, 0), -1) << code;
  }
  // One check after the loop covers all the codes above, because nothing clears the recorded
  // writes in between.
  EXPECT_TRUE(transport->written().empty());
}

struct ModeCase {
  int32_t code;
  int32_t receiptMode;
  int32_t invoiceMode;
};

TEST_F(SalesDispatch, OpeningSetsTheDocumentMode) {
  const ModeCase cases[] = {{200, 1, 0}, {219, 1, 0}, {300, 0, 1}, {308, 0, 1}};
  for (const ModeCase& c : cases) {
    // Both flags start at the opposite of the expected value, so the opening has to write both.
    // For 200, which expects 1 and 0, they start as 0 and 1.
    theTransactionState.receiptMode = 1 - c.receiptMode;
    theTransactionState.invoiceMode = 1 - c.invoiceMode;
    AnyRecord record;
    EXPECT_EQ(tavo_ioctrl(c.code, record.bytes, 0, 0), 0) << c.code;
    EXPECT_EQ(theTransactionState.receiptMode, c.receiptMode) << c.code;
    EXPECT_EQ(theTransactionState.invoiceMode, c.invoiceMode) << c.code;
  }
}

TEST_F(SalesDispatch, FailedOpeningLeavesTheModeAlone) {
  // With no transport the frame cannot be sent. Both flags start at 0, so an opening that set its
  // mode before checking the write would show up as a 1.
  theDevice->detachTransport();
  for (int32_t code : {200, 219, 300, 308}) {
    theTransactionState.receiptMode = 0;
    theTransactionState.invoiceMode = 0;
    AnyRecord record;
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), -1) << code;
    EXPECT_EQ(theTransactionState.receiptMode, 0) << code;
    EXPECT_EQ(theTransactionState.invoiceMode, 0) << code;
  }
}

// Puts nonzero values in the fields so that a reset that misses one is noticed, and so that a
// state left alone can be told from a cleared one.
void dirtyTransactionState() {
  TransactionState& state = theTransactionState;
  state.receiptMode = 1;
  state.verifyAmounts = 1;
  state.startTotal = 500;
  state.endTotal = 750;
  state.expectedTotal = 750;
  state.lastError.code = 1002;
  std::memcpy(state.lastError.message, "abc", 4);
  state.lastError.dle.IsOnline = 1;
  state.lastError.enq.lastCommandOK = 1;
}

TEST_F(SalesDispatch, CancelClearsTheTransactionState) {
  dirtyTransactionState();
  ReceiptCancel cancel{};
  ASSERT_EQ(tavo_ioctrl(203, &cancel, 0, 0), 0);

  LastError lastError;
  // The filler byte proves that the zeros found below were written by tavo_get_last_error and were
  // not there before.
  std::memset(&lastError, 0x5A, sizeof lastError);
  ASSERT_EQ(tavo_get_last_error(&lastError), 1);
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&lastError);
  // Comparing raw bytes also covers the rest of the message buffer after its terminator and any
  // padding in the struct.
  for (size_t i = 0; i < sizeof lastError; ++i) ASSERT_EQ(raw[i], 0) << i;
  EXPECT_EQ(theTransactionState.receiptMode, 0);
  EXPECT_EQ(theTransactionState.verifyAmounts, 0);
  EXPECT_EQ(theTransactionState.startTotal, 0);
  EXPECT_EQ(theTransactionState.expectedTotal, 0);
}

TEST_F(SalesDispatch, FailedCancelKeepsTheTransactionState) {
  dirtyTransactionState();
  theDevice->detachTransport();
  ReceiptCancel cancel{};
  EXPECT_EQ(tavo_ioctrl(203, &cancel, 0, 0), -1);
  // The old error code surviving shows that a failed cancel neither clears the last error nor
  // replaces it with one of its own.
  EXPECT_EQ(theTransactionState.lastError.code, 1002);
  EXPECT_EQ(theTransactionState.startTotal, 500);
}

TEST_F(SalesDispatch, InvoiceLineAndDetailsSucceedEvenUnwritten) {
  theDevice->detachTransport();
  AnyRecord record;
  // 301 and 303 report success even though nothing could be sent, so a caller cannot learn from
  // their result whether the line was written.
  EXPECT_EQ(tavo_ioctrl(301, record.bytes, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(303, record.bytes, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(201, record.bytes, 0, 0), -1);  // the same frame as 301
  for (int32_t code : {200, 204, 207, 212, 216, 217, 218, 219, 300, 308}) {
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), -1) << code;
  }
}

TEST_F(SalesDispatch, EveryClosingRunsTheStatusCheck) {
  for (int32_t code : kClosingCodes) {
    transport->clearWritten();
    // Queues exactly the three answers that the three writes use up, which leaves the queue empty
    // for the next code.
    answerClosing();
    AnyRecord record;
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), 0) << code;
    ASSERT_EQ(transport->writes().size(), 3u) << code;
    EXPECT_EQ(transport->writes()[1], "\x10") << code;
    EXPECT_EQ(transport->writes()[2], "\x05") << code;
    EXPECT_EQ(theTransactionState.lastError.dle.IsOnline, 1) << code;
    EXPECT_EQ(theTransactionState.lastError.enq.lastCommandOK, 1) << code;
  }
}

TEST_F(SalesDispatch, ClosingFailsWhenThePrinterRunsOutOfPaper) {
  for (int32_t code : kClosingCodes) {
    // Two entries are enough: the check stops at the DLE answer, so no ENQ is written that would
    // need a third.
    answerClosingDle(kDlePaperOut);
    AnyRecord record;
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), -1) << code;
    EXPECT_EQ(theTransactionState.lastError.dle.isPaperOut, 1) << code;
  }
}

TEST_F(SalesDispatch, ClosingWithASilentPrinterFails) {
  AnyRecord record;
  EXPECT_EQ(tavo_ioctrl(202, record.bytes, 0, 0), -1);
  // The DLE query must have gone out before the call gave up; how many writes follow it is left
  // open.
  ASSERT_GE(transport->writes().size(), 2u);
  EXPECT_EQ(transport->writes()[1], "\x10");
}

TEST_F(SalesDispatch, ClosingThatWasNotWrittenFails) {
  for (int32_t code : kClosingCodes) {
    // Here the transport stays attached but its write returns 0, a different failure from the
    // detached transport used in other tests.
    transport->setFailWrites(true);
    AnyRecord record;
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), -1) << code;
  }
}

TEST_F(SalesDispatch, TextsFollowTheSelectedEncodingCodesStayAsWritten) {
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0, 0), 0);
  ZLine line{};
  // The literal is split before the "d" because d is a hex digit and would otherwise be read as
  // part of the \x81-style escape in front of it.
  setText(line.text,
          "\xC5\x81\xC3\xB3"
          "d\xC5\xBA");  // Łódź in UTF-8
  setText(line.code, "\xC5\x81");
  ASSERT_EQ(tavo_ioctrl(216, &line, 0, 0), 0);
  // In the text, C5 81 becomes 9C, C3 B3 becomes A2 and C5 BA becomes A6, while the same C5 81 in
  // the code field goes out unchanged. Comparing everything written also shows that selecting the
  // encoding sent nothing to the printer.
  EXPECT_EQ(transport->written(), checksummed("0;@z\x9C\xA2"
                                              "d\xA6\r\xC5\x81\r0/0/"));
}

// --- The amount check, from the verified opening to the closing ---------------

// The "#X" answer with `total` spread over three of the seven summed
// amounts (fields 18 to 24).
std::string spreadTotalsAnswer(int64_t total) {
  // A total of 500 becomes 400 + 40 + 60, so code that read just one of the fields, or skipped one
  // of these three, would get a different sum.
  return totalsAnswer(Amounts{total - 100, 0, 0, 40, 0, 0, 60});
}

class SalesAmountVerification : public SalesDispatch {
 protected:
  // Nothing to the selector frame, the "#X" answer to the totals query.
  void answerTotals(int64_t total) {
    transport->answerNextWrite("");
    transport->answerNextWrite(spreadTotalsAnswer(total));
  }
  // Expects no recorded writes beforehand, since it counts them from zero. A failed ASSERT in here
  // leaves only this helper, not the test that called it.
  void openVerifiedReceipt(int64_t startTotal) {
    answerTotals(startTotal);
    ReceiptBegin begin{};
    ASSERT_EQ(tavo_ioctrl(200, &begin, 0, TAVO_AMOUNT_CHECK), 0);
    ASSERT_EQ(transport->writes().size(), 3u);
    EXPECT_EQ(transport->writes()[0], checksummed("243;0$r"));
    EXPECT_EQ(transport->writes()[1], unchecksummed("23#s"));
    EXPECT_EQ(transport->writes()[2], checksummed("0;0;0;1;0$h\r"));
    ASSERT_EQ(theTransactionState.startTotal, startTotal);
    ASSERT_EQ(theTransactionState.verifyAmounts, 1);
  }
  // The closing frame, DLE and ENQ, then the totals read again.
  void answerVerifiedClosing(int64_t endTotal) {
    // Together these queue five answers, one for each of the closing frame, DLE, ENQ, selector and
    // totals query.
    answerClosing();
    answerTotals(endTotal);
  }
};

struct VerifiedClosingCase {
  const char* name;
  int32_t code;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*fill)(AnyRecord&);
  int64_t printerEndTotal;
  int64_t expectedTotal;
  int32_t result;
};

void receiptEnd250(AnyRecord& r) { r.as<ReceiptEnd>().total = 250; }

TEST_F(SalesAmountVerification, ClosingComparesThePrinterTotals) {
  // The start total is 500 in each case. Rates are in hundredths of a percent: 1000 takes 10 % off
  // 250, giving 500 + 225 = 725. With 5 %, 12.5 is rounded to 13, giving 500 + 237 = 737. Kinds 3
  // and 4 use discountValue as an amount, subtracted or added: 500 + 900 = 1400 and 500 + 1150 =
  // 1650.
  const VerifiedClosingCase cases[] = {
      {"500 + 250", 202, receiptEnd250, 750, 750, 0},
      {"10 % discount", 202,
       [](AnyRecord& r) {
         receiptEnd250(r);
         r.as<ReceiptEnd>().discountKind = 1;
         r.as<ReceiptEnd>().discountRate = 1000;
       },
       725, 725, 0},
      {"amount3 as the rate: 5 % of 250 is 12.5, rounded up", 202,
       [](AnyRecord& r) {
         receiptEnd250(r);
         r.as<ReceiptEnd>().discountKind = 1;
         r.as<ReceiptEnd>().amount3 = 500;
       },
       737, 737, 0},
      {"211, markup of 150 on 1000", 211,
       [](AnyRecord& r) {
         r.as<TransactionEnd>().discountKind = 4;
         r.as<TransactionEnd>().total = 1000;
         r.as<TransactionEnd>().discountValue = 150;
       },
       1650, 1650, 0},
      {"213, discount of 100 on 1000", 213,
       [](AnyRecord& r) {
         r.as<TransactionEndExt>().discountKind = 3;
         r.as<TransactionEndExt>().total = 1000;
         r.as<TransactionEndExt>().discountValue = 100;
       },
       1400, 1400, 0},
      {"wrong booking", 202, receiptEnd250, 760, 750, -1},
      {"discount not booked", 202,
       [](AnyRecord& r) {
         // The printer answers 750, as if the 10 % had been ignored, while 725 is expected, so the
         // call must fail.
         receiptEnd250(r);
         r.as<ReceiptEnd>().discountKind = 1;
         r.as<ReceiptEnd>().discountRate = 1000;
       },
       750, 725, -1},
  };
  for (const VerifiedClosingCase& c : cases) {
    SCOPED_TRACE(c.name);
    transport->clearWritten();
    openVerifiedReceipt(500);
    // Drops the three writes of the opening, so that the indexes below count from the closing
    // frame.
    transport->clearWritten();
    answerVerifiedClosing(c.printerEndTotal);
    AnyRecord record;
    c.fill(record);
    EXPECT_EQ(tavo_ioctrl(c.code, record.bytes, 0, 0), c.result);
    // Checked apart from the result: this value is computed from the start total and the record,
    // the next one is read from the printer, and the call succeeds when the two agree.
    EXPECT_EQ(theTransactionState.expectedTotal, c.expectedTotal);
    EXPECT_EQ(theTransactionState.endTotal, c.printerEndTotal);
    ASSERT_EQ(transport->writes().size(), 5u);
    EXPECT_EQ(transport->writes()[3], checksummed("243;0$r"));
    EXPECT_EQ(transport->writes()[4], unchecksummed("23#s"));
  }
}

// The start total and the check itself must outlive the first closing. The second expects 500 +
// 100 = 600; building on the first would give 850.
TEST_F(SalesAmountVerification, TwoClosingsInOneDocumentEachCompareTheirOwnAmount) {
  openVerifiedReceipt(500);
  answerVerifiedClosing(750);
  AnyRecord first;
  receiptEnd250(first);
  ASSERT_EQ(tavo_ioctrl(202, first.bytes, 0, 0), 0);

  // The second closing does not add to the first: start total plus its own.
  answerVerifiedClosing(600);
  AnyRecord second;
  second.as<TransactionEnd>().total = 100;
  EXPECT_EQ(tavo_ioctrl(211, second.bytes, 0, 0), 0);
  EXPECT_EQ(theTransactionState.expectedTotal, 600);
}

TEST_F(SalesAmountVerification, WrongBookingIsLogged) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  transport->log.file = file;
  transport->log.state = CommLog::on;

  openVerifiedReceipt(500);
  answerVerifiedClosing(760);
  AnyRecord record;
  receiptEnd250(record);
  EXPECT_EQ(tavo_ioctrl(202, record.bytes, 0, 0), -1);

  // The stream was written to and is now read, which C allows only after a flush or a reposition;
  // the rewind also brings the reading back to the first byte.
  std::fflush(file);
  std::rewind(file);
  std::string log;
  char chunk[512];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) log.append(chunk, n);
  // The message is logged in Windows-1250 bytes, and the literal is split so that the "d" does not
  // join the \xB9 escape.
  EXPECT_NE(log.find("MSG B\xB3\xB9"
                     "d por\xF3wnania kwoty\n"),
            std::string::npos)
      << log;
}

// Out of paper after the closing: the call fails, and the totals, still
// asked, say whether the receipt was booked.
TEST_F(SalesAmountVerification, FailedStatusCheckStillAsksTheTotals) {
  openVerifiedReceipt(500);
  transport->clearWritten();
  // No totals are queued after the paper-out answer, so the query that follows the failed check
  // stays unanswered and the outcome is reported as unknown.
  answerClosingDle(kDlePaperOut);
  AnyRecord record;
  receiptEnd250(record);
  EXPECT_EQ(tavo_ioctrl(202, record.bytes, 0, 0), -1);
  ASSERT_EQ(transport->writes().size(), 4u);  // the closing, DLE, and the totals query
  EXPECT_EQ(transport->writes()[2], checksummed("243;0$r"));
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_OUTCOME_UNKNOWN);  // no totals came
}

TEST_F(SalesAmountVerification, VerifiedInvoiceReadsTheInvoiceTotals) {
  answerTotals(1000);
  InvoiceBegin begin{};
  ASSERT_EQ(tavo_ioctrl(300, &begin, 0, TAVO_AMOUNT_CHECK), 0);
  ASSERT_GE(transport->writes().size(), 2u);
  // An invoice selects with 1 and asks with 22, where a receipt uses 0 and 23.
  EXPECT_EQ(transport->writes()[0], checksummed("243;1$r"));
  EXPECT_EQ(transport->writes()[1], unchecksummed("22#s"));
  EXPECT_EQ(theTransactionState.invoiceMode, 1);

  transport->clearWritten();
  answerVerifiedClosing(2800);
  InvoiceEnd end{};
  end.discountKind = 1;
  end.total = 2000;
  // With discountKind 1 this field holds a rate, not an amount: 2000 less 200 is 1800, and the
  // start total of 1000 brings it to the expected 2800.
  end.discountValue = 1000;  // 10 % off 2000
  EXPECT_EQ(tavo_ioctrl(302, &end, 0, 0), 0);
  EXPECT_EQ(theTransactionState.expectedTotal, 2800);
  ASSERT_EQ(transport->writes().size(), 5u);
  EXPECT_EQ(transport->writes()[4], unchecksummed("22#s"));
}

TEST_F(SalesAmountVerification, UnreadableStartTotalSendsNoOpening) {
  // Answers the selector frame with nothing; the totals query after it finds the queue empty and
  // times out. Without a start total there is nothing to compare against later, so the document is
  // not opened and the mode stays 0.
  transport->answerNextWrite("");  // no "#X" answer follows
  ReceiptBegin begin{};
  EXPECT_EQ(tavo_ioctrl(200, &begin, 0, TAVO_AMOUNT_CHECK), -1);
  EXPECT_EQ(transport->writes().size(), 2u);  // "$r" and "23#s", no "$h"
  EXPECT_EQ(theTransactionState.receiptMode, 0);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
