// What the explainer asks of the library through its exported functions,
// against the explainer's printer on 127.0.0.1 (explain/frames.h), held to
// what the library's own parts say: each code's part in a document to its
// row, the totals the amount check sums to its readers run on a device of
// the test's own, what a closing books to its row's rule, and the amount
// check's log lines to the library's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "commands/sales/amount_check.h"
#include "explain/explain.h"
#include "explain/frames.h"
#include "explain/header_codes.h"
#include "explain/records.h"
#include "shared/closing_amount.h"
#include "tests/tools/scratch_device.h"
#include "tests/unit/totals_answers.h"

namespace tavo_cli {
namespace {

DocumentRole roleOfRow(const tavo::CommandRow& row) {
  switch (row.role) {
    case tavo::DocumentRole::opensReceipt:
      return DocumentRole::opensReceipt;
    case tavo::DocumentRole::opensInvoice:
      return DocumentRole::opensInvoice;
    case tavo::DocumentRole::closesDocument:
      return DocumentRole::closesDocument;
    case tavo::DocumentRole::closesInvoice:
      return DocumentRole::closesInvoice;
    case tavo::DocumentRole::none:
      break;
  }
  return DocumentRole::none;
}

template <typename Visit>
void forEachRow(Visit visit) {
  const tavo::CommandGroups groups = tavo::allCommandGroups();
  for (std::size_t g = 0; g < groups.count; ++g) {
    for (std::size_t r = 0; r < groups.groups[g]->count; ++r) visit(groups.groups[g]->rows[r]);
  }
}

TEST(ExplainLibrary, EveryCodeTakesThePartInADocumentItsRowGivesIt) {
  int documentCodes = 0;
  forEachRow([&](const tavo::CommandRow& row) {
    EXPECT_EQ(roleOf(row.code), roleOfRow(row)) << "code " << row.code;
    if (row.role != tavo::DocumentRole::none) ++documentCodes;
  });
  EXPECT_GE(documentCodes, 10);  // every opening and closing of receipts and invoices
}

int64_t libraryTotals(const std::string& answer, bool invoice) {
  ScratchDevice scratch(answer);
  return invoice ? tavo::invoiceTotals(scratch.device) : tavo::receiptTotals(scratch.device);
}

TEST(ExplainLibrary, TheTotalsAreSummedAsTheAmountCheckSumsThem) {
  using tavo::testing::totalsAnswer;
  const std::string whole = totalsAnswer(tavo::testing::Amounts{130400, 250, 0, 0, 0, 0, -17});
  const std::string wraps =
      totalsAnswer(tavo::testing::Amounts{2000000000, 2000000000, 0, 0, 0, 0, 0});
  std::string notANumber = whole;
  notANumber.replace(notANumber.find("1304.00"), 7, "13x4.00");
  const struct {
    const char* what;
    std::string answer;
  } cases[] = {
      {"seven amounts", whole},
      {"a sum beyond 32 bits", wraps},
      {"cut short in the amounts", whole.substr(0, whole.find("2.50"))},
      {"cut before its end", whole.substr(0, whole.size() - 2)},
      {"a booked amount that is no number", notANumber},
      {"after a #Z frame", tavo::testing::answerFrame("#Z1") + whole},
      {"nothing", ""},
  };
  for (const auto& each : cases) {
    for (bool invoice : {false, true}) {
      EXPECT_EQ(bookedTotals(each.answer, invoice), libraryTotals(each.answer, invoice))
          << each.what << (invoice ? ", invoice totals" : ", receipt totals");
    }
  }
}

TEST(ExplainLibrary, AClosingBooksWhatItsRowSays) {
  int closings = 0;
  forEachRow([&](const tavo::CommandRow& row) {
    if (row.closingAmount == nullptr) return;
    ++closings;
    const RecordLayout* layout = recordLayout(headerCode(row.code)->record);
    ASSERT_NE(layout, nullptr) << row.code;
    // The kinds of adjustment 0 to 4 (4: one the library does not know),
    // each with amounts of their own.
    for (int32_t kind = 0; kind <= 4; ++kind) {
      std::vector<unsigned char> record(layout->size, 0);
      for (std::size_t i = 0; i < layout->leaves.size(); ++i) {
        const Leaf& leaf = layout->leaves[i];
        if (leaf.kind == LeafKind::int32) writeLeaf(record.data(), leaf, kind);
        if (leaf.kind == LeafKind::int64) writeLeaf(record.data(), leaf, 1999 + 1000 * i);
      }
      int64_t expected = 0;
      int64_t asked = 0;
      const bool books = row.closingAmount(record.data(), expected);
      EXPECT_EQ(tavo_tools::amountClosingBooks(row.code, record.data(), asked), books)
          << "code " << row.code << ", kind " << kind;
      if (books) {
        EXPECT_EQ(asked, expected) << "code " << row.code << ", kind " << kind;
      }
    }
  });
  EXPECT_EQ(closings, 6);
  int64_t amount = 0;
  EXPECT_FALSE(tavo_tools::amountClosingBooks(TAVO_CODE_RECEIPT_LINE, nullptr, amount));
}

TEST(ExplainLibrary, TheAmountCheckLinesAreTheLibrarys) {
  EXPECT_STREQ(kNoStartTotalsMessage, tavo::kNoStartTotalsMessage);
  EXPECT_STREQ(kNoTotalsMessage, tavo::kNoTotalsMessage);
  EXPECT_STREQ(kTotalsDifferMessage, tavo::kTotalsDifferMessage);
}

}  // namespace
}  // namespace tavo_cli
