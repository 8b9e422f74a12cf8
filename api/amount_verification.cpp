#include "api/amount_verification.h"

#include <cstring>

#include "api/transaction_state.h"
#include "commands/device/device_commands.h"
#include "commands/device/identification.h"
#include "protocol/status.h"
#include "tavo.h"

namespace tavo {

namespace {

constexpr int64_t kTotalsUnreadable = -1;
constexpr int32_t kSelectReceiptTotals = 0;
constexpr int32_t kSelectInvoiceTotals = 1;
constexpr size_t kSummedAmounts = 7;

enum class AdjustmentKind : int32_t {
  none = 0,
  discountPercent = 1,
  markupPercent = 2,
  discountAmount = 3,
  markupAmount = 4,
};

bool isOpeningCode(int32_t code) {
  return code == 200 || code == 219 || code == 300 || code == 308;
}
bool opensReceipt(int32_t code) { return code == 200 || code == 219; }

bool readTotalsAnswer(OnlineFDev& device, int32_t selector, int32_t (*request)(OnlineFDev&),
                      TotalsAnswer& answer) {
  std::memset(&answer, 0, sizeof answer);
  sendTotalsSelector(device, selector);
  request(device);
  return readTotals(device, answer) == 1;
}

// Base amount and adjustment by the closing kinds; false for an unknown
// kind, which leaves the expected total as it was.
bool adjustedAmount(int32_t kind, int64_t base, int64_t second, int64_t& amount) {
  switch (static_cast<AdjustmentKind>(kind)) {
    case AdjustmentKind::none:
      amount = base;
      return true;
    case AdjustmentKind::discountPercent:
      amount = base - roundedPart(base, second);
      return true;
    case AdjustmentKind::markupPercent:
      amount = base + roundedPart(base, second);
      return true;
    case AdjustmentKind::discountAmount:
      amount = base - second;
      return true;
    case AdjustmentKind::markupAmount:
      amount = base + second;
      return true;
  }
  return false;
}

// "$e" of a receipt: the rate may come from amount3 when it is positive.
bool receiptEndAmount(const ReceiptEnd& end, int64_t& amount) {
  if (end.discountRate == 0 && end.discountKind == 0) {
    amount = end.total;
    return true;
  }
  if (end.discountKind == 1 || end.discountRate != 0) {
    const int64_t rate = end.amount3 > 0 ? static_cast<int32_t>(end.amount3) : end.discountRate;
    amount = end.total - roundedPart(end.total, rate);
    return true;
  }
  if (end.discountKind == 2) {
    amount = end.total + roundedPart(end.total, end.amount3);
    return true;
  }
  return false;
}

bool closingAmount(int32_t code, const void* record, int64_t& amount) {
  switch (code) {
    case 202: {
      return receiptEndAmount(*static_cast<const ReceiptEnd*>(record), amount);
    }
    case 211:
    case 307: {
      const auto& end = *static_cast<const TransactionEnd*>(record);
      return adjustedAmount(end.discountKind, end.total, end.discountValue, amount);
    }
    case 213: {
      const auto& end = *static_cast<const TransactionEndExt*>(record);
      return adjustedAmount(end.discountKind, end.total, end.discountValue, amount);
    }
    case 302: {
      const auto& end = *static_cast<const InvoiceEnd*>(record);
      return adjustedAmount(end.discountKind, end.total, end.discountValue, amount);
    }
    case 306: {
      amount = static_cast<const ReceiptEnd*>(record)->total;
      return true;
    }
    default:
      return false;
  }
}

// The totals of the document being verified, by its mode.
int64_t documentTotals(OnlineFDev& device) {
  const TransactionState& state = theTransactionState;
  if (state.receiptMode == 1) return receiptTotals(device);
  if (state.invoiceMode == 1) return invoiceTotals(device);
  return kTotalsUnreadable;
}

bool dleShowsReady(const DleStatus& dle) {
  return dle.IsOnline == 1 && dle.isPaperOut == 0 && dle.isPrinterErr == 0 && dle.statusValid == 1;
}

}  // namespace

int64_t roundedPart(int64_t amount, int64_t rate) {
  const int64_t product =
      static_cast<int64_t>(static_cast<uint64_t>(amount) * static_cast<uint64_t>(rate));
  const int64_t quotient = product / 10000;
  const int64_t remainder = product - quotient * 10000;
  return remainder >= 5000 ? quotient + 1 : quotient;
}

int64_t receiptTotals(OnlineFDev& device) {
  TotalsAnswer answer;
  if (!readTotalsAnswer(device, kSelectReceiptTotals, sendReceiptTotalsRequest, answer)) {
    return kTotalsUnreadable;
  }
  // The printer keeps receipt totals in 32 bits; the sum wraps the same way.
  uint32_t sum = 0;
  for (size_t i = 0; i < kSummedAmounts; ++i) sum += static_cast<uint32_t>(answer.amounts2[i]);
  return static_cast<int32_t>(sum);
}

int64_t invoiceTotals(OnlineFDev& device) {
  TotalsAnswer answer;
  if (!readTotalsAnswer(device, kSelectInvoiceTotals, sendInvoiceTotalsRequest, answer)) {
    return kTotalsUnreadable;
  }
  int64_t sum = 0;
  for (size_t i = 0; i < kSummedAmounts; ++i) sum += answer.amounts2[i];
  return sum;
}

bool startVerification(OnlineFDev* device, int32_t code, int32_t flags) {
  TransactionState& state = theTransactionState;
  if ((flags & TAVO_AMOUNT_CHECK) == 0) {
    if (isOpeningCode(code)) state.verifyAmounts = 0;
    return true;
  }
  clearTransactionState();
  state.verifyAmounts = 1;
  if (!isOpeningCode(code)) return true;
  if (device == nullptr) return false;
  state.startTotal = opensReceipt(code) ? receiptTotals(*device) : invoiceTotals(*device);
  return state.startTotal != kTotalsUnreadable;
}

void setExpectedTotal(int32_t code, const void* record) {
  int64_t amount = 0;
  if (closingAmount(code, record, amount)) {
    theTransactionState.expectedTotal = theTransactionState.startTotal + amount;
  }
}

bool verifyClosingTotals(OnlineFDev& device, int32_t code) {
  TransactionState& state = theTransactionState;
  const bool invoiceClosing = code == 302 || code == 306 || code == 307;
  if (invoiceClosing) {
    state.endTotal = invoiceTotals(device);
  } else if (state.receiptMode == 1 || state.invoiceMode == 1) {
    state.endTotal = documentTotals(device);
  }
  if (state.endTotal == kTotalsUnreadable) {
    logMessage(device, "Brak danych por\xF3wnania kwoty");
    return false;
  }
  if (state.endTotal != state.expectedTotal) {
    logMessage(device,
               "B\xB3\xB9"
               "d por\xF3wnania kwoty");
    return false;
  }
  return true;
}

int32_t verifyAmountsNow(OnlineFDev& device, int32_t flags) {
  LastError& lastError = theTransactionState.lastError;
  if (!dleShowsReady(lastError.dle)) {
    sendDle(device);
    readDle(device, lastError.dle);
  }
  if (lastError.dle.IsOnline != 1) return -1;
  postCommandCheck(device, lastError);
  if (lastError.enq.bit0 == 0) return -1;
  if (flags & TAVO_AMOUNT_CHECK) return -1;
  const int64_t totals = documentTotals(device);
  if (totals == kTotalsUnreadable || totals != theTransactionState.expectedTotal) return -1;
  return 0;
}

}  // namespace tavo
