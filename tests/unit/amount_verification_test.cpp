// The amount check: the printer's totals read when a verified document
// opens, the total the closing command must leave, the comparison after the
// closing, and the check on demand (code 215).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/totals_answers.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// What the code table says of a code: its part in a document, and the
// amount its closing books.
DocumentRole roleOf(int32_t code) {
  // A code without a table row gets DocumentRole::none instead of a null dereference, so the tests
  // can pass any number through here.
  const CommandRow* row = findCommand(code);
  return row != nullptr ? row->role : DocumentRole::none;
}

// Gives the function that works out what a closing books, straight from the command table. The
// result may be null, and setExpectedTotal is handed it as it is; for code 201 the test below
// expects that to leave expectedTotal alone.
ClosingAmount closingAmountOf(int32_t code) {
  const CommandRow* row = findCommand(code);
  return row != nullptr ? row->closingAmount : nullptr;
}
// Marks a case in which setExpectedTotal must not touch expectedTotal. The smallest int64 can
// serve as the mark because no case expects it as a real sum; the wrapping cases come closest with
// this value plus 499.
constexpr int64_t kUnchanged = std::numeric_limits<int64_t>::min();

// Answers are queued before the call under test and used up one per write, so a test must script
// them in the order in which the library sends its frames. A write with nothing queued gets no
// answer, which is how the tests below stage a silent printer.
class AmountVerificationTest : public PrinterTest {
 protected:
  // The printer's answers to one totals read: nothing to the selector
  // frame, then the "#X" answer to the query.
  void answerTotals(const std::string& answer) {
    // The selector frame is a write of its own and uses up one queued answer. Without this empty
    // entry the totals answer would be paired with the selector instead of the query.
    transport->answerNextWrite("");
    transport->answerNextWrite(answer);
  }
  void answerTotals(int64_t total) { answerTotals(totalsAnswer(total)); }

  // What a successful code 200 with amountCheck leaves behind.
  void openVerifiedReceipt(int64_t printerTotal) {
    // The answer has to be queued first, since startVerification reads the printer's total at once
    // and refuses to open when it gets none.
    answerTotals(printerTotal);
    ASSERT_TRUE(startVerification(theDevice.get(), roleOf(200), TAVO_AMOUNT_CHECK));
    // Set by hand because this helper bypasses tavo_ioctrl, after which a successful code 200
    // shows receiptMode 1. Without a document mode verifyClosingTotals would compare the stored
    // endTotal for codes 202, 211 and 213 and read nothing from the printer.
    theTransactionState.receiptMode = 1;
  }

  // This is the library's one shared record, not a copy: what a test writes here is what the
  // functions under test read, and the other way round.
  TransactionState& state() { return theTransactionState; }
};

// --- roundedPart ------------------------------------------------------------------

struct RoundingCase {
  int64_t amount;
  // Counted in ten-thousandths of the amount: 10000 gives back the whole amount and 1000 is 10 per
  // cent.
  int64_t rate;
  int64_t part;
};

// The part is amount times rate over 10000. A positive product rounds half up: 150 x 40 = 6000
// gives 1, while 150 x 30 = 4500 gives 0. A negative product loses its fraction instead: -3 x 5000
// = -15000 is -1.5 and gives -1. Adding 5000 before the division would not do for both signs, as
// -15000 x 40 must give exactly -60.
TEST(RoundedPart, RoundsHalfUpAndNegativeProductsTowardZero) {
  const RoundingCase cases[] = {
      {150, 40, 1},
      {150, 30, 0},
      {-150, 40, 0},
      {150, -40, 0},
      {250, 1000, 25},
      {1, 5000, 1},
      {1, 4999, 0},
      {-1, 5000, 0},
      {-3, 5000, -1},
      {-15000, 40, -60},
      {0, 9999, 0},
      {1000, 55, 6},
      {1000, 54, 5},
      {12345, 10000, 12345},
      // The product wraps in 64 bits.
      {std::numeric_limits<int64_t>::max(), 10000, -1},
  };
  // In the wrapping case the largest int64 times 10000 leaves -10000 in 64 bits, hence a part of
  // -1. The inputs are streamed into the failure text because the cases have no names.
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(roundedPart(c.amount, c.rate), c.part) << c.amount << " x " << c.rate;
  }
}

// --- Reading the totals --------------------------------------------------------------

TEST_F(AmountVerificationTest, ReceiptTotalsSelectThenQuery) {
  // Seven different amounts, so that a field skipped or counted twice changes the sum of 2800.
  answerTotals(totalsAnswer(Amounts{100, 200, 300, 400, 500, 600, 700}));
  EXPECT_EQ(receiptTotals(device()), 2800);
  EXPECT_EQ(writes(), (Strings{kReceiptSelect, kReceiptTotalsRequest}));
}

TEST_F(AmountVerificationTest, InvoiceTotalsSelectThenQuery) {
  // The same answer as for the receipt totals; what tells the two reads apart on the wire is the
  // pair of frames sent.
  answerTotals(totalsAnswer(Amounts{100, 200, 300, 400, 500, 600, 700}));
  EXPECT_EQ(invoiceTotals(device()), 2800);
  EXPECT_EQ(writes(), (Strings{kInvoiceSelect, kInvoiceTotalsRequest}));
}

// The amounts add up to 2399999900, above the int32 limit of 2147483647 although each one fits.
// The receipt sum therefore comes out as 2399999900 - 4294967296 = -1894967396, while the invoice
// sum is kept in 64 bits. Widening the receipt sum would change which receipts pass the check.
TEST_F(AmountVerificationTest, ReceiptTotalsWrapIn32BitsInvoiceTotalsDoNot) {
  const Amounts large = {-100, 400000000, 400000000, 400000000, 400000000, 400000000, 400000000};
  answerTotals(totalsAnswer(large));
  EXPECT_EQ(receiptTotals(device()), 2399999900LL - 4294967296LL);
  answerTotals(totalsAnswer(large));
  EXPECT_EQ(invoiceTotals(device()), 2399999900LL);
}

// Three ways to have no totals share the value -1: no answer at all, an answer of another kind,
// and a device without a transport. Callers have to treat -1 as unreadable, not as an amount.
TEST_F(AmountVerificationTest, UnreadableTotalsAreMinusOne) {
  EXPECT_EQ(receiptTotals(device()), -1);
  answerTotals(answerFrame("#Y1;2"));  // not the awaited answer
  EXPECT_EQ(invoiceTotals(device()), -1);
  device().detachTransport();
  EXPECT_EQ(receiptTotals(device()), -1);
  EXPECT_EQ(invoiceTotals(device()), -1);
}

// A line that drops in the middle of the "#X" answer leaves a piece of it:
// however much of it came, even every booked amount, an answer without its
// frame end is no totals answer. A whole answer that stops before the last
// booked amount (field 24) is none either.
TEST_F(AmountVerificationTest, AnAnswerCutShortIsUnreadableWhateverItHolds) {
  // Each cut answer makes the reader wait for bytes that do not come, twice per length, so a short
  // time-out keeps the loop quick.
  device().answerTimeoutMs = 1;
  const Amounts booked = {12345, 200, 300, 400, 500, 600, 700};
  const std::string whole = totalsAnswer(booked);
  // The field after the last booked amount serves as a landmark: the position found is that of the
  // separator right behind "7.00". The assertion guards the cuts further down, which would make no
  // sense if the landmark were missing.
  const size_t lastBookedEnds = whole.find(";77.77;");
  ASSERT_NE(lastBookedEnds, std::string::npos);
  // Runs from an empty answer up to one that lacks just its last byte, so a frame end cut in half
  // is covered too.
  for (size_t length = 0; length < whole.size(); ++length) {
    answerTotals(whole.substr(0, length));
    EXPECT_EQ(receiptTotals(device()), -1) << whole.substr(0, length);
    answerTotals(whole.substr(0, length));
    EXPECT_EQ(invoiceTotals(device()), -1) << whole.substr(0, length);
  }
  // The control for the loop above: the same bytes, complete, give 12345 + 200 + 300 + 400 + 500 +
  // 600 + 700 = 15045. It shows that the failures came from the cut and not from the data.
  answerTotals(whole);
  EXPECT_EQ(receiptTotals(device()), 15045);
  // Adding 1 steps over the leading separator, so the text kept ends in "6.00;" and the last
  // booked field is there but empty. With a proper frame end added, the frame is whole and the
  // missing amount alone makes it unreadable.
  const size_t lastBookedStarts = whole.rfind(";7.00;") + 1;
  const std::string shortAnswer = whole.substr(0, lastBookedStarts);  // "...;6.00;"
  answerTotals(shortAnswer + "\x1b\\");
  EXPECT_EQ(receiptTotals(device()), -1) << shortAnswer;
  // Fields behind the last booked amount are not needed: a frame that ends right after "7.00"
  // still gives the full sum.
  answerTotals(whole.substr(0, lastBookedEnds) + "\x1b\\");  // "...;7.00" and the end
  EXPECT_EQ(receiptTotals(device()), 15045);
}

// --- Start of verification -------------------------------------------------------------

struct StartCase {
  int32_t code;
  Strings frames;
};

// Receipt openings (200, 219) must read the receipt totals and invoice openings (300, 308) the
// invoice totals. A mix-up would compare a document with the wrong set of counters.
TEST_F(AmountVerificationTest, OpeningCodesReadTheirStartTotal) {
  const StartCase cases[] = {
      {200, {kReceiptSelect, kReceiptTotalsRequest}},
      {219, {kReceiptSelect, kReceiptTotalsRequest}},
      {300, {kInvoiceSelect, kInvoiceTotalsRequest}},
      {308, {kInvoiceSelect, kInvoiceTotalsRequest}},
  };
  for (const StartCase& c : cases) {
    transport->clearWritten();
    // Leftovers of an earlier document are planted here, so that the zeros expected below prove a
    // reset and not merely a fresh record.
    state().expectedTotal = 99;
    lastError().code = 1032;
    answerTotals(500);
    EXPECT_TRUE(startVerification(theDevice.get(), roleOf(c.code), TAVO_AMOUNT_CHECK)) << c.code;
    EXPECT_EQ(writes(), c.frames) << c.code;
    EXPECT_EQ(state().startTotal, 500) << c.code;
    EXPECT_EQ(state().verifyAmounts, 1) << c.code;
    EXPECT_EQ(state().expectedTotal, 0) << c.code;
    EXPECT_EQ(lastError().code, 0) << c.code;
  }
}

// The start total keeps the 32-bit wrap of the receipt sum: 4000000000 is stored as -294967296. It
// is widened to 64 bits only after wrapping.
TEST_F(AmountVerificationTest, ReceiptStartTotalIsTheWrapped32BitSum) {
  answerTotals(totalsAnswer(Amounts{2000000000, 2000000000, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(startVerification(theDevice.get(), roleOf(200), TAVO_AMOUNT_CHECK));
  EXPECT_EQ(state().startTotal, 4000000000LL - 4294967296LL);
}

// With nothing scripted the read fails, and the false result tells the caller not to send the
// opening. The -1 stays in startTotal. An opening role without a device fails the same way, since
// it has nothing to read from.
TEST_F(AmountVerificationTest, UnreadableStartTotalStopsTheOpening) {
  EXPECT_FALSE(startVerification(theDevice.get(), roleOf(200), TAVO_AMOUNT_CHECK));
  EXPECT_EQ(state().startTotal, -1);
  EXPECT_FALSE(startVerification(nullptr, roleOf(300), TAVO_AMOUNT_CHECK));
}

// A code that opens no document still starts verification when the flag is given, but from a
// cleared record: the old start total and document mode go, and nothing is read. That is why a
// null device is accepted here, unlike for an opening.
TEST_F(AmountVerificationTest, OtherCodesClearWithoutReading) {
  state().startTotal = 500;
  state().invoiceMode = 1;
  EXPECT_TRUE(startVerification(theDevice.get(), roleOf(201), TAVO_AMOUNT_CHECK));
  EXPECT_EQ(writes(), Strings{});
  EXPECT_EQ(state().startTotal, 0);
  EXPECT_EQ(state().invoiceMode, 0);
  EXPECT_EQ(state().verifyAmounts, 1);
  EXPECT_TRUE(startVerification(nullptr, roleOf(32), TAVO_AMOUNT_CHECK));
}

// Item lines and closings are normally sent without the flag, so they must leave a running
// verification on. An opening without it begins an unverified document and has to switch the check
// off, or its closing would be compared with the totals of the document before.
TEST_F(AmountVerificationTest, WithoutTheFlagOnlyOpeningCodesSwitchVerificationOff) {
  for (int32_t code : {201, 202, 211, 32}) {
    state().verifyAmounts = 1;
    EXPECT_TRUE(startVerification(theDevice.get(), roleOf(code), 0));
    EXPECT_EQ(state().verifyAmounts, 1) << code;
  }
  for (int32_t code : {200, 219, 300, 308}) {
    state().verifyAmounts = 1;
    state().startTotal = 500;
    // Another flag is passed on purpose: the status check alone must not count as a request for
    // the amount check.
    EXPECT_TRUE(startVerification(theDevice.get(), roleOf(code), TAVO_STATUS_CHECK));
    EXPECT_EQ(state().verifyAmounts, 0) << code;
    // Switching off clears verifyAmounts and leaves the old start total in place, so startTotal
    // means nothing while verifyAmounts is 0.
    EXPECT_EQ(state().startTotal, 500) << code;
  }
  EXPECT_EQ(writes(), Strings{});
}

// --- Expected total of a closing --------------------------------------------------------

struct ClosingCase {
  const char* name;
  int32_t code;
  int32_t kind;      // discountKind
  int64_t base;      // A: the closing's total
  int64_t second;    // B: rate or amount (code 202: discountRate)
  int64_t amount3;   // codes 202 and 306 only
  int64_t expected;  // kUnchanged: expectedTotal keeps its value
};

// Builds the record type that belongs to the code, because the closing function gets an untyped
// pointer and reads it by its own layout. Codes 202 and 306 share one record type, as do 211 and
// 307. A new closing code in the case tables needs a branch here, or it is passed a null record.
void setExpectedFrom(const ClosingCase& c) {
  switch (c.code) {
    case 202:
    case 306: {
      ReceiptEnd end{};
      end.discountKind = c.kind;
      // The record holds the rate as int32, so the value of a case must fit in 32 bits; a larger
      // one would be cut here before the library sees it.
      end.discountRate = static_cast<int32_t>(c.second);
      end.total = c.base;
      end.amount3 = c.amount3;
      setExpectedTotal(closingAmountOf(c.code), &end);
      return;
    }
    case 211:
    case 307: {
      TransactionEnd end{};
      end.discountKind = c.kind;
      end.total = c.base;
      end.discountValue = c.second;
      setExpectedTotal(closingAmountOf(c.code), &end);
      return;
    }
    case 213: {
      TransactionEndExt end{};
      end.discountKind = c.kind;
      end.total = c.base;
      end.discountValue = c.second;
      setExpectedTotal(closingAmountOf(c.code), &end);
      return;
    }
    case 302: {
      InvoiceEnd end{};
      end.discountKind = c.kind;
      end.total = c.base;
      end.discountValue = static_cast<int32_t>(c.second);
      setExpectedTotal(closingAmountOf(c.code), &end);
      return;
    }
    default:
      // Reached by code 201, which is no closing. The null record is acceptable because no amount
      // is worked out from it.
      setExpectedTotal(closingAmountOf(c.code), nullptr);
  }
}

// For code 202 a positive amount3 replaces discountRate. It is judged as 64 bits but used as its
// low 32: 0x100000064 becomes 100, and 250 x 100 / 10000 = 2.5 rounds to 3, giving 500 + 250 - 3 =
// 747. A discountRate other than zero discounts whatever the kind says. For 211, 213, 302 and 307
// the kind decides: 1 and 2 take a percentage off or add it, 3 and 4 do so with an amount, and
// other kinds but 0 change nothing.
TEST_F(AmountVerificationTest, ExpectedTotalIsTheStartTotalPlusTheClosingAmount) {
  const ClosingCase cases[] = {
      // Receipt "$e": the rate and kind decide.
      {"no discount", 202, 0, 250, 0, 0, 750},
      {"10 per cent", 202, 1, 250, 1000, 0, 725},
      {"rate from amount3", 202, 1, 1000, 0, 500, 1450},
      {"amount3 wins over the rate", 202, 1, 250, 1000, 200, 745},
      {"amount3 not positive", 202, 1, 250, 1000, -5, 725},
      {"amount3 low 32 bits", 202, 1, 250, 0, 0x100000064LL, 747},
      {"amount3 low 32 bits negative", 202, 1, 250, 0, 0x80000000LL, 500 + 250 + 53687091},
      {"a rate without kind", 202, 0, 250, 1000, 0, 725},
      {"a rate with kind 2 discounts", 202, 2, 250, 1000, 0, 725},
      {"markup from amount3", 202, 2, 250, 0, 1000, 775},
      {"markup of nothing", 202, 2, 250, 0, 0, 750},
      {"unknown kind", 202, 3, 250, 0, 0, kUnchanged},
      // "$e" within an invoice: the total alone.
      {"306 ignores the discount", 306, 1, 250, 1000, 500, 750},
      // "$x" and its invoice twin.
      {"211 none", 211, 0, 1000, 150, 0, 1500},
      {"211 discount per cent", 211, 1, 1000, 150, 0, 1485},
      {"211 discount rounds half up", 211, 1, 1000, 55, 0, 1494},
      {"211 markup per cent", 211, 2, 1000, 150, 0, 1515},
      {"211 discount amount", 211, 3, 1000, 150, 0, 1350},
      {"211 markup amount", 211, 4, 1000, 150, 0, 1650},
      {"211 kind 5", 211, 5, 1000, 150, 0, kUnchanged},
      {"211 kind -1", 211, -1, 1000, 150, 0, kUnchanged},
      {"307 markup amount", 307, 4, 1000, 150, 0, 1650},
      // "$y".
      {"213 markup amount", 213, 4, 1000, 150, 0, 1650},
      {"213 discount per cent", 213, 1, 1000, 150, 0, 1485},
      {"213 kind 9", 213, 9, 1000, 150, 0, kUnchanged},
      // Invoice "$e": B is an int32, sign-extended.
      {"302 discount per cent", 302, 1, 1000, 150, 0, 1485},
      {"302 negative discount amount", 302, 3, 1000, -150, 0, 1650},
      {"302 kind 7", 302, 7, 1000, 150, 0, kUnchanged},
      // Not a closing.
      {"201", 201, 0, 1000, 0, 0, kUnchanged},
  };
  for (const ClosingCase& c : cases) {
    state().startTotal = 500;
    // An arbitrary value that no case expects, so an untouched expectedTotal can be told from one
    // newly worked out.
    state().expectedTotal = 123456;
    setExpectedFrom(c);
    EXPECT_EQ(state().expectedTotal, c.expected == kUnchanged ? 123456 : c.expected) << c.name;
  }
}

// Absurd amounts from the caller wrap in 64 bits, as the sums of "$y" do:
// every case overflows at least once (the sanitizer build fails on any
// sum that does not wrap), and the total the printer must show is then one
// it never shows.
TEST_F(AmountVerificationTest, ExpectedTotalWrapsForAbsurdAmounts) {
  // With kind 4, kMax + 1 wraps to kMin, and the start total makes it kMin + 500. With kind 3,
  // kMin - 1 wraps to kMax, and adding 500 gives kMin + 499. For the percentages, kMax x 1 / 10000
  // rounds to 922337203685478 before it is added. The discounts start from kMin + 1 because its
  // product with -1 is just kMax and does not overflow by itself.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const ClosingCase cases[] = {
      {"211 markup amount", 211, 4, kMax, 1, 0, kMin + 500},
      {"307 markup amount", 307, 4, kMax, 1, 0, kMin + 500},
      {"213 markup amount", 213, 4, kMax, 1, 0, kMin + 500},
      {"211 discount amount", 211, 3, kMin, 1, 0, kMin + 499},
      {"302 discount amount", 302, 3, kMin, 1, 0, kMin + 499},
      {"211 markup per cent", 211, 2, kMax, 1, 0, -9222449699651089831LL},
      {"213 discount per cent", 213, 1, kMin + 1, -1, 0, 9222449699651090831LL},
      {"202 markup from amount3", 202, 2, kMax, 0, 1, -9222449699651089831LL},
      {"202 discount by a negative rate", 202, 1, kMin + 1, -1, 0, 9222449699651090831LL},
      {"start total plus the amount", 211, 0, kMax, 0, 0, kMin + 499},
      {"306 total", 306, 0, kMax, 0, 0, kMin + 499},
  };
  for (const ClosingCase& c : cases) {
    state().startTotal = 500;
    state().expectedTotal = 123456;
    setExpectedFrom(c);
    EXPECT_EQ(state().expectedTotal, c.expected == kUnchanged ? 123456 : c.expected) << c.name;
  }
}

// The second closing replaces the expected total of the first: 500 + 200 = 700, not 800. This is
// what makes a second closing in one document fail its comparison further down.
TEST_F(AmountVerificationTest, ExpectedTotalDoesNotAccumulate) {
  state().startTotal = 500;
  const ClosingCase first = {"first", 211, 0, 100, 0, 0, 0};
  const ClosingCase second = {"second", 211, 0, 200, 0, 0, 0};
  setExpectedFrom(first);
  setExpectedFrom(second);
  EXPECT_EQ(state().expectedTotal, 700);
}

// --- The comparison after a closing ------------------------------------------------------

struct ComparisonCase {
  const char* name;
  int32_t code;
  int32_t receiptMode;
  int32_t invoiceMode;
  // Matters when neither mode is set and the code closes a receipt, for then this value is
  // compared in place of a fresh read.
  int64_t storedEnd;   // endTotal before the comparison
  std::string answer;  // the "#X" answer, empty for none
  bool matches;
  Strings frames;
  int64_t endTotal;  // afterwards
  Strings messages;
};

// The two frame pairs show which set of totals was read, and so which way verifyClosingTotals
// chose.
const Strings kReceiptRead = {kReceiptSelect, kReceiptTotalsRequest};
const Strings kInvoiceRead = {kInvoiceSelect, kInvoiceTotalsRequest};

class ClosingComparisonTest : public AmountVerificationTest,
                              public ::testing::WithParamInterface<ComparisonCase> {};

// The state is filled in directly, without an opening or closing, so that role, document mode and
// stored total can be combined freely, including combinations a normal document would not reach.
TEST_P(ClosingComparisonTest, ComparesTheTotalsTheClosingLeft) {
  const ComparisonCase& c = GetParam();
  state().verifyAmounts = 1;
  state().receiptMode = c.receiptMode;
  state().invoiceMode = c.invoiceMode;
  state().expectedTotal = 750;
  state().endTotal = c.storedEnd;
  // An empty answer in the table means that nothing is queued. The frames are still sent if a read
  // is due, and the read then fails with -1.
  if (!c.answer.empty()) answerTotals(c.answer);
  EXPECT_EQ(verifyClosingTotals(device(), roleOf(c.code)), c.matches);
  EXPECT_EQ(writes(), c.frames);
  EXPECT_EQ(state().endTotal, c.endTotal);
  EXPECT_EQ(log->messages(), c.messages);
}

// Codes 202, 211 and 213 follow the document mode, while 302, 306 and 307 read the invoice totals
// regardless. A total of -1 gets the message for missing totals, even when it was stored and not
// just read, so that a lost answer is not reported as a wrong amount.
INSTANTIATE_TEST_SUITE_P(
    Closings, ClosingComparisonTest,
    ::testing::Values(
        ComparisonCase{
            "receipt matches", 202, 1, 0, 0, totalsAnswer(750), true, kReceiptRead, 750, {}},
        ComparisonCase{"receipt differs",
                       202,
                       1,
                       0,
                       0,
                       totalsAnswer(751),
                       false,
                       kReceiptRead,
                       751,
                       {kTotalsDifferMessage}},
        ComparisonCase{
            "receipt unreadable", 202, 1, 0, 0, "", false, kReceiptRead, -1, {kNoTotalsMessage}},
        ComparisonCase{
            "211 in a receipt", 211, 1, 0, 0, totalsAnswer(750), true, kReceiptRead, 750, {}},
        ComparisonCase{
            "213 in a receipt", 213, 1, 0, 0, totalsAnswer(750), true, kReceiptRead, 750, {}},
        ComparisonCase{
            "202 in an invoice", 202, 0, 1, 0, totalsAnswer(750), true, kInvoiceRead, 750, {}},
        // No document mode: the stored end total is compared, nothing is read.
        ComparisonCase{"no mode, stored match", 202, 0, 0, 750, "", true, {}, 750, {}},
        ComparisonCase{
            "no mode, stored zero", 211, 0, 0, 0, "", false, {}, 0, {kTotalsDifferMessage}},
        ComparisonCase{"no mode, stored -1", 213, 0, 0, -1, "", false, {}, -1, {kNoTotalsMessage}},
        // Invoice closings read the invoice totals whatever the mode.
        ComparisonCase{
            "302 in a receipt", 302, 1, 0, 0, totalsAnswer(750), true, kInvoiceRead, 750, {}},
        ComparisonCase{
            "306 without mode", 306, 0, 0, 0, totalsAnswer(750), true, kInvoiceRead, 750, {}},
        ComparisonCase{"307 differs",
                       307,
                       0,
                       1,
                       0,
                       totalsAnswer(749),
                       false,
                       kInvoiceRead,
                       749,
                       {kTotalsDifferMessage}}));

// --- Whole verified documents --------------------------------------------------------------

TEST_F(AmountVerificationTest, VerifiedReceiptMatches) {
  // Runs the three steps in the order a document needs: start total, expected total from the
  // closing record, comparison. 500 + 250 matches the 750 the printer shows.
  openVerifiedReceipt(500);
  ReceiptEnd end{};
  end.total = 250;
  setExpectedTotal(closingAmountOf(202), &end);
  EXPECT_EQ(state().expectedTotal, 750);
  answerTotals(750);
  EXPECT_TRUE(verifyClosingTotals(device(), roleOf(202)));
  EXPECT_EQ(log->messages(), Strings{});
}

TEST_F(AmountVerificationTest, VerifiedReceiptWithDiscount) {
  openVerifiedReceipt(500);
  ReceiptEnd end{};
  end.total = 250;
  end.discountKind = 1;
  // 1000 takes 10 per cent off 250, so 725 is expected and the 750 found is a mismatch.
  end.discountRate = 1000;
  setExpectedTotal(closingAmountOf(202), &end);
  EXPECT_EQ(state().expectedTotal, 725);
  answerTotals(750);  // the printer booked it without the discount
  EXPECT_FALSE(verifyClosingTotals(device(), roleOf(202)));
  EXPECT_EQ(log->messages(), Strings{kTotalsDifferMessage});
}

// startTotal is not moved on after a closing that matched. The second closing therefore expects
// 500 + 200 = 700, while the printer, which also booked the first 100, shows 800.
TEST_F(AmountVerificationTest, SecondClosingComparesAgainstItsOwnAmountOnly) {
  openVerifiedReceipt(500);
  TransactionEnd end{};
  end.total = 100;
  setExpectedTotal(closingAmountOf(211), &end);
  answerTotals(600);
  EXPECT_TRUE(verifyClosingTotals(device(), roleOf(211)));

  end.total = 200;
  setExpectedTotal(closingAmountOf(211), &end);
  EXPECT_EQ(state().expectedTotal, 700);
  answerTotals(800);  // 500 + 100 + 200 booked
  EXPECT_FALSE(verifyClosingTotals(device(), roleOf(211)));
}

TEST_F(AmountVerificationTest, VerificationStartedOnANonOpeningCodeComparesTheAmountAlone) {
  // Set before the start as well, to show that the start on code 201 does not depend on it; the
  // mode has to be set again afterwards.
  state().receiptMode = 1;
  ASSERT_TRUE(startVerification(theDevice.get(), roleOf(201), TAVO_AMOUNT_CHECK));
  state().receiptMode = 1;  // the receipt opened earlier without the flag
  ReceiptEnd end{};
  end.total = 250;
  setExpectedTotal(closingAmountOf(202), &end);
  // The start total is 0 here because code 201 reads none, so the closing amount of 250 is
  // expected alone. A printer with earlier sales (750) fails, and one whose totals are exactly 250
  // passes.
  EXPECT_EQ(state().expectedTotal, 250);
  answerTotals(750);
  EXPECT_FALSE(verifyClosingTotals(device(), roleOf(202)));
  answerTotals(250);
  EXPECT_TRUE(verifyClosingTotals(device(), roleOf(202)));
}

// The expected total is a 64-bit sum, 2147484000, but the receipt totals wrap at 32 bits and come
// back as -2147483296. The comparison fails although the printer booked the right amount.
TEST_F(AmountVerificationTest, ReceiptTotalsCrossing2To31MakeTheComparisonFail) {
  openVerifiedReceipt(2147483000);
  ReceiptEnd end{};
  end.total = 1000;
  setExpectedTotal(closingAmountOf(202), &end);
  EXPECT_EQ(state().expectedTotal, 2147484000LL);
  answerTotals(totalsAnswer(Amounts{2147483000, 1000, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(verifyClosingTotals(device(), roleOf(202)));
  EXPECT_EQ(state().endTotal, 2147484000LL - 4294967296LL);
}

// --- Verified documents through tavo_ioctrl --------------------------------------------------

const std::string kNoAnswer;
// The answer to DLE, the first status request after a closing, on which the library goes on to
// send ENQ.
const std::string kReady = "\x74";
// The answer to ENQ after a closing. It is enough for the closing itself, but the check with code
// 215 rejects this same byte and wants 0x65, as its cases below show.
const std::string kExecuted = "\x64";

// These tests go through the public call, so the library's own order of frames is tested. A
// verified opening writes three: selector, query, opening. A verified closing writes five: the
// closing, DLE, ENQ, selector, query. The scripts below follow that order.
class VerifiedDocumentTest : public AmountVerificationTest {
 protected:
  // Scripts one answer per write, in order.
  void script(const Strings& answers) {
    for (const std::string& answer : answers) transport->answerNextWrite(answer);
  }
  // Room for any document record; zeros make a valid one.
  struct Record {
    // The alignment lets the library read these bytes as a record with 64-bit fields.
    alignas(8) unsigned char bytes[4096] = {};
  };
  int32_t call(int32_t code, void* record, int32_t flags = 0) {
    return tavo_ioctrl(code, record, 0, flags);
  }
};

TEST_F(VerifiedDocumentTest, ReceiptBookedForExactlyItsAmount) {
  Record opening;
  // The last empty entry belongs to the opening frame, which goes out after the start total has
  // been read.
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  ASSERT_EQ(writes().size(), 3u);
  EXPECT_EQ(writes()[0], kReceiptSelect);
  EXPECT_EQ(writes()[1], kReceiptTotalsRequest);
  EXPECT_EQ(state().startTotal, 500);
  EXPECT_EQ(state().receiptMode, 1);

  // Drops the three frames of the opening, so that the indices below count from the closing frame.
  transport->clearWritten();
  ReceiptEnd end{};
  end.total = 250;
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(750)});
  // No flag is given: the verification asked for at the opening is remembered and still applies to
  // the closing.
  EXPECT_EQ(call(202, &end), 0);
  ASSERT_EQ(writes().size(), 5u);
  EXPECT_EQ(writes()[3], kReceiptSelect);
  EXPECT_EQ(writes()[4], kReceiptTotalsRequest);
  EXPECT_EQ(state().expectedTotal, 750);
  EXPECT_EQ(state().endTotal, 750);
  EXPECT_EQ(log->messages(), Strings{});
}

TEST_F(VerifiedDocumentTest, ReceiptWithAClosingDiscount) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  ReceiptEnd end{};
  end.total = 250;
  end.discountKind = 1;
  end.discountRate = 1000;
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(725)});
  // 250 less 10 per cent is 225, and 500 + 225 = 725 is what the printer shows.
  EXPECT_EQ(call(202, &end), 0);

  // The same closing once more, booked without the discount.
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(750)});
  EXPECT_EQ(call(202, &end), -1);
  EXPECT_EQ(log->messages(), Strings{kTotalsDifferMessage});
}

TEST_F(VerifiedDocumentTest, TotalsMissingAfterTheClosing) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(219, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  TransactionEnd end{};
  end.discountKind = 4;
  end.total = 1000;
  end.discountValue = 150;
  // The script ends after the ENQ answer, so the selector and the query that follow get nothing
  // back and the end total becomes -1.
  script({kNoAnswer, kReady, kExecuted});
  EXPECT_EQ(call(211, &end), -1);
  // Kind 4 adds an amount: 500 + 1000 + 150. The expected total is worked out even though the
  // totals cannot be read afterwards.
  EXPECT_EQ(state().expectedTotal, 1650);
  EXPECT_EQ(state().endTotal, -1);
  EXPECT_EQ(log->messages(), Strings{kNoTotalsMessage});
}

TEST_F(VerifiedDocumentTest, AnAbsurdMarkupFailsTheComparisonWithoutOverflowing) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(219, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  TransactionEnd end{};
  end.discountKind = 4;
  end.total = std::numeric_limits<int64_t>::max();
  end.discountValue = 1;
  // The printer still shows 500, as if nothing had been booked. The wrapped expectation is far
  // below zero, so it cannot match by chance.
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(500)});
  EXPECT_EQ(call(211, &end), -1);
  EXPECT_EQ(state().expectedTotal, std::numeric_limits<int64_t>::min() + 500);
  EXPECT_EQ(log->messages(), Strings{kTotalsDifferMessage});
}

// The closing booked, but the line dropped inside the last booked amount of
// the totals answer after it: what came adds up to the expected 750, yet the
// check cannot know that the field was whole, and says so.
TEST_F(VerifiedDocumentTest, ACutTotalsAnswerAfterTheClosingIsNoTotals) {
  device().answerTimeoutMs = 5;
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  ReceiptEnd end{};
  end.total = 250;
  // 700 + 40 + 10 is already 750 and the remaining booked fields are zero, so a reader that summed
  // what it had would report a match.
  const std::string booked = totalsAnswer(Amounts{700, 40, 10, 0, 0, 0, 0});
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, booked.substr(0, booked.find(";77.77;"))});
  EXPECT_EQ(call(202, &end), -1);
  EXPECT_EQ(state().endTotal, -1);
  EXPECT_EQ(log->messages(), Strings{kNoTotalsMessage});
}

// A cut start answer would make the check compare with a piece of a sum:
// the opening is not sent.
TEST_F(VerifiedDocumentTest, ACutStartTotalsAnswerSendsNoOpening) {
  device().answerTimeoutMs = 5;
  Record opening;
  const std::string start = totalsAnswer(Amounts{100, 200, 300, 400, 500, 600, 700});
  // Going one character further back cuts inside the last amount, leaving "7.0" of "7.00": a field
  // that still looks like a number but has no end.
  script({kNoAnswer, start.substr(0, start.find(";77.77") - 1)});
  EXPECT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), -1);
  EXPECT_EQ(writes(), (Strings{kReceiptSelect, kReceiptTotalsRequest}));
  EXPECT_EQ(state().receiptMode, 0);
}

TEST_F(VerifiedDocumentTest, UnreadableStartTotalSendsNoOpening) {
  // Nothing is scripted, so both frames of the read go out unanswered and the opening frame does
  // not follow. verifyAmounts stays 1 although no document was opened.
  Record opening;
  EXPECT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), -1);
  EXPECT_EQ(writes(), (Strings{kReceiptSelect, kReceiptTotalsRequest}));
  EXPECT_EQ(state().receiptMode, 0);
  EXPECT_EQ(state().verifyAmounts, 1);
}

// A printer out of paper after the closing may well have booked it: the
// call fails by its status check, and the totals tell the outcome.
TEST_F(VerifiedDocumentTest, AFailedStatusCheckStillReadsTheOutcome) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  transport->clearWritten();
  ReceiptEnd end{};
  end.total = 250;
  // The DLE answer fails the status check, so no ENQ is sent and the next queued answer already
  // belongs to the selector.
  script({kNoAnswer, "\x76", kNoAnswer, totalsAnswer(750)});
  EXPECT_EQ(call(202, &end), -1);
  // The first frame is compared with itself and so is not tested. The point is the sequence after
  // it: DLE, then straight to the totals.
  EXPECT_EQ(writes(), (Strings{writes()[0], "\x10", kReceiptSelect, kReceiptTotalsRequest}));
  EXPECT_EQ(state().expectedTotal, 750);
  EXPECT_EQ(state().endTotal, 750);
  LastReason reason{};
  // The call returned -1, yet the reason says booked, because the total found equals the expected
  // one. A caller that looked at the result alone might print the receipt a second time.
  EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_BOOKED);
  EXPECT_EQ(reason.startTotal, 500);
  EXPECT_EQ(reason.expectedTotal, 750);
  EXPECT_EQ(reason.foundTotal, 750);
}

// A printer that gives no status byte after the closing cannot be asked
// its totals either: unknown, and nothing more is sent.
TEST_F(VerifiedDocumentTest, ASilentPrinterAfterTheClosingLeavesTheOutcomeUnknown) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  transport->clearWritten();
  ReceiptEnd end{};
  end.total = 250;
  // No answer is queued for the closing or for DLE. Without a status byte the library stops, which
  // keeps the outcome apart from both booked and not booked.
  EXPECT_EQ(call(202, &end), -1);
  EXPECT_EQ(writes().size(), 2u);  // the closing and DLE
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_OUTCOME_UNKNOWN);
}

TEST_F(VerifiedDocumentTest, InvoiceComparesInvoiceTotals) {
  Record opening;
  script({kNoAnswer, totalsAnswer(4000), kNoAnswer});
  ASSERT_EQ(call(300, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(writes()[0], kInvoiceSelect);
  EXPECT_EQ(writes()[1], kInvoiceTotalsRequest);
  EXPECT_EQ(state().invoiceMode, 1);

  transport->clearWritten();
  InvoiceEnd end{};
  end.discountKind = 3;
  end.total = 1000;
  end.discountValue = 100;
  // Kind 3 takes an amount off: 4000 + 1000 - 100 = 4900.
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(4900)});
  EXPECT_EQ(call(302, &end), 0);
  EXPECT_EQ(writes()[3], kInvoiceSelect);
  EXPECT_EQ(writes()[4], kInvoiceTotalsRequest);
}

TEST_F(VerifiedDocumentTest, AmountCheckOnAnItemLineLeavesAZeroStartTotal) {
  Record opening;
  // Without the flag the opening is a single frame and no totals are read, so nothing needs to be
  // scripted.
  ASSERT_EQ(call(200, opening.bytes), 0);  // opened without verification
  Record line;
  // The flag on an item line starts verification in the middle of the receipt. It clears the
  // record, including the mode set by the opening.
  ASSERT_EQ(call(201, line.bytes, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(state().verifyAmounts, 1);
  EXPECT_EQ(state().startTotal, 0);
  EXPECT_EQ(state().receiptMode, 0);  // cleared with everything else

  ReceiptEnd end{};
  end.total = 250;
  // No document mode: the stored end total (0) is compared with 250.
  script({kNoAnswer, kReady, kExecuted});
  EXPECT_EQ(call(202, &end), -1);
  EXPECT_EQ(log->messages(), Strings{kTotalsDifferMessage});
}

TEST_F(VerifiedDocumentTest, TwoClosingsInOneDocument) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  TransactionEnd first{};
  first.total = 100;
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(600)});
  EXPECT_EQ(call(211, &first), 0);
  ReceiptEnd second{};
  second.total = 200;
  script({kNoAnswer, kReady, kExecuted, kNoAnswer, totalsAnswer(800)});
  // The first closing passed at 600. The second is measured from the same start total of 500 and
  // expects 700, so the correct 800 is a mismatch.
  EXPECT_EQ(call(202, &second), -1);  // 500 + 200 was expected
  EXPECT_EQ(state().expectedTotal, 700);
}

TEST_F(VerifiedDocumentTest, OpeningWithoutTheFlagEndsVerification) {
  Record opening;
  script({kNoAnswer, totalsAnswer(500), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  // The second opening takes no flag and switches off what the first switched on, so its closing
  // returns 0 without looking at the totals.
  ASSERT_EQ(call(200, opening.bytes), 0);
  EXPECT_EQ(state().verifyAmounts, 0);
  transport->clearWritten();
  ReceiptEnd end{};
  end.total = 250;
  script({kNoAnswer, kReady, kExecuted});
  EXPECT_EQ(call(202, &end), 0);
  EXPECT_EQ(writes().size(), 3u);  // closing, DLE, ENQ: no totals
}

TEST_F(VerifiedDocumentTest, WrappingReceiptTotalsFailTheComparison) {
  Record opening;
  script({kNoAnswer, totalsAnswer(2147483000), kNoAnswer});
  ASSERT_EQ(call(200, opening.bytes, TAVO_AMOUNT_CHECK), 0);
  ReceiptEnd end{};
  end.total = 1000;
  // The same wrap as in the direct test above, seen by a caller: the printer booked 1000 as asked,
  // and the closing still returns -1.
  script({kNoAnswer, kReady, kExecuted, kNoAnswer,
          totalsAnswer(Amounts{2147483000, 1000, 0, 0, 0, 0, 0})});
  EXPECT_EQ(call(202, &end), -1);
  EXPECT_EQ(log->messages(), Strings{kTotalsDifferMessage});
}

using VerifiedReceiptOverTcpTest = TcpPrinterTest;

// The same document over a real TCP connection. Here the peer keeps the answers to status requests
// in a queue of their own, so DLE and ENQ take nothing from the list for ordinary frames, and the
// closing needs three entries there in place of five.
TEST_F(VerifiedReceiptOverTcpTest, ReceiptBookedForExactlyItsAmount) {
  for (const std::string& answer : {kNoAnswer, totalsAnswer(500), kNoAnswer}) {
    peer.answerNextRequest(answer);
  }
  unsigned char opening[1024] = {};
  ASSERT_EQ(tavo_ioctrl(200, opening, 0, TAVO_AMOUNT_CHECK), 0);

  for (const std::string& answer : {kNoAnswer, kNoAnswer, totalsAnswer(750)}) {
    peer.answerNextRequest(answer);
  }
  peer.answerNextStatusRequest(kReady);
  peer.answerNextStatusRequest(kExecuted);
  ReceiptEnd end{};
  end.total = 250;
  EXPECT_EQ(tavo_ioctrl(202, &end, 0, 0), 0);

  // Booked 740 instead: the comparison fails and says so in the log.
  for (const std::string& answer :
       {kNoAnswer, totalsAnswer(500), kNoAnswer, kNoAnswer, kNoAnswer, totalsAnswer(740)}) {
    peer.answerNextRequest(answer);
  }
  peer.answerNextStatusRequest(kReady);
  peer.answerNextStatusRequest(kExecuted);
  ASSERT_EQ(tavo_ioctrl(200, opening, 0, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(tavo_ioctrl(202, &end, 0, 0), -1);
  const Strings messages = loggedMessages();
  // The log covers both receipts, so a count of exactly one also shows that the first, which
  // matched, logged no difference.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), kTotalsDifferMessage), 1);
}

// --- Code 215 ----------------------------------------------------------------------------

struct CheckCase {
  const char* name;
  // When false, a good first DLE answer is not enough by itself: the check asks DLE a second time
  // before it goes on to ENQ.
  bool readyBefore;  // lastError's DLE part already shows a ready printer
  int32_t receiptMode;
  int32_t invoiceMode;
  int32_t flags;
  // Fewer answers than frames means that the printer falls silent from that write on.
  Strings answers;  // one per write
  int32_t result;
  Strings frames;
  int32_t outcome;  // the reason the call leaves
};

const std::string kDle = "\x10";
const std::string kEnq = "\x05";

class VerificationCheckTest : public AmountVerificationTest,
                              public ::testing::WithParamInterface<CheckCase> {};

// Code 215 takes no record. It works from what the last document left behind, so the state of a
// closed document is set up here: a start total of 500 and an expected total of 750.
TEST_P(VerificationCheckTest, RepeatsTheComparisonOnDemand) {
  const CheckCase& c = GetParam();
  state().verifyAmounts = 1;
  state().receiptMode = c.receiptMode;
  state().invoiceMode = c.invoiceMode;
  state().startTotal = 500;
  state().expectedTotal = 750;
  state().closingKnown = 1;
  // A marker no printer answer contains. The check reads the totals again but must not store what
  // it found.
  state().endTotal = 123;
  if (c.readyBefore) lastError().dle = DleStatus{1, 0, 0, 1};
  for (const std::string& answer : c.answers) transport->answerNextWrite(answer);

  EXPECT_EQ(tavo_ioctrl(215, nullptr, 0, c.flags), c.result);
  EXPECT_EQ(writes(), c.frames);
  EXPECT_EQ(tavo_get_last_reason(nullptr), c.outcome);
  // With the flag the record is cleared before the check runs, so the marker cannot survive and is
  // not looked for.
  if ((c.flags & TAVO_AMOUNT_CHECK) == 0) {
    EXPECT_EQ(state().endTotal, 123);
  }
  for (const std::string& message : log->messages()) {
    // The check tells its finding by its result and the last reason. The text looked for is a
    // Polish word in Windows-1250, which must not turn up in the log.
    EXPECT_EQ(message.find("por\xF3wnania"), std::string::npos) << message;
  }
}

// The result and the reason are judged apart. The result is 0 when the status answers are good and
// the total found is 750; the reason comes from the total alone: 750 is booked, 500 (the start
// total) is not booked, 751 is a different amount, and no readable total is unknown. So a bad
// status byte with a total of 750 gives -1 together with booked. In the last case the error query
// adds one more ENQ after the totals.
INSTANTIATE_TEST_SUITE_P(
    Checks, VerificationCheckTest,
    ::testing::Values(
        // An offline printer that answers fails the check; its totals, still
        // asked, tell the outcome.
        CheckCase{"offline",
                  false,
                  1,
                  0,
                  0,
                  {"\x70", "", totalsAnswer(750)},
                  -1,
                  {kDle, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_BOOKED},
        CheckCase{"silent", false, 1, 0, 0, {}, -1, {kDle}, TAVO_REASON_OUTCOME_UNKNOWN},
        CheckCase{"asks DLE again, then matches",
                  false,
                  1,
                  0,
                  0,
                  {"\x74", "\x74", "\x65", "", totalsAnswer(750)},
                  0,
                  {kDle, kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_BOOKED},
        // The check fails by the ENQ answer, yet the totals are read so that
        // the outcome is known.
        CheckCase{"lowest ENQ bit clear",
                  true,
                  1,
                  0,
                  0,
                  {"\x74", "\x64", "", totalsAnswer(750)},
                  -1,
                  {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_BOOKED},
        CheckCase{"check finds paper out",
                  true,
                  1,
                  0,
                  0,
                  {"\x76", "", totalsAnswer(500)},
                  -1,
                  {kDle, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_NOT_BOOKED},
        CheckCase{"check gets no status byte",
                  true,
                  1,
                  0,
                  0,
                  {},
                  -1,
                  {kDle},
                  TAVO_REASON_OUTCOME_UNKNOWN},
        CheckCase{"receipt matches",
                  true,
                  1,
                  0,
                  0,
                  {"\x74", "\x65", "", totalsAnswer(750)},
                  0,
                  {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_BOOKED},
        CheckCase{"receipt differs",
                  true,
                  1,
                  0,
                  0,
                  {"\x74", "\x65", "", totalsAnswer(751)},
                  -1,
                  {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_DIFFERENT_AMOUNT},
        CheckCase{"receipt not booked",
                  true,
                  1,
                  0,
                  0,
                  {"\x74", "\x65", "", totalsAnswer(500)},
                  -1,
                  {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_NOT_BOOKED},
        CheckCase{"receipt unreadable",
                  true,
                  1,
                  0,
                  0,
                  {"\x74", "\x65"},
                  -1,
                  {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
                  TAVO_REASON_OUTCOME_UNKNOWN},
        // The line dropped inside the last booked amount: no totals, even
        // though the piece would add up to the expected 750.
        CheckCase{
            "receipt answer cut",
            true,
            1,
            0,
            0,
            {"\x74", "\x65", "", totalsAnswer(750).substr(0, totalsAnswer(750).find(";77.77"))},
            -1,
            {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest},
            TAVO_REASON_OUTCOME_UNKNOWN},
        CheckCase{"invoice matches",
                  true,
                  0,
                  1,
                  0,
                  {"\x74", "\x65", "", totalsAnswer(750)},
                  0,
                  {kDle, kEnq, kInvoiceSelect, kInvoiceTotalsRequest},
                  TAVO_REASON_BOOKED},
        CheckCase{"no document",
                  true,
                  0,
                  0,
                  0,
                  {"\x74", "\x65"},
                  -1,
                  {kDle, kEnq},
                  TAVO_REASON_NOTHING_TO_VERIFY},
        // The prologue clears the record first, so DLE is asked again.
        CheckCase{"with amountCheck",
                  true,
                  1,
                  0,
                  TAVO_AMOUNT_CHECK,
                  {"\x74", "\x74", "\x65"},
                  -1,
                  {kDle, kDle, kEnq},
                  TAVO_REASON_NOTHING_TO_VERIFY},
        CheckCase{"then the error query",
                  true,
                  1,
                  0,
                  TAVO_ERROR_QUERY,
                  {"\x74", "\x65", "", totalsAnswer(750), "\x64"},
                  0,
                  {kDle, kEnq, kReceiptSelect, kReceiptTotalsRequest, kEnq},
                  TAVO_REASON_BOOKED}));

}  // namespace
}  // namespace testing
}  // namespace tavo
