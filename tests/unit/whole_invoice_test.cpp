// The whole invoice in one call: its frame order, the two closings, and a
// result decided by the printer's invoice totals alone.
#include "commands/sales/whole_invoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/sales/invoice.h"
#include "commands/sales/receipt.h"
#include "commands/sales/whole_receipt.h"
#include "tests/unit/whole_test_support.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// One totals query costs two writes, the selector and the request. It runs before the opening and
// again after the closing, so this pair brackets a complete invoice and writes()[2] is the
// invoice's own first frame.
const Strings kInvoiceTotals = {kInvoiceSelect, kInvoiceTotalsRequest};

// The record starts as zero bytes, so a test sets just the fields it depends on. The two closing
// totals differ, 1000 against 700, so a check that read the wrong one would fail on a scripted
// growth of 1000. lineCount must stay within the lines array, because the loop names that many
// lines.
std::unique_ptr<WholeInvoice> newInvoice(int32_t closingKind, int32_t lineCount = 0) {
  auto record = std::make_unique<WholeInvoice>();
  std::memset(record.get(), 0, sizeof *record);
  record->closingKind = closingKind;
  setText(record->header.firstText, "Firma");
  record->lineCount = lineCount;
  for (int32_t i = 0; i < lineCount; ++i) {
    setText(record->lines[i].name, ("Item" + std::to_string(i + 1)).c_str());
  }
  record->invoiceEnd.total = 1000;
  record->receiptEnd.total = 700;
  setText(record->details.line1, "NIP");
  return record;
}

class WholeInvoiceTest : public WholeDocumentTest {
 protected:
  // Bypasses tavo_ioctrl, so tests about flags or a refused call's effect on the state use
  // tavo_ioctrl instead.
  int32_t print(WholeInvoice& record) { return printWholeInvoice(device(), record, state()); }
};

TEST_F(WholeInvoiceTest, InvoiceEndClosingInItsFixedOrder) {
  auto r = newInvoice(0, 2);
  printer->scriptTotals({5000, 6000});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(writes(),
            concat(concat(kInvoiceTotals,
                          {frameOf(beginInvoice, r->header), frameOf(sendItemLine, r->lines[0]),
                           frameOf(sendItemLine, r->lines[1]), frameOf(endInvoice, r->invoiceEnd)}),
                   kInvoiceTotals));
  // The opening is the code-300 form, first parameter 1.
  EXPECT_EQ(writes()[2].substr(0, 4), "\x1bP1;");
}

TEST_F(WholeInvoiceTest, ReceiptEndClosingSendsTheDetailsAndChecksTheStatus) {
  auto r = newInvoice(1, 1);
  printer->scriptTotals({5000, 6000});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(writes(),
            concat(concat(kInvoiceTotals,
                          {frameOf(beginInvoice, r->header), frameOf(sendItemLine, r->lines[0]),
                           frameOf(sendInvoiceDetails, r->details),
                           frameOf(endReceipt, r->receiptEnd), kDleRequest, kEnqRequest}),
                   kInvoiceTotals));
  // The scripted printer answers DLE with 0x74 and ENQ with 0x65; these two fields show that both
  // answers were read and stored.
  EXPECT_EQ(state().lastError.dle.IsOnline, 1);
  EXPECT_EQ(state().lastError.enq.lastCommandOK, 1);
}

TEST_F(WholeInvoiceTest, TheStatusCheckOfTheReceiptEndClosingDoesNotDecide) {
  auto r = newInvoice(1);
  printer->answerDleWith('\x76');  // out of paper
  // The growth of 1000 matches invoiceEnd.total, so the call succeeds although the paper status
  // was recorded as an error.
  printer->scriptTotals({100, 1100});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(state().lastError.dle.isPaperOut, 1);
}

TEST_F(WholeInvoiceTest, TheExpectedGrowthIsTheInvoiceEndTotalForBothClosings) {
  struct Case {
    int32_t closingKind;
    int64_t invoiceTotal;
    int64_t printerGrowth;
    int32_t result;
  };
  // In the second row the growth of 700 equals receiptEnd.total, yet the call must fail because
  // invoiceEnd.total is 0. The last row checks a falling total: 4000 - 250 = 3750.
  const Case cases[] = {
      // Kind 1 with an invoice total of 0 expects the totals unchanged,
      // whatever the receipt closing's own total holds.
      {1, 0, 0, 0},       {1, 0, 700, -1},    {1, 1000, 1000, 0},
      {0, 1000, 1000, 0}, {0, 1000, 999, -1}, {0, -250, -250, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.closingKind) + " " + std::to_string(c.printerGrowth));
    auto r = newInvoice(c.closingKind);
    r->invoiceEnd.total = c.invoiceTotal;
    printer->scriptTotals({4000, 4000 + c.printerGrowth});
    // The log is kept across the cases, so each case compares the count before and after its own
    // call.
    const size_t differences = log->count(kTotalsDifferMessage);
    EXPECT_EQ(print(*r), c.result);
    EXPECT_EQ(state().expectedTotal, 4000 + c.invoiceTotal);
    EXPECT_EQ(log->count(kTotalsDifferMessage) - differences, c.result == 0 ? 0u : 1u);
  }
}

TEST_F(WholeInvoiceTest, AClosingThatWasNotWrittenStillSucceedsOnMatchingTotals) {
  auto r = newInvoice(0, 1);
  // The refused write reports 0 bytes and is not recorded. The result still comes from the totals,
  // 100 + 1000 = 1100, unlike the whole receipt, where an unwritten closing fails the call.
  printer->refuseWritesContaining("$e");
  printer->scriptTotals({100, 1100});
  EXPECT_EQ(print(*r), 0);
}

TEST_F(WholeInvoiceTest, NoLinesSendsTheOpeningAndTheClosingOnly) {
  auto r = newInvoice(0, 0);
  printer->scriptTotals({100, 1100});
  EXPECT_EQ(print(*r), 0);
  EXPECT_EQ(writes(), concat(concat(kInvoiceTotals, {frameOf(beginInvoice, r->header),
                                                     frameOf(endInvoice, r->invoiceEnd)}),
                             kInvoiceTotals));
}

TEST_F(WholeInvoiceTest, AnUnknownClosingSendsTheOpeningAndLinesAndFails) {
  for (int32_t kind : {2, -1}) {
    printer->clearWritten();
    auto r = newInvoice(kind, 1);
    // The second answer stays unused: without a known closing the totals are not asked for again,
    // so the expected writes hold a single query.
    printer->scriptTotals({100, 1100});
    EXPECT_EQ(print(*r), -1);
    EXPECT_EQ(writes(), concat(kInvoiceTotals, {frameOf(beginInvoice, r->header),
                                                frameOf(sendItemLine, r->lines[0])}));
  }
}

TEST_F(WholeInvoiceTest, TooManyOrNegativeLinesAreRefusedBeforeAnythingIsSent) {
  const struct {
    int32_t lineCount;
    const char* reason;
  } cases[] = {
      {kWholeInvoiceMaxLines + 1, "tavo_ioctrl 304: lineCount 201 beyond its 200 entries"},
      {-7, "tavo_ioctrl 304: lineCount -7 below 0"},
  };
  for (const auto& c : cases) {
    auto r = newInvoice(0);
    r->lineCount = c.lineCount;
    state().receiptMode = 1;
    printer->scriptTotals({100, 1100});
    EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, r.get(), 0, 0), -1);
    EXPECT_EQ(writes(), Strings{});
    EXPECT_EQ(state().receiptMode, 1);
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), TAVO_REASON_BEYOND_FIELD);
    EXPECT_STREQ(reason.text, c.reason);
  }
}

TEST_F(WholeInvoiceTest, AllTheLinesTheRecordHolds) {
  auto r = newInvoice(0, kWholeInvoiceMaxLines);
  printer->scriptTotals({100, 1100});
  EXPECT_EQ(print(*r), 0);
  // Two query writes, the opening, 200 lines, the closing and two more query writes make 206.
  EXPECT_EQ(writes().size(), 2u + 1 + 200 + 1 + 2);
}

TEST_F(WholeInvoiceTest, ASilentPrinterFailsTheCallAfterABoundedWait) {
  auto r = newInvoice(0, 1);
  // With an empty script no query is answered, so each attempt runs into the fixture's 30 ms
  // timeout.
  printer->scriptTotals({});
  EXPECT_EQ(print(*r), -1);
  EXPECT_EQ(printer->totalsQueries(), static_cast<size_t>(kTotalsAttempts));
  EXPECT_EQ(log->count(kNoStartTotalsMessage), static_cast<size_t>(kTotalsAttempts));
  EXPECT_EQ(writes().size(), 2u * kTotalsAttempts);  // nothing printed

  // totalsQueries() counts recorded writes, so they are cleared before the second scenario.
  printer->clearWritten();
  printer->scriptTotals({100});
  EXPECT_EQ(print(*r), -1);
  // One answered start query, then every attempt after the closing goes unanswered.
  EXPECT_EQ(printer->totalsQueries(), 1u + kTotalsAttempts);
  // This text is also the beginning of the start message, so the count of 1 relies on whole
  // messages being compared, not substrings.
  EXPECT_EQ(log->count(kNoTotalsMessage), 1u);
}

TEST_F(WholeInvoiceTest, LeavesTheStateForTheVerificationCheck) {
  state().receiptMode = 1;
  state().verifyAmounts = 1;
  state().lastError.code = 4;
  auto r = newInvoice(0);
  // The third answer serves the later verification call, which queries the printer again.
  printer->scriptTotals({100, 1100, 1100});
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, r.get(), 0, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(state().invoiceMode, 1);
  EXPECT_EQ(state().receiptMode, 0);
  EXPECT_EQ(state().verifyAmounts, 0);
  EXPECT_EQ(state().lastError.code, 0);
  EXPECT_EQ(state().startTotal, 100);
  EXPECT_EQ(state().expectedTotal, 1100);
  // The closing total of 1100 was read and compared, but it is not left in the state.
  EXPECT_EQ(state().endTotal, 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0, 0), 0);
}

TEST_F(WholeInvoiceTest, FlagsApplyAfterASuccess) {
  auto r = newInvoice(0);
  printer->scriptTotals({100, 1100});
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_WHOLE_INVOICE, r.get(), 0, TAVO_STATUS_CHECK), 0);
  // Closing kind 0 sends no status requests itself, so these two come from the flag.
  EXPECT_EQ(Strings(writes().end() - 2, writes().end()), (Strings{kDleRequest, kEnqRequest}));
}

}  // namespace
}  // namespace testing
}  // namespace tavo
