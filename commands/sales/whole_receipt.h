#pragma once
// A whole receipt from one caller record: the opening, the item lines with
// the "$Y" line among them, the "$n" and "$L" lines, the "$d" entries and
// one of three closings, always checked against the printer's totals. The
// frames are the ones the frame-by-frame codes send; this call only fixes
// their order and fills the closing record from the entries.
#include <cstdint>

#include "commands/sales/amount_check.h"
#include "device/device.h"
#include "tavo.h"

namespace tavo {

// The room of WholeReceipt's arrays. A larger count is refused with -1
// before anything is sent, so that no half receipt is printed.
constexpr int32_t kWholeReceiptMaxLines = 200;     // lineCount
constexpr int32_t kWholeReceiptMaxEntries = 100;   // entryCountA, entryCountB
constexpr int32_t kWholeReceiptMaxWRecords = 200;  // wRecordCount

// Code 214, on the dispatcher's transaction `state`; 0 when the closing was written and the
// printer's receipt totals grew by exactly the closing record's total (no discount or markup enters
// that sum), -1 otherwise. It starts by clearing the transaction state and leaves receiptMode 1 and
// expectedTotal for code 215.
//
// Refused with -1 before anything is sent:
//   - a count above its array's room (see the limits above);
//   - with closingKind 2 in the full form, an entry whose number does not
//     fit the three characters of numbersA/numbersB (-99 to 999), or whose
//     quantity text, when used, does not fit the fifteen characters of
//     quantitiesA/quantitiesB.
// The call writes into the closing record it uses: discountKind (0 when
// nLines[1].param1 is 0), param6/param7 and amount7/amount8 of
// transactionEnd; countA/countB and the first 32 entries of the lists of
// transactionEndExt. A closingKind other than 0, 1 and 2 sends the
// opening, lines and entries, no closing, and fails without reading the
// totals again.
int32_t printWholeReceipt(OnlineFDev& device, WholeReceipt& record, TransactionState& state);

}  // namespace tavo
