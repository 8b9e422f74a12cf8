#include "commands/sales/amount_check.h"

#include <cstring>

#include "commands/device/device_commands.h"
#include "commands/device/identification.h"

namespace tavo {

const char* const kNoStartTotalsMessage = "Brak danych por\xF3wnania kwoty startowej";
const char* const kNoTotalsMessage = "Brak danych por\xF3wnania kwoty";
// The literal is split because a hex escape takes in every hex digit after it, and the next
// letter, d, is one.
const char* const kTotalsDifferMessage =
    "B\xB3\xB9"
    "d por\xF3wnania kwoty";

namespace {

constexpr int32_t kSelectReceiptTotals = 0;
constexpr int32_t kSelectInvoiceTotals = 1;

// Values of discountKind in the closing records handled by adjustedAmount. The percent kinds read
// the second value as a rate, the amount kinds as an amount.
enum class AdjustmentKind : int32_t {
  none = 0,
  discountPercent = 1,
  markupPercent = 2,
  discountAmount = 3,
  markupAmount = 4,
};

bool readTotalsAnswer(OnlineFDev& device, int32_t selector, int32_t (*request)(OnlineFDev&),
                      TotalsAnswer& answer) {
  std::memset(&answer, 0, sizeof answer);
  // The selector must go out before the request, and the answer is read last. Only a result of 1
  // from readBookedTotals counts as an answer.
  sendTotalsSelector(device, selector);
  request(device);
  return readBookedTotals(device, answer) == 1;
}

// Base amount and adjustment by the closing kinds; false for an unknown
// kind, which leaves the expected total as it was.
bool adjustedAmount(int32_t kind, int64_t base, int64_t second, int64_t& amount) {
  // There is no default label: the enum has a fixed underlying type, so an unknown kind converts
  // safely and falls through to the false below.
  switch (static_cast<AdjustmentKind>(kind)) {
    case AdjustmentKind::none:
      amount = base;
      return true;
    case AdjustmentKind::discountPercent:
      // A base of 10000 with a rate of 1250 (12.5 %) gives a part of 1250 and an amount of 8750.
      amount = wrappingDifference(base, roundedPart(base, second));
      return true;
    case AdjustmentKind::markupPercent:
      amount = wrappingSum(base, roundedPart(base, second));
      return true;
    case AdjustmentKind::discountAmount:
      amount = wrappingDifference(base, second);
      return true;
    case AdjustmentKind::markupAmount:
      amount = wrappingSum(base, second);
      return true;
  }
  return false;
}

}  // namespace

int64_t roundedPart(int64_t amount, int64_t rate) {
  // Multiplied without sign, since signed overflow would be undefined.
  const int64_t product =
      static_cast<int64_t>(static_cast<uint64_t>(amount) * static_cast<uint64_t>(rate));
  // A rate of 10000 is the whole amount. 333 at 1250 gives 416250: quotient 41, remainder 6250, so
  // 42. A negative product has a remainder of 0 or less, which cannot reach 5000, so its quotient
  // stays truncated.
  const int64_t quotient = product / 10000;
  const int64_t remainder = product - quotient * 10000;
  return remainder >= 5000 ? quotient + 1 : quotient;
}

int64_t wrappingSum(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t wrappingDifference(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t receiptTotals(OnlineFDev& device) {
  TotalsAnswer answer;
  if (!readTotalsAnswer(device, kSelectReceiptTotals, sendReceiptTotalsRequest, answer)) {
    return kTotalsUnreadable;
  }
  // The printer keeps receipt totals in 32 bits; the sum wraps the same way.
  uint32_t sum = 0;
  for (size_t i = 0; i < kBookedAmounts; ++i) sum += static_cast<uint32_t>(answer.amounts2[i]);
  return static_cast<int32_t>(sum);
}

int64_t invoiceTotals(OnlineFDev& device) {
  TotalsAnswer answer;
  if (!readTotalsAnswer(device, kSelectInvoiceTotals, sendInvoiceTotalsRequest, answer)) {
    return kTotalsUnreadable;
  }
  int64_t sum = 0;
  for (size_t i = 0; i < kBookedAmounts; ++i) sum += answer.amounts2[i];
  return sum;
}

TotalsReader totalsOfOpenDocument(const TransactionState& state) {
  // The receipt is tested first and wins if both modes are 1.
  if (state.receiptMode == 1) return receiptTotals;
  if (state.invoiceMode == 1) return invoiceTotals;
  return nullptr;
}

int64_t readTotalsWithRetries(OnlineFDev& device, TotalsReader read, int32_t attempts,
                              const char* missMessage) {
  // With attempts of 0 or less nothing is read and the result is kTotalsUnreadable.
  for (int32_t attempt = 0; attempt < attempts; ++attempt) {
    const int64_t totals = read(device);
    if (totals != kTotalsUnreadable) return totals;
    if (missMessage != nullptr) logMessage(device, missMessage);
  }
  return kTotalsUnreadable;
}

int64_t awaitStartTotals(OnlineFDev& device, TotalsReader read) {
  return readTotalsWithRetries(device, read, kTotalsAttempts, kNoStartTotalsMessage);
}

int32_t refuseStartWithoutTotals(OnlineFDev& device) {
  const std::string why = device.noted.empty() ? "" : " (" + device.noted.text + ")";
  return refuseWith(device, TAVO_REASON_NO_START_TOTALS,
                    "the printer's totals could not be read before the document" + why +
                        ": nothing of it was sent",
                    -1);
}

bool endTotalsMatch(OnlineFDev& device, TransactionState& state, TotalsReader read,
                    int32_t attempts) {
  if (read != nullptr) state.endTotal = readTotalsWithRetries(device, read, attempts, nullptr);
  const bool receipt = read != nullptr ? read == receiptTotals : state.receiptMode == 1;
  device.decided = outcomeOf(state, state.endTotal, receipt, device.noted.text);
  if (state.endTotal == kTotalsUnreadable) {
    logMessage(device, kNoTotalsMessage);
    return false;
  }
  if (state.endTotal != state.expectedTotal) {
    logMessage(device, kTotalsDifferMessage);
    return false;
  }
  return true;
}

bool totalsGrewBy(OnlineFDev& device, TransactionState& state, TotalsReader read, int64_t amount) {
  state.expectedTotal = wrappingSum(state.startTotal, amount);
  state.closingKnown = 1;
  const bool grew = endTotalsMatch(device, state, read, kTotalsAttempts);
  state.endTotal = 0;
  return grew;
}

std::string amountText(int64_t grosze) {
  const uint64_t magnitude =
      grosze < 0 ? 0 - static_cast<uint64_t>(grosze) : static_cast<uint64_t>(grosze);
  const uint64_t cents = magnitude % 100;
  std::string text = (grosze < 0 ? "-" : "") + std::to_string(magnitude / 100) + ".";
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
}

namespace {

// The printer sums receipt totals in 32 bits: two totals are the same when
// their low 32 bits are.
bool sameTotals(int64_t a, int64_t b, bool receipt) {
  if (!receipt) return a == b;
  return static_cast<uint32_t>(static_cast<uint64_t>(a)) ==
         static_cast<uint32_t>(static_cast<uint64_t>(b));
}

Reason outcome(int32_t number, const std::string& text, const TransactionState& state,
               int64_t found) {
  Reason reason = reasonOf(number, text);
  reason.startTotal = state.startTotal;
  reason.expectedTotal = state.closingKnown == 1 ? state.expectedTotal : kNoTotal;
  reason.foundTotal = found;
  return reason;
}

}  // namespace

Reason outcomeOf(const TransactionState& state, int64_t found, bool receipt,
                 const std::string& whyUnread) {
  const std::string start = amountText(state.startTotal);
  if (found == kTotalsUnreadable) {
    const std::string why = whyUnread.empty() ? "" : " (" + whyUnread + ")";
    return outcome(TAVO_REASON_OUTCOME_UNKNOWN,
                   "unknown: the printer's totals could not be read" + why, state, found);
  }
  const std::string now = amountText(found);
  const bool unchanged = sameTotals(found, state.startTotal, receipt);
  if (state.closingKnown != 1) {
    if (unchanged) {
      return outcome(TAVO_REASON_NOT_BOOKED,
                     "not booked: no closing was sent and the printer's totals are still " + start +
                         ", the start totals",
                     state, found);
    }
    return outcome(TAVO_REASON_DIFFERENT_AMOUNT,
                   "a different amount: the printer's totals moved from " + start + " to " + now +
                       " though no closing of the document was sent",
                   state, found);
  }
  const std::string amount = amountText(wrappingDifference(state.expectedTotal, state.startTotal));
  if (sameTotals(found, state.expectedTotal, receipt)) {
    if (unchanged) {
      return outcome(TAVO_REASON_OUTCOME_UNKNOWN,
                     "unknown: the document's amount is " + amount +
                         ", which the printer's totals cannot show",
                     state, found);
    }
    // Past 2^31 grosze the printer's 32-bit receipt sum wraps: the totals
    // still show the document booked, while the comparison of the call,
    // made in full, fails.
    const std::string wrapped =
        found != state.expectedTotal
            ? " (the printer sums receipt totals in 32 bits, which this document passes)"
            : "";
    return outcome(TAVO_REASON_BOOKED,
                   "booked: the printer's totals grew from " + start + " to " + now +
                       ", by the document's " + amount + wrapped,
                   state, found);
  }
  if (unchanged) {
    return outcome(TAVO_REASON_NOT_BOOKED,
                   "not booked: the printer's totals are still " + start +
                       ", the start totals; the document may still be open",
                   state, found);
  }
  return outcome(TAVO_REASON_DIFFERENT_AMOUNT,
                 "a different amount: the printer's totals grew from " + start + " to " + now +
                     ", by " + amountText(wrappingDifference(found, state.startTotal)) +
                     ", not by the document's " + amount,
                 state, found);
}

// "$e" of a receipt: the rate may come from amount3 when it is positive.
bool receiptEndAmount(const ReceiptEnd& end, int64_t& amount) {
  if (end.discountRate == 0 && end.discountKind == 0) {
    amount = end.total;
    return true;
  }
  if (end.discountKind == 1 || end.discountRate != 0) {
    // For a total of 20000, an amount3 of 500 gives 19000; with amount3 at 0 and a discountRate of
    // 250 it is 19500.
    const int64_t rate = end.amount3 > 0 ? static_cast<int32_t>(end.amount3) : end.discountRate;
    amount = wrappingDifference(end.total, roundedPart(end.total, rate));
    return true;
  }
  // Reached only with a discountRate of 0, so the markup takes its rate from amount3.
  if (end.discountKind == 2) {
    amount = wrappingSum(end.total, roundedPart(end.total, end.amount3));
    return true;
  }
  return false;
}

// The closing of an invoice by a receipt-end record books its total as it is.
bool receiptEndTotal(const ReceiptEnd& end, int64_t& amount) {
  amount = end.total;
  return true;
}

// On false `amount` is left untouched, so the caller must test the result before using it.
bool transactionEndAmount(const TransactionEnd& end, int64_t& amount) {
  return adjustedAmount(end.discountKind, end.total, end.discountValue, amount);
}

bool transactionEndExtAmount(const TransactionEndExt& end, int64_t& amount) {
  return adjustedAmount(end.discountKind, end.total, end.discountValue, amount);
}

bool invoiceEndAmount(const InvoiceEnd& end, int64_t& amount) {
  return adjustedAmount(end.discountKind, end.total, end.discountValue, amount);
}

}  // namespace tavo
