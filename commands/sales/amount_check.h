#pragma once
// The amount check: the printer's running totals are read before a
// document, the document's amount is added, and after its closing the
// totals must have grown by exactly that much. The closing check of the
// dispatcher and the whole-document calls both compare through here, so the
// totals are read, compared and reported the same way.
#include <cstdint>
#include <string>

#include "device/device.h"
#include "device/transaction_state.h"
#include "tavo.h"

namespace tavo {

constexpr int64_t kTotalsUnreadable = -1;

// How many times a whole-document call asks for the printer's totals before
// it gives up with -1. Each attempt waits for the answer as every query
// does: until no byte has come for the device's answer time-out (5000 ms by
// default). A silent printer thus holds the call for about three time-outs
// at the start and three more after the closing.
constexpr int32_t kTotalsAttempts = TAVO_TOTALS_ATTEMPTS;

// The texts the check writes to the communication log (Windows-1250).
extern const char* const kNoStartTotalsMessage;  // "Brak danych porównania kwoty startowej"
extern const char* const kNoTotalsMessage;       // "Brak danych porównania kwoty"
extern const char* const kTotalsDifferMessage;   // "Błąd porównania kwoty"

// Rounds half up for a non-negative product and toward zero otherwise.
int64_t roundedPart(int64_t amount, int64_t rateHundredthsOfPercent);

// Sums of the caller's amounts wrap in 64 bits as the printer's do: an
// absurd amount gives a total that cannot match, never an overflow.
int64_t wrappingSum(int64_t a, int64_t b);
int64_t wrappingDifference(int64_t a, int64_t b);

// The sum of the seven booked amounts the printer reports; -1 when the
// answer cannot be read. Receipts sum in 32 bits as the printer does.
int64_t receiptTotals(OnlineFDev& device);
int64_t invoiceTotals(OnlineFDev& device);

using TotalsReader = int64_t (*)(OnlineFDev& device);

// The totals of the document `state` has open, or null when none is open.
TotalsReader totalsOfOpenDocument(const TransactionState& state);

// Up to `attempts` reads, each miss logged with `missMessage` when it is
// not null; -1 when none came.
int64_t readTotalsWithRetries(OnlineFDev& device, TotalsReader read, int32_t attempts,
                              const char* missMessage);

// The totals before a whole document: up to kTotalsAttempts reads, each
// miss logged as "Brak danych porównania kwoty startowej".
int64_t awaitStartTotals(OnlineFDev& device, TotalsReader read);
// A document whose start totals could not be read is not begun: decides
// TAVO_REASON_NO_START_TOTALS and returns -1.
int32_t refuseStartWithoutTotals(OnlineFDev& device);

// After a closing: reads the totals into state.endTotal (up to `attempts`
// reads; with no reader endTotal stays as it is) and compares them with
// state.expectedTotal. A miss logs "Brak danych porównania kwoty", a
// difference "Błąd porównania kwoty"; either gives false.
bool endTotalsMatch(OnlineFDev& device, TransactionState& state, TotalsReader read,
                    int32_t attempts);

// A whole document's check: sets expectedTotal to startTotal + `amount`
// (wrapping), then compares
// as endTotalsMatch does with up to kTotalsAttempts reads. endTotal is 0
// afterwards.
bool totalsGrewBy(OnlineFDev& device, TransactionState& state, TotalsReader read, int64_t amount);

// The outcome of a verified document from the totals `found` after its
// closing: booked (start plus the document's amount), not booked (still
// the start totals), a different amount, or unknown (kTotalsUnreadable,
// with `whyUnread` saying what the reading found). Receipt totals, which
// the printer sums in 32 bits, are compared as it sums them.
Reason outcomeOf(const TransactionState& state, int64_t found, bool receiptTotals,
                 const std::string& whyUnread);

// The document's totals in grosze as the roll prints them: "1234.50".
std::string amountText(int64_t grosze);

// The amount each closing record books, discounts and markups applied;
// false when the record's kind of adjustment is unknown.
bool receiptEndAmount(const ReceiptEnd& end, int64_t& amount);
bool receiptEndTotal(const ReceiptEnd& end, int64_t& amount);
bool transactionEndAmount(const TransactionEnd& end, int64_t& amount);
bool transactionEndExtAmount(const TransactionEndExt& end, int64_t& amount);
bool invoiceEndAmount(const InvoiceEnd& end, int64_t& amount);

}  // namespace tavo
