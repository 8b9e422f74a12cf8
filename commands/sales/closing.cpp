/*
 * Turns two kinds of closing record into frames: endTransaction writes a fixed layout, while the
 * layout of endTransactionExt depends on listMode. Parameters come first, then the command
 * letters, the texts and the amounts. The counts among the parameters describe the lists in the
 * body, so both parts must be written for the same form; endTransactionExt therefore works out
 * `compact` once and uses it for both.
 */
#include "commands/sales/closing.h"

#include <iterator>

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendAmountField;
using fields::appendIntParameter;
using fields::appendTextLine;
using fields::appendTextLines;
using fields::entriesTaken;
using fields::finishAndSend;
using fields::isEmpty;
using fields::kCr;

namespace {

constexpr int32_t kCompactListMode = 3;

template <size_t N>
void appendAmountFields(OnlineFDev& device, const int64_t (&amounts)[N], int32_t count) {
  // N is deduced from the array, so the limit follows the field's real size if the record changes.
  const size_t taken = entriesTaken(count, N);
  for (size_t i = 0; i < taken; ++i) appendAmountField(device, amounts[i]);
}

// The sum of the list's amounts that the count selects. Summed without
// sign so that absurd amounts wrap instead of overflowing.
template <size_t N>
int64_t listSum(const int64_t (&amounts)[N], int32_t count) {
  uint64_t sum = 0;
  const size_t taken = entriesTaken(count, N);
  // Amounts 100, 250 and 400 with a count of 2 give 350.
  for (size_t i = 0; i < taken; ++i) sum += static_cast<uint64_t>(amounts[i]);
  return static_cast<int64_t>(sum);
}

// The compact form tells the printer only whether a list is present.
int32_t compactCount(int32_t count) { return count > 0 ? 1 : count; }

void appendExtParameters(OnlineFDev& device, const TransactionEndExt& record, bool compact) {
  appendIntParameter(device, record.lineCount);
  appendIntParameter(device, record.listMode);
  appendIntParameter(device, record.param3);
  appendIntParameter(device, record.param4);
  appendIntParameter(device, record.discountKind);
  // In the compact form a countA of 5 goes out as 1, while 0 or a negative count goes out
  // unchanged.
  appendIntParameter(device, compact ? compactCount(record.countA) : record.countA);
  appendIntParameter(device, compact ? compactCount(record.countB) : record.countB);
  appendIntParameter(device, record.param8);
  // The compact form has no C list: its count is 0, and numbersC, textsC and amountsC are all left
  // out.
  appendIntParameter(device, compact ? 0 : record.countC);
  appendIntParameter(device, record.param10);
  appendIntParameter(device, record.param11);
  if (compact) return;
  // These entries extend the parameter list, so they must come after param11 and before the "$y"
  // that the caller appends.
  const size_t numbersC = entriesTaken(record.countC, std::size(record.numbersC));
  for (size_t i = 0; i < numbersC; ++i) appendIntParameter(device, record.numbersC[i]);
}

void appendExtTexts(OnlineFDev& device, const TransactionEndExt& record) {
  appendTextLine(device, record.text1);
  appendTextLine(device, record.text2);
  // text3Alt stands in for an empty text3 in the same position, so the frame carries one third
  // text in either case.
  if (isEmpty(record.text3)) {
    appendTextLine(device, record.text3Alt);
  } else {
    appendTextLine(device, record.text3);
  }
}

// One list block of the compact form: a single empty line stands for the
// whole list.
void appendCompactBlock(OnlineFDev& device, int32_t count) {
  if (count > 0) appendRaw(device, kCr);
}

void appendCompactSum(OnlineFDev& device, int64_t sum) {
  // A sum of 0 or less sends no field at all, rather than a zero amount.
  if (sum > 0) appendAmountField(device, sum);
}

void appendFullBody(OnlineFDev& device, const TransactionEndExt& record) {
  appendTextLines(device, record.lines, record.lineCount);
  if (record.countC > 0) appendTextLines(device, record.textsC, record.countC);
  // Each list goes out column by column, not entry by entry: a countA of 2 gives both numbers,
  // then both quantities. The text columns all precede the first amount.
  appendTextLines(device, record.numbersA, record.countA);
  appendTextLines(device, record.quantitiesA, record.countA);
  appendTextLines(device, record.numbersB, record.countB);
  appendTextLines(device, record.quantitiesB, record.countB);
  appendAmountField(device, record.total);
  appendAmountField(device, record.amount2);
  appendAmountField(device, record.discountValue);
  appendAmountField(device, record.amount4);
  // The C amounts stand between amount4 and amount5, while those of A and B close the frame.
  // Position alone tells the amounts apart, so this order must be kept.
  appendAmountFields(device, record.amountsC, record.countC);
  appendAmountField(device, record.amount5);
  appendAmountFields(device, record.amountsA, record.countA);
  appendAmountFields(device, record.amountsB, record.countB);
}

void appendCompactBody(OnlineFDev& device, const TransactionEndExt& record) {
  // Two calls for each list, because the full form sends two text columns for it, numbers and
  // quantities.
  appendCompactBlock(device, record.countA);
  appendCompactBlock(device, record.countA);
  appendCompactBlock(device, record.countB);
  appendCompactBlock(device, record.countB);
  appendAmountField(device, record.total);
  appendAmountField(device, record.amount2);
  appendAmountField(device, record.discountValue);
  appendAmountField(device, record.amount4);
  appendAmountField(device, record.amount5);
  // Amounts of 500 and 700 with a countA of 2 become one field of 1200 in place of two.
  appendCompactSum(device, listSum(record.amountsA, record.countA));
  appendCompactSum(device, listSum(record.amountsB, record.countB));
}

}  // namespace

int32_t endTransaction(OnlineFDev& device, TransactionEnd& record) {
  beginFrame(device);
  appendRaw(device, "5;0;1;");
  const int32_t parameters[] = {record.discountKind, record.param2, record.param3, record.param4,
                                record.param5,       record.param6, record.param7, record.param8};
  for (size_t i = 0; i < std::size(parameters); ++i) {
    // The separator goes between parameters only: eight values take seven semicolons, and "$x"
    // follows the last value directly.
    if (i > 0) appendRaw(device, ';');
    appendInt(device, parameters[i]);
  }
  appendRaw(device, "$x");
  // The head line is optional; its line break is always there.
  if (!isEmpty(record.headLine)) appendPrinterText(device, record.headLine);
  appendRaw(device, kCr);
  // Both arrays are sent whole, empty entries included, so each text keeps its line and the
  // amounts begin at a fixed place.
  for (const auto& line : record.lines) appendTextLine(device, line);
  for (const auto& line : record.shortLines) appendTextLine(device, line);
  // The order in the braces is the wire order. The loop needs the fields to share one type, or the
  // list would not compile.
  for (int64_t amount :
       {record.total, record.discountValue, record.amount3, record.amount4, record.amount5,
        record.amount6, record.amount7, record.amount8, record.amount9}) {
    appendAmountField(device, amount);
  }
  return finishAndSend(device);
}

// Counts above the lists' room are sent to the printer as given, but only
// the entries the record holds are read.
int32_t endTransactionExt(OnlineFDev& device, TransactionEndExt& record) {
  const bool compact = record.listMode == kCompactListMode;
  beginFrame(device);
  appendExtParameters(device, record, compact);
  appendRaw(device, "$y");
  appendExtTexts(device, record);
  if (compact) {
    appendCompactBody(device, record);
  } else {
    appendFullBody(device, record);
  }
  return finishAndSend(device);
}

}  // namespace tavo
