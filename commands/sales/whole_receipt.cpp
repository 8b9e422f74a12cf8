#include "commands/sales/whole_receipt.h"

#include <string>
#include <type_traits>

#include "commands/sales/amount_check.h"
#include "commands/sales/closing.h"
#include "commands/sales/receipt.h"
#include "commands/sales/receipt_lines.h"
#include "commands/sales/w_z_frames.h"
#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/frame_fields.h"

namespace tavo {

using fields::entriesTaken;

namespace {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = -1;

enum ClosingKind : int32_t { receiptEndClosing = 0, transactionEndClosing = 1, extClosing = 2 };
constexpr int32_t kCompactListMode = 3;
// Numeric quantities are fixed-point with eight decimals; the division drops the fraction, so
// 250000000 becomes "2".
constexpr int64_t kQuantityUnit = 100000000;

template <size_t N>
int64_t entrySum(const AmountEntry (&entries)[N], int32_t count) {
  int64_t sum = 0;
  for (size_t i = 0; i < entriesTaken(count, N); ++i) {
    sum = wrappingSum(sum, entries[i].amount);
  }
  return sum;
}

// The first count that reaches past its array or is negative (which no
// count of entries can be), for the reason; empty when every count fits.
std::string countThatDoesNotFit(const WholeReceipt& record) {
  using fields::countOutsideItsArray;
  for (const std::string& beyond :
       {countOutsideItsArray("lineCount", record.lineCount, kWholeReceiptMaxLines),
        countOutsideItsArray("entryCountA", record.entryCountA, kWholeReceiptMaxEntries),
        countOutsideItsArray("entryCountB", record.entryCountB, kWholeReceiptMaxEntries),
        countOutsideItsArray("wRecordCount", record.wRecordCount, kWholeReceiptMaxWRecords)}) {
    if (!beyond.empty()) return beyond;
  }
  return std::string();
}

// --- The full-form lists of "$y", filled from the entries ----------------

bool isFullFormExt(const WholeReceipt& record) {
  return record.closingKind == extClosing && record.transactionEndExt.listMode != kCompactListMode;
}

std::string entryNumberText(const AmountEntry& entry) { return std::to_string(entry.entryNumber); }

// The caller's quantity text when it starts with a positive number,
// otherwise the whole units of the numeric quantity.
std::string entryQuantityText(const AmountEntry& entry) {
  const std::string text = boundedText(entry.quantityText);
  if (parseInt64(text) > 0) return text;
  return std::to_string(entry.quantity / kQuantityUnit);
}

using ExtNumbers = decltype(TransactionEndExt::numbersA);
using ExtQuantities = decltype(TransactionEndExt::quantitiesA);
// Room and widths are taken from the record's own arrays, so the loops and length checks follow a
// change of those arrays in tavo.h.
constexpr size_t kListRoom = std::extent_v<ExtNumbers, 0>;
constexpr size_t kNumberWidth = std::extent_v<ExtNumbers, 1>;
constexpr size_t kQuantityWidth = std::extent_v<ExtQuantities, 1>;
static_assert(std::extent_v<decltype(TransactionEndExt::amountsA)> == kListRoom,
              "each list entry has a number, a quantity and an amount");

// The number of entries of one list that go into the "$y" lists.
size_t listEntries(int32_t count) { return entriesTaken(count, kListRoom); }

// A number cut to its field would print another number on a fiscal
// document, so a value that does not fit refuses the whole receipt.
bool entriesFitLists(const AmountEntry* entries, int32_t count) {
  // Only entries that reach the lists are checked. With 40 entries and room for 32, the last eight
  // may have numbers of any length.
  for (size_t i = 0; i < listEntries(count); ++i) {
    // The comparison is >= because one character of the field is kept for the terminating zero:
    // "999" fits the three usable characters, "-100" does not.
    if (entryNumberText(entries[i]).size() >= kNumberWidth) return false;
    if (entryQuantityText(entries[i]).size() >= kQuantityWidth) return false;
  }
  return true;
}

bool listValuesFit(const WholeReceipt& record) {
  // Other closings and the compact list send no number or quantity texts from these lists, so long
  // values are no reason to refuse there.
  if (!isFullFormExt(record)) return true;
  return entriesFitLists(record.entriesA, record.entryCountA) &&
         entriesFitLists(record.entriesB, record.entryCountB);
}

void fillFullList(const AmountEntry* entries, int32_t count, ExtNumbers& numbers,
                  ExtQuantities& quantities, int64_t (&amounts)[kListRoom]) {
  for (size_t i = 0; i < listEntries(count); ++i) {
    // Relies on listValuesFit having passed, so nothing is cut here. Slots past the last entry
    // keep what the caller left in them.
    copyToField(numbers[i], entryNumberText(entries[i]));
    copyToField(quantities[i], entryQuantityText(entries[i]));
    amounts[i] = entries[i].amount;
  }
}

void fillCompactList(const AmountEntry* entries, int32_t count, int64_t (&amounts)[kListRoom]) {
  // The compact form takes amounts only; the number and quantity lists stay as the caller left
  // them.
  for (size_t i = 0; i < listEntries(count); ++i) amounts[i] = entries[i].amount;
}

// --- The closing ----------------------------------------------------------

// Without the second "$n" line's first parameter the closing carries no
// discount or markup.
int32_t closingDiscountKind(const WholeReceipt& record, int32_t callerKind) {
  return record.nLines[1].param1 == 0 ? 0 : callerKind;
}

void prepareTransactionEnd(WholeReceipt& record) {
  TransactionEnd& end = record.transactionEnd;
  end.discountKind = closingDiscountKind(record, end.discountKind);
  // The two flags are only raised here. With no entries, the caller's own param6 or param7 stays.
  if (record.entryCountA > 0) end.param6 = 1;
  if (record.entryCountB > 0) end.param7 = 1;
  // The sums replace whatever the caller put there, and become 0 without entries. Entries of 1500
  // and 250 give 1750.
  end.amount7 = entrySum(record.entriesA, record.entryCountA);
  end.amount8 = entrySum(record.entriesB, record.entryCountB);
}

void prepareTransactionEndExt(WholeReceipt& record) {
  TransactionEndExt& end = record.transactionEndExt;
  end.discountKind = closingDiscountKind(record, end.discountKind);
  end.countA = record.entryCountA;
  end.countB = record.entryCountB;
  if (end.listMode == kCompactListMode) {
    fillCompactList(record.entriesA, record.entryCountA, end.amountsA);
    fillCompactList(record.entriesB, record.entryCountB, end.amountsB);
  } else {
    fillFullList(record.entriesA, record.entryCountA, end.numbersA, end.quantitiesA, end.amountsA);
    fillFullList(record.entriesB, record.entryCountB, end.numbersB, end.quantitiesB, end.amountsB);
  }
}

// Keeps an unknown closing apart from a failed write: the first ends the call at once, the second
// still has the totals compared before the call fails.
struct Closing {
  bool known;     // the closingKind selects a closing frame
  bool written;   // its write reported bytes written
  int64_t total;  // the base of the totals check
};

Closing sendClosing(OnlineFDev& device, WholeReceipt& record) {
  switch (record.closingKind) {
    case receiptEndClosing:
      return {true, endReceipt(device, record.receiptEnd) != 0, record.receiptEnd.total};
    case transactionEndClosing:
      // Must run before endTransaction, which sends the record this fills in. The total is not
      // touched, so the caller's value is what the check uses.
      prepareTransactionEnd(record);
      return {true, endTransaction(device, record.transactionEnd) != 0,
              record.transactionEnd.total};
    case extClosing:
      prepareTransactionEndExt(record);
      return {true, endTransactionExt(device, record.transactionEndExt) != 0,
              record.transactionEndExt.total};
    default:
      return {false, false, 0};
  }
}

// --- The frames before and after the closing ------------------------------

// Write results are not looked at: one frame that did not go out does not
// stop the receipt, the totals check decides.
void sendReceiptBody(OnlineFDev& device, WholeReceipt& record) {
  beginReceipt(device, record.header);
  // Counts from 1 so that yLineAfter means "after that many items": with three lines and
  // yLineAfter 2 the order is item 1, item 2, "$Y", item 3. A yLineAfter of 0 or above lineCount
  // sends no "$Y" line.
  for (int32_t line = 1; line <= record.lineCount; ++line) {
    sendItemLine(device, record.lines[line - 1]);
    if (line == record.yLineAfter) sendYLine(device, record.yLine);
  }
  // The arrays have fixed sizes and no count, so a zero amount marks an unused slot; for the "$L"
  // lines amountB is the one tested.
  for (NLine& nLine : record.nLines) {
    if (nLine.amount != 0) sendNLine(device, nLine);
  }
  for (LLine& lLine : record.lLines) {
    if (lLine.amountB != 0) sendLLine(device, lLine);
  }
  // All entries go out as frames, also those beyond the room of the "$y" lists. The index stays
  // inside the array because larger counts were refused at the start.
  for (int32_t i = 0; i < record.entryCountA; ++i) sendEntry6(device, record.entriesA[i]);
  for (int32_t i = 0; i < record.entryCountB; ++i) sendEntry10(device, record.entriesB[i]);
}

bool isCompactExt(const WholeReceipt& record) {
  return record.closingKind == extClosing && record.transactionEndExt.listMode == kCompactListMode;
}

void sendWRecordsAndZ(OnlineFDev& device, WholeReceipt& record) {
  // With a wRecordCount of 0 the "$z" frame is still sent.
  for (int32_t i = 0; i < record.wRecordCount; ++i) sendWFrame1(device, record.wRecords[i]);
  sendZFrame(device, record.zRecord);
}

}  // namespace

int32_t printWholeReceipt(OnlineFDev& device, WholeReceipt& record, TransactionState& state) {
  const std::string beyond = countThatDoesNotFit(record);
  if (!beyond.empty()) return refuseRecord(device, beyond, kFailure);
  if (!listValuesFit(record)) {
    return refuseRecord(device, "an entry number or quantity too long for the \"$y\" lists",
                        kFailure);
  }
  clear(state);
  state.receiptMode = 1;
  state.startTotal = awaitStartTotals(device, receiptTotals);
  if (state.startTotal == kTotalsUnreadable) return refuseStartWithoutTotals(device);

  sendReceiptBody(device, record);
  const Closing closing = sendClosing(device, record);
  if (!closing.known) return kFailure;
  const bool totalsMatch = totalsGrewBy(device, state, receiptTotals, closing.total);
  if (isCompactExt(record)) sendWRecordsAndZ(device, record);
  return closing.written && totalsMatch ? kSuccess : kFailure;
}

}  // namespace tavo
