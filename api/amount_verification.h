#pragma once
// The dispatcher's side of the amount check: a document opened with
// amountCheck remembers the printer's running totals, and each closing
// command then requires the totals to have grown by exactly the closing
// amount. Which codes open and close documents, and what each closing
// books, is read from the code table. Every outcome is one of four:
// booked, not booked, a different amount, or unknown.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// The dispatcher's prologue; false when the start total cannot be read, in
// which case the opening command must not be sent. Without a device (null)
// an opening code finds no start total; any other code needs none.
bool startVerification(OnlineFDev* device, int32_t code, int32_t flags);
// Sets expectedTotal from the closing record of `code`.
void setExpectedTotal(int32_t code, const void* record);
// Reads endTotal after a closing and compares; logs the failure and
// decides the outcome on the device.
bool verifyClosingTotals(OnlineFDev& device, int32_t code);
// Code 215: repeats the comparison on demand; 0 when the totals match.
int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags);

// The amount check's state as the caller may keep it across processes;
// with a closing code and its record, as it will be once that closing is
// sent. False (with the reason decided) when it cannot be given.
bool saveVerification(VerificationState& state, int32_t closingCode, const void* closingRecord);
// Takes a kept state back; false, and nothing changed, for one that is
// not this library's own.
bool restoreVerification(const VerificationState& state);

}  // namespace tavo
