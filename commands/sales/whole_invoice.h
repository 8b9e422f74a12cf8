#pragma once
// A whole invoice from one caller record: the opening, the item lines and
// one of two closings, always checked against the printer's invoice totals.
#include <cstdint>

#include "commands/sales/amount_check.h"
#include "device/device.h"
#include "tavo.h"

namespace tavo {

// The room of WholeInvoice's item lines; a larger lineCount is refused with
// -1 before anything is sent.
constexpr int32_t kWholeInvoiceMaxLines = 200;

// Code 304; 0 when the printer's invoice totals grew by exactly
// invoiceEnd.total (for both closings), -1 otherwise. The outcome rests on
// the totals alone: a frame that was not written does not fail the call.
// The totals are asked for as the whole receipt does (kTotalsAttempts
// reads, each bounded by the answer time-out, before and after), and a
// silent printer fails the call with -1. It starts by clearing the
// transaction state and leaves invoiceMode 1 and expectedTotal for code
// 215. closingKind 0 closes with "$e" of invoiceEnd; 1 sends the details
// "@c", closes with "$e" of receiptEnd and runs the status check; any other
// value sends the opening and lines only and fails. The record is only read.
int32_t printWholeInvoice(OnlineFDev& device, WholeInvoice& record, TransactionState& state);

}  // namespace tavo
