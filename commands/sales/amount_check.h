#pragma once
// The amount check, in one place: the document state the dispatcher keeps
// across calls (TransactionState), the printer's running totals read before
// a document, the amount its closing books, the comparison after the
// closing and its four outcomes (booked, not booked, a different amount,
// unknown), the check on demand (code 215), and the state a till keeps
// across processes. The dispatcher calls it at its two points, before a
// command and around a closing; the whole documents compare through the
// same functions, so the totals are read, compared and reported one way.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// --- The document state ------------------------------------------------------

// The record the dispatcher keeps across calls: which document is open for
// the amount check, the totals of that check, and the printer's last error.
// One instance for the whole process, independent of the device.
struct TransactionState {
  int32_t receiptMode;
  int32_t invoiceMode;
  int32_t verifyAmounts;
  int64_t startTotal;
  int64_t endTotal;
  int64_t expectedTotal;
  LastError lastError;
  // 1 once expectedTotal holds the amount of a closing of the verified
  // document: before that the totals can show "not booked" but never
  // "booked".
  int32_t closingKnown;
};

extern TransactionState theTransactionState;

inline void clear(TransactionState& state) { std::memset(&state, 0, sizeof state); }
void clearTransactionState();

// A code's part in a document, as the code table gives it: openings fix
// which totals the check reads, closings run the status check and the
// comparison.
enum class DocumentRole {
  none,
  opensReceipt,    // start totals from the receipt totals; receiptMode 1 afterwards
  opensInvoice,    // start totals from the invoice totals; invoiceMode 1 afterwards
  closesDocument,  // end totals of the document that is open
  closesInvoice,   // end totals from the invoice totals, whatever is open
};

inline bool isOpening(DocumentRole role) {
  return role == DocumentRole::opensReceipt || role == DocumentRole::opensInvoice;
}
inline bool isClosing(DocumentRole role) {
  return role == DocumentRole::closesDocument || role == DocumentRole::closesInvoice;
}

// The amount a closing's record books; false leaves the expected total as
// it was.
using ClosingAmount = bool (*)(const void* record, int64_t& amount);

// --- The dispatcher's two points -----------------------------------------------

// Before every command: with amountCheck the state is cleared and, for an
// opening, the start totals are read. False when they cannot be read, in
// which case the opening must not be sent (the reason is decided). Without
// a device (null) an opening finds no start totals; any other code needs
// none.
bool startVerification(OnlineFDev* device, DocumentRole role, int32_t flags);

// What the dispatcher's closing did: its frame sent, and the status check
// after it passed.
struct ClosingRun {
  bool commandOk;
  bool printerReady;
};

// A document's closing: `send` sends the closing and runs the status check
// after it. With verification on, the expected totals are set first from
// `amount` of `record`, and afterwards the totals are read and the outcome
// decided on the device (also when the status check failed, as long as
// the printer answered it). True when the closing stands: sent, the
// printer ready, and, verified, booked.
bool runCheckedClosing(OnlineFDev& device, DocumentRole role, ClosingAmount amount,
                       const void* record, const std::function<ClosingRun()>& send);

// The two halves of a verified closing, as runCheckedClosing runs them:
// the expected totals from the closing's record, and after it the totals
// read and compared, the outcome decided on the device.
void setExpectedTotal(ClosingAmount amount, const void* record);
bool verifyClosingTotals(OnlineFDev& device, DocumentRole role);

// Code 215: repeats the comparison on demand; 0 when the totals match.
int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags);

// --- The state a till keeps across processes ---------------------------------------

// The state as it is, or, with a closing's `amount` and `record`, as it
// will be once that closing is sent. The reason in the result is empty
// when there is a document to verify, else why not.
Reason saveVerificationState(VerificationState& out, ClosingAmount amount, const void* record);
// Takes a kept state back; the reason is empty when it was taken, else why
// it was refused (and nothing changed).
Reason restoreVerificationState(const VerificationState& in);

// --- The totals and the comparison ---------------------------------------------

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
