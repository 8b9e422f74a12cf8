#include "core/sales_frames.h"

#include <iterator>
#include <limits>
#include <utility>

#include "core/charset.h"
#include "core/printer_errors.h"
#include "core/printer_state.h"

namespace tavo_sim {

namespace {

// The library's sums wrap in 64 bits for absurd amounts; so do these.
std::int64_t wrapped(std::uint64_t value) { return static_cast<std::int64_t>(value); }
std::int64_t plus(std::int64_t a, std::int64_t b) {
  return wrapped(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t minus(std::int64_t a, std::int64_t b) {
  return wrapped(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace

std::int64_t roundedPart(std::int64_t amount, std::int64_t rate) {
  const std::int64_t product =
      wrapped(static_cast<std::uint64_t>(amount) * static_cast<std::uint64_t>(rate));
  const std::int64_t quotient = product / 10000;
  const std::int64_t remainder = product - quotient * 10000;
  return remainder >= 5000 ? quotient + 1 : quotient;
}

std::int64_t applyAdjustment(std::int64_t total, std::int64_t kind, std::int64_t value) {
  switch (kind) {
    case 1:
      return minus(total, roundedPart(total, value));
    case 2:
      return plus(total, roundedPart(total, value));
    case 3:
      return minus(total, value);
    case 4:
      return plus(total, value);
    default:
      return total;
  }
}

namespace {

bool isDecimalNumber(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (!parseInteger(whole) || whole.front() == '-') return false;
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(point + 1);
  return !fraction.empty() && parseInteger(fraction) && fraction.front() != '-';
}

std::string_view quantityNumber(std::string_view quantity) {
  return quantity.substr(0, quantity.find(' '));
}

// "2", "1.50000000", "0.5", optionally followed by a blank and a unit.
bool isQuantity(std::string_view quantity) { return isDecimalNumber(quantityNumber(quantity)); }

// 64 x 64 bits in 128, as two halves: the product of a price and a
// quantity may pass 64 bits on its way to a value that fits.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

Wide multiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t middle1 = aHigh * bLow + (lowLow >> 32);
  const std::uint64_t middle2 = aLow * bHigh + (middle1 & 0xFFFFFFFFu);
  return Wide{aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32),
              (middle2 << 32) | (lowLow & 0xFFFFFFFFu)};
}

// The quotient and remainder of a 128-bit number by `divisor`; none when
// the quotient does not fit 64 bits.
std::optional<std::pair<std::uint64_t, std::uint64_t>> divideWide(Wide number,
                                                                  std::uint64_t divisor) {
  if (number.high >= divisor) return std::nullopt;
  std::uint64_t remainder = number.high;
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((number.low >> bit) & 1u);
    quotient <<= 1;
    if (carry || remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1u;
    }
  }
  return std::make_pair(quotient, remainder);
}

// price × quantity in grosze, rounded half away from zero as a till rounds
// a line value; none when the value does not fit 64 bits (a quantity's
// trailing zeros do not count, so "1.50000000" costs no more than "1.5").
std::optional<std::int64_t> lineValueOf(std::int64_t price, std::string_view quantity) {
  std::string_view number = quantityNumber(quantity);
  const std::size_t point = number.find('.');
  if (point != std::string_view::npos) {
    while (number.back() == '0') number.remove_suffix(1);
    if (number.back() == '.') number.remove_suffix(1);
  }
  std::uint64_t scaled = 0;  // the quantity times 10^decimals
  std::uint64_t unit = 1;    // 10^decimals
  bool afterPoint = false;
  for (char c : number) {
    if (c == '.') {
      afterPoint = true;
      continue;
    }
    if (__builtin_mul_overflow(scaled, 10u, &scaled) ||
        __builtin_add_overflow(scaled, static_cast<std::uint64_t>(c - '0'), &scaled)) {
      return std::nullopt;
    }
    if (afterPoint && __builtin_mul_overflow(unit, 10u, &unit)) return std::nullopt;
  }
  const std::uint64_t magnitude =
      price < 0 ? 0 - static_cast<std::uint64_t>(price) : static_cast<std::uint64_t>(price);
  const auto divided = divideWide(multiplyWide(magnitude, scaled), unit);
  if (!divided) return std::nullopt;
  const std::uint64_t rounded = divided->first + (divided->second >= unit - unit / 2 ? 1 : 0);
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (rounded < divided->first || rounded > limit + (price < 0 ? 1 : 0)) return std::nullopt;
  return price < 0 ? static_cast<std::int64_t>(0 - rounded) : static_cast<std::int64_t>(rounded);
}

// The piece "A/3.50/7/" (possibly followed by a discount "amount/text")
// split at its first three '/'; none when it does not have that shape.
struct RatePiece {
  std::string rate;
  std::string price;
  std::string value;
  std::string rest;
};

std::optional<RatePiece> splitRatePiece(std::string_view piece) {
  const std::size_t first = piece.find('/');
  if (first == std::string_view::npos || first > 1) return std::nullopt;
  const std::size_t second = piece.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::size_t third = piece.find('/', second + 1);
  if (third == std::string_view::npos) return std::nullopt;
  return RatePiece{std::string(piece.substr(0, first)),
                   std::string(piece.substr(first + 1, second - first - 1)),
                   std::string(piece.substr(second + 1, third - second - 1)),
                   std::string(piece.substr(third + 1))};
}

// Index of the rate piece: after the name and the quantity, and after the
// description when the "^l" form carries one.
std::optional<std::size_t> findRatePiece(const std::vector<std::string>& pieces) {
  for (std::size_t i = 2; i < pieces.size() && i <= 3; ++i) {
    if (splitRatePiece(pieces[i])) return i;
  }
  return std::nullopt;
}

bool acceptsRate(const Frame& frame, const std::string& rate) {
  if (rate.size() != 1) return false;
  // The numbered "$l" (one parameter) names the item by number and sends
  // the rate letter P: the rate stored with the item.
  if (rate == "P") return frame.params.size() == 1;
  return rateIndex(rate[0]) >= 0;
}

// A discount after the value: its amount, '/' and its text.
bool isDiscount(const std::string& rest) {
  const std::size_t slash = rest.find('/');
  return slash != std::string::npos && parseAmount(std::string_view(rest).substr(0, slash));
}

std::optional<int> readDiscount(const std::string& rest, ItemLine& line) {
  if (rest.empty()) return std::nullopt;
  if (!isDiscount(rest)) return errors::kItemValue;
  const std::size_t slash = rest.find('/');
  line.discountAmount = *parseAmount(std::string_view(rest).substr(0, slash));
  line.discountText = rest.substr(slash + 1);
  return std::nullopt;
}

}  // namespace

std::variant<ItemLine, int> parseItemLine(const Frame& frame) {
  const std::vector<std::string> pieces = splitOn(frame.data, kCr);
  ItemLine line;
  line.name = pieces.front();
  if (line.name.empty()) return errors::kItemName;
  const auto rateAt = findRatePiece(pieces);
  if (!rateAt) return pieces.size() < 3 ? errors::kItemQuantity : errors::kItemPrice;
  if (*rateAt == 3) line.description = pieces[1];
  line.quantity = pieces[*rateAt - 1];
  if (!isQuantity(line.quantity)) return errors::kItemQuantity;

  const RatePiece ratePiece = *splitRatePiece(pieces[*rateAt]);
  if (!acceptsRate(frame, ratePiece.rate)) return errors::kItemRate;
  line.rateSymbol = ratePiece.rate[0];
  const auto price = parseAmount(ratePiece.price);
  if (!price) return errors::kItemPrice;
  const auto value = parseAmount(ratePiece.value);
  if (!value) return errors::kItemValue;
  // A printer computes the line value itself and refuses a line that
  // says otherwise, such as one with its price and value swapped.
  if (lineValueOf(*price, line.quantity) != value) return errors::kItemValue;
  line.price = *price;
  line.value = *value;
  // In the "$l" form the extra text follows the value at once when the line
  // has no discount, and the line after the discount when it has one.
  const bool itemForm = frame.mnemonic == "$l";
  if (itemForm && !isDiscount(ratePiece.rest)) {
    line.extraText = ratePiece.rest;
    return line;
  }
  if (const auto refused = readDiscount(ratePiece.rest, line)) return *refused;
  if (itemForm && *rateAt + 1 < pieces.size()) line.extraText = pieces[*rateAt + 1];
  return line;
}

std::vector<std::string> textLines(const Bytes& data) {
  std::vector<std::string> lines = splitOn(data, kCr);
  lines.pop_back();
  return lines;
}

std::optional<LinesAndAmounts> splitLinesAndAmounts(const Bytes& data) {
  LinesAndAmounts result;
  const std::size_t lastCr = data.rfind(kCr);
  std::string_view amountsText = data;
  if (lastCr != Bytes::npos) {
    result.lines = splitOn(std::string_view(data).substr(0, lastCr), kCr);
    amountsText = std::string_view(data).substr(lastCr + 1);
  }
  std::vector<std::string> amounts = splitOn(amountsText, '/');
  amounts.pop_back();  // what follows the last '/', empty in a well-formed frame
  for (const std::string& text : amounts) {
    const auto amount = parseAmount(text);
    if (!amount) return std::nullopt;
    result.amounts.push_back(*amount);
  }
  return result;
}

bool isCancellation(const Frame& frame) {
  return frame.mnemonic == "$e" && frame.params.size() == 1;
}

namespace {

Adjustment adjustmentOfKind(std::int64_t kind) {
  switch (kind) {
    case 1:
      return Adjustment::DiscountPercent;
    case 2:
      return Adjustment::MarkupPercent;
    case 3:
      return Adjustment::DiscountAmount;
    case 4:
      return Adjustment::MarkupAmount;
    default:
      return Adjustment::None;
  }
}

// A closing that books its total after a discount or markup of the given
// kind (0 to 4) and value.
Closing closingOfKind(LinesAndAmounts parts, std::int64_t total, std::int64_t kind,
                      std::int64_t value) {
  Closing closing;
  closing.lines = std::move(parts.lines);
  closing.total = total;
  closing.adjustment = adjustmentOfKind(kind);
  closing.adjustmentValue = value;
  closing.booked = applyAdjustment(total, kind, value);
  return closing;
}

// The receipt "$e": rate;lines;0;kind;0 after the first parameter and the
// amounts amount1/total/amount3. A rate, or kind 1, means a discount whose
// rate is amount3 when that is positive; kind 2 a markup by amount3. The
// library's expected totals follow the same rule.
Closing receiptClosing(LinesAndAmounts parts, std::int64_t rate, std::int64_t kind) {
  const std::int64_t total = parts.amounts[1];
  const std::int64_t amount3 = parts.amounts.size() > 2 ? parts.amounts[2] : 0;
  if (rate == 0 && kind == 0) return closingOfKind(std::move(parts), total, 0, 0);
  if (kind == 1 || rate != 0) {
    const std::int64_t used = amount3 > 0 ? static_cast<std::int32_t>(amount3 & 0xFFFFFFFF) : rate;
    return closingOfKind(std::move(parts), total, 1, used);
  }
  if (kind == 2) return closingOfKind(std::move(parts), total, 2, amount3);
  return closingOfKind(std::move(parts), total, 0, 0);
}

// The first amount of the receipt "$e" is the cash the customer handed over.
Closing withCashPaid(Closing closing, std::int64_t paid) {
  if (paid > 0) closing.paid = paid;
  return closing;
}

std::variant<Closing, int> parseEndFrame(const Frame& frame, LinesAndAmounts parts) {
  const bool receiptForm = frame.params.size() == 6;
  if (!receiptForm && frame.params.size() != 9) return errors::kParameterCount;
  if (parts.amounts.size() < 2) return errors::kTotalOrDiscount;
  const auto kind = frame.intParam(4);
  if (!kind) return errors::kParameter;
  if (receiptForm) {
    const auto rate = parseAmount(frame.param(1));
    if (!rate) return errors::kParameter;
    const std::int64_t paid = parts.amounts[0];
    return withCashPaid(receiptClosing(std::move(parts), *rate, *kind), paid);
  }
  const std::int64_t total = parts.amounts[1];
  const std::int64_t value = parts.amounts.size() > 2 ? parts.amounts[2] : 0;
  return closingOfKind(std::move(parts), total, *kind, value);
}

// "$x" amounts after the total and the discount value: four further amounts,
// the deposits taken and returned (the sums of the "6$d" and "10$d"
// entries), and a last one.
std::vector<LabelledAmount> transactionEndAmounts(const std::vector<std::int64_t>& amounts) {
  static const char* const kLabels[] = {"KWOTA 3",        "KWOTA 4",         "KWOTA 5", "KWOTA 6",
                                        "KAUCJE POBRANE", "KAUCJE ZWRÓCONE", "KWOTA 9"};
  std::vector<LabelledAmount> further;
  for (std::size_t i = 2; i < amounts.size() && i - 2 < std::size(kLabels); ++i) {
    if (amounts[i] != 0) further.push_back({kLabels[i - 2], amounts[i]});
  }
  return further;
}

// The full "$y" form: its parameters 1, 6, 7 and 9 count the closing lines
// and the lists A (deposits taken), B (deposits returned) and C (payments,
// a text and an amount each). The text lines are kept to the three texts
// and the closing lines; the payments and deposit sums are labelled. The
// compact form (list mode 3) keeps only the three texts.
struct ExtendedLists {
  std::size_t closingLines = 0;
  std::size_t countA = 0;
  std::size_t countB = 0;
  std::size_t countC = 0;
};

std::size_t countParam(const Frame& frame, std::size_t index, std::size_t limit) {
  const auto value = frame.intParam(index);
  if (!value || *value <= 0) return 0;
  return *value < static_cast<std::int64_t>(limit) ? static_cast<std::size_t>(*value) : limit;
}

std::int64_t sumRange(const std::vector<std::int64_t>& amounts, std::size_t from,
                      std::size_t count) {
  std::int64_t sum = 0;
  for (std::size_t i = from; i < from + count && i < amounts.size(); ++i) sum += amounts[i];
  return sum;
}

ExtendedLists extendedLists(const Frame& frame, bool compact) {
  ExtendedLists lists;
  lists.closingLines = compact ? 0 : countParam(frame, 0, 3);
  lists.countA = countParam(frame, 5, 32);
  lists.countB = countParam(frame, 6, 32);
  lists.countC = compact ? 0 : countParam(frame, 8, 16);
  return lists;
}

// Cuts the closing's lines to the three texts and the closing lines and
// returns the list C texts that followed them (none when they are short).
std::vector<std::string> takePaymentTexts(Closing& closing, const ExtendedLists& lists) {
  const std::size_t kept = 3 + lists.closingLines;
  std::vector<std::string> payments;
  if (closing.lines.size() >= kept + lists.countC) {
    const auto first = closing.lines.begin() + static_cast<std::ptrdiff_t>(kept);
    payments.assign(first, first + static_cast<std::ptrdiff_t>(lists.countC));
  }
  if (closing.lines.size() > kept) closing.lines.resize(kept);
  return payments;
}

// Amounts: total, second, discount value, fourth, list C, fifth, list A,
// list B.
void labelExtendedAmounts(Closing& closing, const ExtendedLists& lists,
                          const std::vector<std::string>& payments,
                          const std::vector<std::int64_t>& amounts) {
  const std::size_t listA = 4 + lists.countC + 1;
  if (payments.size() != lists.countC || amounts.size() < listA + lists.countA + lists.countB) {
    return;
  }
  for (std::size_t i = 0; i < lists.countC; ++i) {
    closing.further.push_back({"PŁATNOŚĆ " + printerTextToUtf8(payments[i]), amounts[4 + i]});
  }
  const std::int64_t taken = sumRange(amounts, listA, lists.countA);
  const std::int64_t returned = sumRange(amounts, listA + lists.countA, lists.countB);
  if (taken != 0) closing.further.push_back({"KAUCJE POBRANE", taken});
  if (returned != 0) closing.further.push_back({"KAUCJE ZWRÓCONE", returned});
}

void describeExtendedEnd(const Frame& frame, Closing& closing,
                         const std::vector<std::int64_t>& amounts) {
  const bool compact = frame.param(1) == "3";
  const ExtendedLists lists = extendedLists(frame, compact);
  const std::vector<std::string> payments = takePaymentTexts(closing, lists);
  if (!compact) labelExtendedAmounts(closing, lists, payments, amounts);
}

// "$x": 5;0;1;kind;... and the amounts total/value/...; "$y": the kind is
// its fifth parameter and the value its third amount.
std::variant<Closing, int> parseTransactionEnd(const Frame& frame, LinesAndAmounts parts) {
  const bool extended = frame.mnemonic == "$y";
  const std::size_t kindAt = extended ? 4 : 3;
  const std::size_t valueAt = extended ? 2 : 1;
  if (frame.params.size() <= kindAt) return errors::kParameterCount;
  const auto kind = frame.intParam(kindAt);
  if (!kind) return errors::kParameter;
  if (parts.amounts.size() <= valueAt) return errors::kTotalOrDiscount;
  const std::int64_t total = parts.amounts[0];
  const std::int64_t value = parts.amounts[valueAt];
  const std::vector<std::int64_t> amounts = parts.amounts;
  Closing closing = closingOfKind(std::move(parts), total, *kind, value);
  if (extended) {
    describeExtendedEnd(frame, closing, amounts);
  } else {
    closing.further = transactionEndAmounts(amounts);
  }
  return closing;
}

}  // namespace

std::variant<Closing, int> parseClosing(const Frame& frame) {
  auto parts = splitLinesAndAmounts(frame.data);
  if (!parts) return errors::kTotalOrDiscount;
  if (frame.mnemonic == "$e") return parseEndFrame(frame, std::move(*parts));
  return parseTransactionEnd(frame, std::move(*parts));
}

}  // namespace tavo_sim
