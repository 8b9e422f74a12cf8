#pragma once
// The dispatcher's side of the amount check: a document opened with
// amountCheck remembers the printer's running totals, and each closing
// command then requires the totals to have grown by exactly the closing
// amount. Which codes open and close documents, and what each closing
// books, is read from the code table.
#include <cstdint>

#include "device/device.h"

namespace tavo {

// The dispatcher's prologue; false when the start total cannot be read, in
// which case the opening command must not be sent. Without a device (null)
// an opening code finds no start total; any other code needs none.
bool startVerification(OnlineFDev* device, int32_t code, int32_t flags);
// Sets expectedTotal from the closing record of `code`.
void setExpectedTotal(int32_t code, const void* record);
// Reads endTotal after a closing and compares; logs the failure.
bool verifyClosingTotals(OnlineFDev& device, int32_t code);
// Code 215: repeats the comparison on demand; 0 when the totals match.
int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags);

}  // namespace tavo
