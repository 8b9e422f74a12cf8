// The whole receipt in one call: the fixed frame order, the closing record
// filled from the entries, the refusals before anything is sent, and the
// bounded totals check around it.
#include "commands/sales/whole_receipt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "commands/sales/closing.h"
#include "commands/sales/receipt.h"
#include "commands/sales/receipt_lines.h"
#include "commands/sales/w_z_frames.h"
#include "tests/unit/whole_test_support.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// A value for transactionEndExt.listMode, while the three below go into closingKind: 0 closes with
// a "$e" frame, 1 with "$x", 2 with "$y". listMode matters only beside kY; the "$w" and "$z"
// frames need both kY and kCompact.
constexpr int32_t kCompact = 3;
constexpr int32_t kEnd = 0;
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;

// One attempt at reading the totals writes these two frames, in this order. TotalsPrinter answers
// the second one only, so a scripted answer is used up per request, not per frame.
const Strings kReceiptTotals = {kReceiptSelect, kReceiptTotalsRequest};

// A zeroed record is already a valid empty receipt: no lines, no entries, no optional parts. The
// total of 1000 counts only for the kEnd closing, so a script such as {500, 1500} passes the
// check; "$x" and "$y" closings take the total from their own structures.
std::unique_ptr<WholeReceipt> newReceipt(int32_t closingKind = kEnd) {
  auto record = std::make_unique<WholeReceipt>();
  std::memset(record.get(), 0, sizeof *record);
  record->closingKind = closingKind;
  setText(record->header.closingLine, "head");
  record->receiptEnd.total = 1000;
  return record;
}

// Fills the lines from index 0 while the names count from 1, so three lines are worth 100, 200 and
// 300. The loop does not check count against the array, so it must stay within
// kWholeReceiptMaxLines; the refusal tests set lineCount directly for that reason.
void nameLines(WholeReceipt& r, int32_t count) {
  r.lineCount = count;
  for (int32_t i = 0; i < count; ++i) {
    setText(r.lines[i].name, ("Item" + std::to_string(i + 1)).c_str());
    setText(r.lines[i].rateSymbol, "A");
    r.lines[i].value = 100 * (i + 1);
  }
}

// quantity is in hundred-millionths of a unit: 250000000 is 2.5 units. It is used where
// quantityText does not start with a positive number, so tests that pass a text such as "1" can
// leave it 0.
void setEntry(AmountEntry& entry, int64_t amount, int32_t number, const char* quantityText,
              int64_t quantity = 0) {
  entry.amount = amount;
  entry.entryNumber = number;
  entry.quantity = quantity;
  setText(entry.quantityText, quantityText);
}

class WholeReceiptTest : public WholeDocumentTest {
 protected:
  // Calls the printing function directly, with the device and state that tavo_ioctrl also works
  // on. Tests of the flags, of the null record and of the recorded refusal reason go through
  // tavo_ioctrl instead.
  int32_t print(WholeReceipt& record) { return printWholeReceipt(device(), record, state()); }
  // The frame written just before the totals were read the second time.
  const std::string& closingFrame() const { return writes()[writes().size() - 3]; }
};

// --- Frame order ---------------------------------------------------------

TEST_F(WholeReceiptTest, SendsEveryPartInItsFixedOrder) {
  auto r = newReceipt();
  nameLines(*r, 3);
  // Counts lines from 1, so 2 puts the frame between lines[1] and lines[2].
  r->yLineAfter = 2;
  setText(r->yLine.text, "after two");
  setText(r->nLines[0].text, "filled, but its amount is 0");
  r->nLines[1].param1 = 1;
  r->nLines[1].amount = 500;
  r->lLines[0].amountA = 100;  // amountA alone does not send the line
  r->lLines[3].amountB = 200;
  r->entryCountA = 1;
  setEntry(r->entriesA[0], 250, 3, "2");
  r->entryCountB = 1;
  // The empty text makes the frame fall back on the quantity, and 100000000 is sent as "1". List B
  // entries go out as "10$d", list A entries as "6$d".
  setEntry(r->entriesB[0], 100, 4, "", 100000000);
  // The start total of 5000 plus the receipt's 1000 gives the 6000 expected after the closing.
  printer->scriptTotals({5000, 6000});

  EXPECT_EQ(print(*r), 0);

  // frameOf takes the expected bytes from the single-frame functions, so this comparison pins the
  // order and the choice of parts, not the layout of those frames. The two "$d" frames are spelled
  // out because they are built from the entries.
  const Strings expected = concat(
      concat(kReceiptTotals, {frameOf(beginReceipt, r->header), frameOf(sendItemLine, r->lines[0]),
                              frameOf(sendItemLine, r->lines[1]), frameOf(sendYLine, r->yLine),
                              frameOf(sendItemLine, r->lines[2]), frameOf(sendNLine, r->nLines[1]),
                              frameOf(sendLLine, r->lLines[3]), checksummed("6$d2.50/3\r2\r"),
                              checksummed("10$d1/4\r1\r"), frameOf(endReceipt, r->receiptEnd)}),
      kReceiptTotals);
  EXPECT_EQ(writes(), expected);
}

TEST_F(WholeReceiptTest, TheYLineFollowsItsItemLineOrIsLeftOut) {
  struct Case {
    int32_t lineCount;
    int32_t yLineAfter;
    int yPosition;  // index among the frames after the opening; -1: none
  };
  // 1 with no lines, 0, -1 and 4 of 3 name no printed line, so the frame is dropped without
  // failing the call. Otherwise its index equals yLineAfter, as that many item frames come before
  // it.
  const Case cases[] = {
      {0, 1, -1}, {3, 0, -1}, {3, -1, -1}, {3, 4, -1}, {3, 1, 1}, {3, 3, 3}, {1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lineCount " + std::to_string(c.lineCount) + " yLineAfter " +
                 std::to_string(c.yLineAfter));
    printer->clearWritten();
    auto r = newReceipt();
    nameLines(*r, c.lineCount);
    r->yLineAfter = c.yLineAfter;
    setText(r->yLine.text, "Y");
    printer->scriptTotals({0, 1000});
    EXPECT_EQ(print(*r), 0);

    // Cuts the select, request and opening frames from the front, and the closing, select and
    // request frames from the back.
    Strings body(writes().begin() + 3, writes().end() - 3);  // between opening and closing
    const std::string yFrame = frameOf(sendYLine, r->yLine);
    const size_t lines = static_cast<size_t>(c.lineCount);
    ASSERT_EQ(body.size(), lines + (c.yPosition >= 0 ? 1 : 0));
    for (size_t i = 0; i < body.size(); ++i) {
      // Checks both directions: the frame is at its expected index and at no other. With yPosition
      // -1 no index matches, so the frame must be absent.
      EXPECT_EQ(body[i] == yFrame, static_cast<int>(i) == c.yPosition) << i;
    }
  }
}

// --- "$x" closing filled from the entries --------------------------------

TEST_F(WholeReceiptTest, XClosingCarriesTheEntrySumsAndLosesItsKindWithoutTheNLine) {
  auto r = newReceipt(kX);
  r->entryCountA = 2;
  setEntry(r->entriesA[0], 150, 1, "1");
  setEntry(r->entriesA[1], 250, 2, "1");
  // With nLines[1].param1 left 0, the call resets this to 0 in the caller's record as well as in
  // the frame.
  r->transactionEnd.discountKind = 3;
  r->transactionEnd.param7 = 5;  // no B entries: kept
  r->transactionEnd.total = 400;
  printer->scriptTotals({0, 400});

  EXPECT_EQ(print(*r), 0);
  // The fourth parameter is the cleared discountKind, the ninth is param6, set to 1 because list A
  // has entries, and the tenth is the kept param7. The 150 and 250 of list A add up to 400, sent
  // as "4" in the seventh amount.
  EXPECT_EQ(closingFrame(),
            checksummed("5;0;1;0;0;0;0;0;1;5;0$x" + repeated('\r', 9) + "4/0/0/0/0/0/4/0/0/"));
  EXPECT_EQ(r->transactionEnd.discountKind, 0);
  EXPECT_EQ(r->transactionEnd.param6, 1);
  EXPECT_EQ(r->transactionEnd.param7, 5);
  EXPECT_EQ(r->transactionEnd.amount7, 400);
  EXPECT_EQ(r->transactionEnd.amount8, 0);
}

TEST_F(WholeReceiptTest, XClosingKeepsItsKindWithTheNLineAndSumsListB) {
  auto r = newReceipt(kX);
  // A param1 other than 0 is what lets discountKind stay 3 below.
  r->nLines[1].param1 = 2;
  r->entryCountB = 3;
  setEntry(r->entriesB[0], 100, 1, "1");
  // Negative amounts count in the sum: 100 - 30 + 5 = 75, sent as 0.75 in the eighth amount. List
  // A is empty here, so param6 stays 0 while param7 becomes 1.
  setEntry(r->entriesB[1], -30, 2, "1");
  setEntry(r->entriesB[2], 5, 3, "1");
  r->transactionEnd.discountKind = 3;
  r->transactionEnd.discountValue = 100;
  r->transactionEnd.total = 2000;
  printer->scriptTotals({0, 2000});  // the discount does not enter the check

  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(closingFrame(),
            checksummed("5;0;1;3;0;0;0;0;0;1;0$x" + repeated('\r', 9) + "20/1/0/0/0/0/0/0.75/0/"));
  EXPECT_EQ(r->transactionEnd.amount8, 75);
}

// --- "$y" closing: the lists filled from the entries ---------------------

TEST_F(WholeReceiptTest, CompactYClosingSendsOneSumThenTheWFramesAndZ) {
  auto r = newReceipt(kY);
  r->transactionEndExt.listMode = kCompact;
  // This total, not receiptEnd.total, is added to the start: 100 + 600 = 700.
  r->transactionEndExt.total = 600;
  r->entryCountA = 3;
  setEntry(r->entriesA[0], 100, 1, "1");
  setEntry(r->entriesA[1], 200, 2, "1");
  setEntry(r->entriesA[2], 300, 3, "1");
  r->wRecordCount = 2;
  r->wRecords[0].param1 = 7;
  r->wRecords[1].param1 = 8;
  r->zRecord.zValue = 3;
  printer->scriptTotals({100, 700});

  EXPECT_EQ(print(*r), 0);
  const Strings tail(writes().end() - 6, writes().end());
  // The compact frame gives 1 as its list A count and the single sum 100 + 200 + 300 as "6". The
  // "$w" and "$z" frames come after the second totals read, so closingFrame() cannot be used here.
  EXPECT_EQ(tail, (Strings{checksummed("0;3;0;0;0;1;0;0;0;0;0;$y\r\r\r\r\r6/0/0/0/0/6/"),
                           kReceiptSelect, kReceiptTotalsRequest, checksummed("7;0;0;0;0;0;0$w"),
                           checksummed("8;0;0;0;0;0;0$w"), checksummed("28;3$z")}));
  // The record still gets the real count and the separate amounts, although the frame carried only
  // their sum.
  EXPECT_EQ(r->transactionEndExt.countA, 3);
  EXPECT_EQ(r->transactionEndExt.amountsA[0], 100);
  EXPECT_EQ(r->transactionEndExt.amountsA[2], 300);
}

TEST_F(WholeReceiptTest, FullYClosingWritesNumbersQuantitiesAndAmounts) {
  auto r = newReceipt(kY);
  r->entryCountA = 2;
  // The text "0" is not positive, so the quantity decides: 2.5 units are cut to "2".
  setEntry(r->entriesA[0], 150, 7, "0", 250000000);
  setEntry(r->entriesA[1], 250, 12, "1.5");
  r->entryCountB = 1;
  setEntry(r->entriesB[0], 100, -99, "", 300000000);
  setText(r->transactionEndExt.numbersA[2], "zz");  // beyond the count: left alone
  // The entries add up to 500 but do not enter the expected total; only transactionEndExt.total
  // does, and that is 0.
  printer->scriptTotals({0, 0});

  EXPECT_EQ(print(*r), 0);
  // For each list the numbers come first, then the quantities: 7, 12, 2, 1.5 for list A, then -99
  // and 3 for list B. The amounts follow at the end in the same list order.
  EXPECT_EQ(closingFrame(), checksummed("0;0;0;0;0;2;1;0;0;0;0;$y\r\r\r7\r12\r2\r1.5\r-99\r3\r"
                                        "0/0/0/0/0/1.50/2.50/1/"));
  EXPECT_STREQ(r->transactionEndExt.numbersA[2], "zz");
  EXPECT_EQ(r->transactionEndExt.amountsB[0], 100);
}

TEST_F(WholeReceiptTest, FullYQuantityIsTheTextWhenItStartsPositiveElseTheWholeUnits) {
  struct Case {
    const char* text;
    int64_t quantity;
    const char* sent;
  };
  // A positive text wins over the quantity and is copied unchanged, even with its leading space.
  // "0.5" does not count as positive because only its leading whole number is looked at. The
  // fallback divides by 100000000 and cuts toward zero, so 199999999 gives 1 and -250000000 gives
  // -2; the smallest int64_t must pass through without overflow.
  const Case cases[] = {
      {"0", 250000000, "2"},
      {"", 100000000, "1"},
      {"1.5", 900000000, "1.5"},
      {"abc", 700000000, "7"},
      {"-3", 199999999, "1"},
      {" 4", 0, " 4"},
      {"0.5", 50000000, "0"},
      {"", -250000000, "-2"},
      {"", std::numeric_limits<int64_t>::min(), "-92233720368"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = newReceipt(kY);
    r->entryCountA = 1;
    setEntry(r->entriesA[0], 0, 1, c.text, c.quantity);
    printer->scriptTotals({0, 0});
    EXPECT_EQ(print(*r), 0);
    EXPECT_STREQ(r->transactionEndExt.quantitiesA[0], c.sent);
  }
}

TEST_F(WholeReceiptTest, YClosingLosesItsKindWithoutTheNLine) {
  for (int32_t nLineParam : {0, 1}) {
    auto r = newReceipt(kY);
    r->nLines[1].param1 = nLineParam;
    r->transactionEndExt.discountKind = 4;
    printer->scriptTotals({0, 0});
    EXPECT_EQ(print(*r), 0);
    // The same rule as for the "$x" closing: param1 of nLines[1] decides whether the kind survives
    // in the caller's record.
    EXPECT_EQ(r->transactionEndExt.discountKind, nLineParam == 0 ? 0 : 4);
  }
}

TEST_F(WholeReceiptTest, WFramesGoOnlyAfterACompactYClosing) {
  struct Case {
    int32_t closingKind;
    int32_t listMode;
  };
  // Each pair misses one of the two conditions. The record still holds two "$w" records and a "$z"
  // value, so their absence comes from the kind or mode and not from missing data.
  for (const Case& c : {Case{kEnd, kCompact}, Case{kX, kCompact}, Case{kY, 0}, Case{kY, 2}}) {
    SCOPED_TRACE(std::to_string(c.closingKind) + "/" + std::to_string(c.listMode));
    printer->clearWritten();
    auto r = newReceipt(c.closingKind);
    // Makes the kEnd case expect 0 like the others, so one script of {0, 0} fits the four cases.
    r->receiptEnd.total = 0;
    r->transactionEndExt.listMode = c.listMode;
    r->wRecordCount = 2;
    r->zRecord.zValue = 3;
    printer->scriptTotals({0, 0});
    EXPECT_EQ(print(*r), 0);
    EXPECT_EQ(writes().back(), kReceiptTotalsRequest);
  }
}

TEST_F(WholeReceiptTest, CompactYClosingWithoutWRecordsStillSendsZ) {
  auto r = newReceipt(kY);
  r->transactionEndExt.listMode = kCompact;
  r->wRecordCount = 0;
  r->zRecord.zValue = 9;
  printer->scriptTotals({0, 0});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(writes().back(), checksummed("28;9$z"));
  // The "$z" frame directly follows the totals request, so no "$w" frame was slipped in between.
  EXPECT_EQ(writes()[writes().size() - 2], kReceiptTotalsRequest);
}

// --- Unknown closing kinds -------------------------------------------------

TEST_F(WholeReceiptTest, UnknownClosingKindSendsTheBodyNoClosingAndFails) {
  for (int32_t kind : {5, 3, -1}) {
    SCOPED_TRACE(kind);
    printer->clearWritten();
    auto r = newReceipt(kind);
    nameLines(*r, 2);
    r->entryCountA = 1;
    setEntry(r->entriesA[0], 250, 3, "2");
    // The second answer is never asked for: without a closing there is no second read. The exact
    // list of writes below ends with the entry frame and so proves it.
    printer->scriptTotals({0, 1000});

    EXPECT_EQ(print(*r), -1);
    EXPECT_EQ(writes(),
              concat(kReceiptTotals,
                     {frameOf(beginReceipt, r->header), frameOf(sendItemLine, r->lines[0]),
                      frameOf(sendItemLine, r->lines[1]), checksummed("6$d2.50/3\r2\r")}));
  }
  // The failure comes from the kind, not from a comparison of totals.
  EXPECT_EQ(log->count(kTotalsDifferMessage), 0u);
}

// --- The totals check ------------------------------------------------------

TEST_F(WholeReceiptTest, AWrongBookingFailsTheCallAndSaysSo) {
  auto r = newReceipt();
  printer->scriptTotals({500, 1501});  // one grosz more than the receipt's total
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, 0), -1);
  EXPECT_EQ(log->count(kTotalsDifferMessage), 1u);
  // The expectation, 500 + 1000, stays in the state after the failure, while endTotal is 0 after
  // the call whether or not the check passed.
  EXPECT_EQ(state().expectedTotal, 1500);
  EXPECT_EQ(state().endTotal, 0);
}

TEST_F(WholeReceiptTest, NoDiscountEntersTheExpectedTotal) {
  auto r = newReceipt();
  r->receiptEnd.discountKind = 1;
  // The expected total stays 500 + 1000 despite the discount set here; receiptEnd.total is taken
  // as it stands.
  r->receiptEnd.discountRate = 1000;
  printer->scriptTotals({500, 1500});
  EXPECT_EQ(print(*r), 0);
}

TEST_F(WholeReceiptTest, BeginsWithAClearedStateAndLeavesItForTheVerificationCheck) {
  // Leftovers of an earlier transaction, which the call must clear before it starts.
  state().invoiceMode = 1;
  state().verifyAmounts = 1;
  state().lastError.code = 9;
  auto r = newReceipt();
  // The receipt uses the first two answers; the third serves the separate verification call at the
  // end of this test.
  printer->scriptTotals({500, 1500, 1500});

  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, 0), 0);
  EXPECT_EQ(state().receiptMode, 1);
  EXPECT_EQ(state().invoiceMode, 0);
  EXPECT_EQ(state().verifyAmounts, 0);
  EXPECT_EQ(state().lastError.code, 0);
  EXPECT_EQ(state().startTotal, 500);
  EXPECT_EQ(state().expectedTotal, 1500);
  EXPECT_EQ(state().endTotal, 0);
  // Code 215 compares against the same expectation later.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0, 0), 0);
}

TEST_F(WholeReceiptTest, AmountCheckFlagChangesNothing) {
  auto r = newReceipt();
  printer->scriptTotals({500, 1500});
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(state().verifyAmounts, 0);
  // One query before and one after the closing: the flag adds no third one.
  EXPECT_EQ(printer->totalsQueries(), 2u);
}

TEST_F(WholeReceiptTest, FlagsApplyAfterASuccessOnly) {
  auto r = newReceipt();
  printer->scriptTotals({500, 1500});
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, TAVO_STATUS_CHECK), 0);
  // The status check asks with DLE first and then ENQ, after the closing totals were read.
  EXPECT_EQ(Strings(writes().end() - 2, writes().end()), (Strings{kDleRequest, kEnqRequest}));

  printer->clearWritten();
  // 1400 is not the expected 1500, so the call fails and the last write stays the totals request:
  // no status query follows a failure.
  printer->scriptTotals({500, 1400});
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, TAVO_STATUS_CHECK), -1);
  EXPECT_EQ(writes().back(), kReceiptTotalsRequest);
}

TEST_F(WholeReceiptTest, AClosingThatWasNotWrittenFailsAfterTheTotalsCheck) {
  auto r = newReceipt();
  // The transport reports 0 bytes written for this frame and does not record it. The totals still
  // match, so the -1 below can come only from the unsent closing.
  printer->refuseWritesContaining("$e");
  printer->scriptTotals({500, 1500});
  EXPECT_EQ(print(*r), -1);
  EXPECT_EQ(printer->totalsQueries(), 2u);
  EXPECT_EQ(log->count(kTotalsDifferMessage), 0u);
}

TEST_F(WholeReceiptTest, ABodyFrameThatWasNotWrittenDoesNotStopTheReceipt) {
  auto r = newReceipt();
  nameLines(*r, 2);
  // The item lines are lost, yet the call returns 0: the closing was written and the totals match,
  // and a failed body frame does not count against the result.
  printer->refuseWritesContaining("^l");
  printer->scriptTotals({500, 1500});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(writes(), concat(kReceiptTotals, concat({frameOf(beginReceipt, r->header),
                                                     frameOf(endReceipt, r->receiptEnd)},
                                                    kReceiptTotals)));
}

// --- Bounded waits for the totals ------------------------------------------

TEST_F(WholeReceiptTest, ASilentPrinterAtTheStartFailsBeforeAnythingIsPrinted) {
  auto r = newReceipt();
  nameLines(*r, 2);
  printer->scriptTotals({});
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, 0), -1);

  Strings expected;
  // Each attempt sends both frames again, and nothing but these attempts may be written. The start
  // read logs its message once per attempt, unlike the read after the closing, which logs once in
  // all.
  for (int32_t i = 0; i < kTotalsAttempts; ++i) expected = concat(expected, kReceiptTotals);
  EXPECT_EQ(writes(), expected);
  EXPECT_EQ(log->count(kNoStartTotalsMessage), static_cast<size_t>(kTotalsAttempts));
}

TEST_F(WholeReceiptTest, StartTotalsThatComeLateAreUsed) {
  auto r = newReceipt();
  // A silent entry uses up one query, so the third attempt gets 500 and the query after the
  // closing gets 1500.
  printer->scriptTotals({TotalsPrinter::silent, TotalsPrinter::silent, 500, 1500});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(state().startTotal, 500);
  EXPECT_EQ(log->count(kNoStartTotalsMessage), 2u);
}

TEST_F(WholeReceiptTest, TotalsMissingAfterTheClosingFailAfterTheLastAttempt) {
  auto r = newReceipt();
  // The script runs out after the start read, so the attempts after the closing stay unanswered.
  // The failure is logged as missing totals, not as differing ones.
  printer->scriptTotals({500});
  EXPECT_EQ(print(*r), -1);
  EXPECT_EQ(printer->totalsQueries(), 1u + kTotalsAttempts);
  EXPECT_EQ(log->count(kNoTotalsMessage), 1u);
  EXPECT_EQ(log->count(kTotalsDifferMessage), 0u);
  EXPECT_EQ(state().endTotal, 0);
}

TEST_F(WholeReceiptTest, ClosingTotalsOnTheLastAttemptAreCompared) {
  auto r = newReceipt();
  printer->scriptTotals({500, TotalsPrinter::silent, TotalsPrinter::silent, 1500});
  EXPECT_EQ(print(*r), 0);
}

// --- Counts and values beyond the record's room ------------------------------

// A count past its array, or below 0 (a count of entries never is), is
// refused with the count named in the reason, before anything is sent.
TEST_F(WholeReceiptTest, CountsBeyondTheArraysAreRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* reason;
    void (*setup)(WholeReceipt&);
  };
  // The limit itself is allowed and the first value past it is refused; the extreme int32_t values
  // show that the comparison does not wrap. The second wRecordCount case uses a closing that sends
  // no "$w" frames: the count is refused even when it would go unused.
  const Case cases[] = {
      {"lineCount 201 beyond its 200 entries", [](WholeReceipt& r) { r.lineCount = 201; }},
      {"lineCount 2147483647 beyond its 200 entries",
       [](WholeReceipt& r) { r.lineCount = std::numeric_limits<int32_t>::max(); }},
      {"entryCountA 101 beyond its 100 entries", [](WholeReceipt& r) { r.entryCountA = 101; }},
      {"entryCountB 101 beyond its 100 entries", [](WholeReceipt& r) { r.entryCountB = 101; }},
      {"wRecordCount 201 beyond its 200 entries", [](WholeReceipt& r) { r.wRecordCount = 201; }},
      {"wRecordCount 201 beyond its 200 entries",
       [](WholeReceipt& r) {
         r.closingKind = kEnd;
         r.wRecordCount = 201;
       }},
      {"lineCount -1 below 0", [](WholeReceipt& r) { r.lineCount = -1; }},
      {"entryCountA -5 below 0", [](WholeReceipt& r) { r.entryCountA = -5; }},
      {"entryCountB -2147483648 below 0",
       [](WholeReceipt& r) { r.entryCountB = std::numeric_limits<int32_t>::min(); }},
      {"wRecordCount -4 below 0", [](WholeReceipt& r) { r.wRecordCount = -4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    auto r = newReceipt(kY);
    r->transactionEndExt.listMode = kCompact;
    c.setup(*r);
    // A call that starts clears the state, so a surviving 7 shows that the refusal comes before
    // the clearing.
    state().lastError.code = 7;
    printer->scriptTotals({0, 1000});
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, r.get(), 0, 0), -1);
    EXPECT_EQ(writes(), Strings{});
    EXPECT_EQ(state().lastError.code, 7);  // a refused call changes nothing
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_BEYOND_FIELD);
    EXPECT_EQ(std::string(reason.text), std::string("tavo_ioctrl 214: ") + c.reason);
  }
}

TEST_F(WholeReceiptTest, CountsAtTheArraysRoomSendEveryElement) {
  auto r = newReceipt(kY);
  r->transactionEndExt.listMode = kCompact;
  nameLines(*r, kWholeReceiptMaxLines);
  r->entryCountA = kWholeReceiptMaxEntries;
  r->entryCountB = kWholeReceiptMaxEntries;
  r->wRecordCount = kWholeReceiptMaxWRecords;
  // The entries are still all zero and are sent all the same: the counts decide, not the contents.
  printer->scriptTotals({0, 0});

  EXPECT_EQ(print(*r), 0);
  // Totals, opening, lines, both entry lists, closing, totals, "$w" frames, "$z".
  EXPECT_EQ(writes().size(), 2u + 1 + 200 + 100 + 100 + 1 + 2 + 200 + 1);
  // Only the 32 entries the "$y" lists hold were copied into them.
  EXPECT_EQ(r->transactionEndExt.countA, 100);
}

TEST_F(WholeReceiptTest, FullFormListValuesThatDoNotFitAreRefused) {
  struct Case {
    const char* name;
    void (*setup)(WholeReceipt&);
    bool accepted;
  };
  // A number field has room for three characters and a terminator, so 999 and -99 fit while 1000
  // and -100 do not. A quantity field holds 15 characters. Only values that would be copied are
  // checked: an unterminated text of '7' is positive and refused, one of 'x' gives way to the
  // quantity and passes.
  const Case cases[] = {
      {"number 999 fits", [](WholeReceipt& r) { setEntry(r.entriesA[0], 0, 999, "1"); }, true},
      {"number -99 fits", [](WholeReceipt& r) { setEntry(r.entriesA[0], 0, -99, "1"); }, true},
      {"number 1000", [](WholeReceipt& r) { setEntry(r.entriesA[0], 0, 1000, "1"); }, false},
      {"number -100", [](WholeReceipt& r) { setEntry(r.entriesA[0], 0, -100, "1"); }, false},
      {"number in list B",
       [](WholeReceipt& r) {
         r.entryCountB = 1;
         setEntry(r.entriesB[0], 0, std::numeric_limits<int32_t>::min(), "1");
       },
       false},
      {"quantity text of 15 fits",
       [](WholeReceipt& r) { setEntry(r.entriesA[0], 0, 1, "123456789012345"); }, true},
      {"quantity text without terminator",
       [](WholeReceipt& r) {
         setEntry(r.entriesA[0], 0, 1, "");
         fillWithoutTerminator(r.entriesA[0].quantityText, '7');
       },
       false},
      {"unused quantity text without terminator",
       [](WholeReceipt& r) {
         setEntry(r.entriesA[0], 0, 1, "");
         fillWithoutTerminator(r.entriesA[0].quantityText, 'x');
       },
       true},
      {"entry beyond the 32 the list holds",
       [](WholeReceipt& r) {
         r.entryCountA = 33;
         for (int i = 0; i < 33; ++i) setEntry(r.entriesA[i], 0, 1, "1");
         // Index 32 is the 33rd entry, past the list, so its four-digit number is never written
         // there. The other 32 are valid, so only this one could cause a refusal.
         r.entriesA[32].entryNumber = 5000;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer->clearWritten();
    auto r = newReceipt(kY);
    r->receiptEnd.total = 0;
    // Set before setup so that a case can raise it, as the one with 33 entries does.
    r->entryCountA = 1;
    c.setup(*r);
    // A marker: a refused call must leave the caller's lists as they were, while an accepted one
    // overwrites it.
    setText(r->transactionEndExt.numbersA[0], "ab");
    printer->scriptTotals({0, 0});
    EXPECT_EQ(print(*r), c.accepted ? 0 : -1);
    if (!c.accepted) {
      EXPECT_EQ(writes(), Strings{});
      EXPECT_STREQ(r->transactionEndExt.numbersA[0], "ab");
    }
    // Every list field stays terminated within its room.
    for (const auto& number : r->transactionEndExt.numbersA) EXPECT_EQ(number[3], '\0');
    for (const auto& quantity : r->transactionEndExt.quantitiesA) EXPECT_EQ(quantity[15], '\0');
  }
}

TEST_F(WholeReceiptTest, EntryNumbersOutsideTheListsDoNotMatterInOtherForms) {
  for (int32_t kind : {kEnd, kX, kY}) {
    SCOPED_TRACE(kind);
    auto r = newReceipt(kind);
    r->receiptEnd.total = 0;
    r->transactionEndExt.listMode = kCompact;
    r->entryCountA = 1;
    // Six digits would be refused in the full "$y" form, but these three closings do not fill the
    // number lists, so the size of the number does not matter.
    setEntry(r->entriesA[0], 0, 123456, "1");
    printer->scriptTotals({0, 0});
    EXPECT_EQ(print(*r), 0);
  }
}

TEST_F(WholeReceiptTest, ARecordIsNeeded) {
  // Refused before the start totals are read, so not even a select frame goes out.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_RECEIPT, nullptr, 0, 0), -1);
  EXPECT_EQ(writes(), Strings{});
}

}  // namespace
}  // namespace testing
}  // namespace tavo
