/*
 * Reads a receipt from a JSON file and turns it into a ReceiptPlan, or throws a usage error that
 * names the file and the field. parseReceipt walks the document section by section, and a Checker
 * tests each value's type, length and range and converts it. Money is held in whole grosze and
 * quantities in hundred-millionths, so no floating point is involved. The payments are compared
 * last, because the sum to pay depends on the items and the discount.
 */
#include "receipt_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "outcome.h"
#include "text.h"

namespace tavo_cli {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxHeaderLines = 3;
// The record fields' widths, less the terminator, in the printer's bytes.
constexpr std::size_t kNameBytes = 60;
constexpr std::size_t kUnitBytes = 26;
constexpr std::size_t kHeaderBytes = 199;
constexpr std::size_t kFooterBytes = 32;
constexpr std::size_t kPaymentFormBytes = 23;
// Eight decimals, so 1.5 is held as 150000000. It must agree with the 8 that quantity() passes to
// parseDecimal.
constexpr int64_t kQuantityScale = 100000000;

// Holds the file's name so that each message can start with it. The methods return a converted
// value or throw through fail, so callers need no error paths of their own.
class Checker {
 public:
  explicit Checker(std::string source) : source_(std::move(source)) {}

  // The promise "nothing was sent" holds as long as parsing is finished before the printer gets
  // its first command.
  [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
    throw usageError(source_ + ": " + where + ": " + problem + "; nothing was sent");
  }

  const json& member(const json& object, const std::string& where, const char* key,
                     bool required) const {
    // A null value that stands for a missing optional field. It is static because a reference to
    // it is returned. Callers test is_null(), so "unit": null in the file counts the same as no
    // unit at all.
    static const json absent;
    const auto found = object.find(key);
    if (found == object.end()) {
      if (required) fail(where + "." + key, "missing");
      return absent;
    }
    return *found;
  }

  // Refuses misspelt fields. If "quantty" were skipped, the item would quietly be sold in the
  // default quantity.
  void onlyKeys(const json& object, const std::string& where,
                const std::set<std::string>& keys) const {
    for (const auto& entry : object.items()) {
      if (keys.count(entry.key()) == 0) fail(where + "." + entry.key(), "unknown field");
    }
  }

  std::string text(const json& value, const std::string& where, std::size_t maxBytes,
                   bool allowEmpty) const {
    if (!value.is_string()) fail(where, "must be a text, not " + std::string(value.type_name()));
    const std::string text = value.get<std::string>();
    if (!allowEmpty && text.empty()) fail(where, "must not be empty");
    // Measured by printerLength and not by text.size(), since a Polish letter takes two bytes in
    // UTF-8.
    if (printerLength(text) > maxBytes) {
      fail(where, "\"" + text + "\" is longer than " + std::to_string(maxBytes) + " characters");
    }
    // The unsigned type matters: where char is signed, the bytes of a letter such as "ł" would be
    // negative and be taken for control characters.
    for (unsigned char c : text) {
      if (c < 0x20) fail(where, "must not hold control characters (line breaks, tabs)");
    }
    return text;
  }

  // Returns grosze: "3.50" becomes 350. A JSON number is refused even when it is whole.
  int64_t amount(const json& value, const std::string& where) const {
    if (!value.is_string()) {
      fail(where, "must be a text such as \"3.50\", not " + std::string(value.type_name()) +
                      " (amounts are texts, so that nothing is rounded)");
    }
    const std::string text = value.get<std::string>();
    const auto grosze = parseDecimal(text, 2);
    if (!grosze) fail(where, "\"" + text + "\" is not an amount with at most two decimals");
    return *grosze;
  }

  int64_t quantity(const json& value, const std::string& where) const {
    std::string text;
    // The JSON parser stores whole numbers from 0 up as unsigned, so 2 passes here, while -1 and
    // 1.5 written as numbers end in the last branch. Going through text lets both forms share one
    // conversion: 2 becomes 200000000.
    if (value.is_number_unsigned()) {
      text = std::to_string(value.get<uint64_t>());
    } else if (value.is_string()) {
      text = value.get<std::string>();
    } else {
      fail(where, "must be a whole number or a text such as \"1.5\", not " +
                      std::string(value.type_name()));
    }
    const auto units = parseDecimal(text, 8);
    if (!units) fail(where, "\"" + text + "\" is not a quantity with at most eight decimals");
    if (*units <= 0) fail(where, "must be more than 0");
    return *units;
  }

 private:
  std::string source_;
};

// These limits keep lineValue within 64 bits: price times the fraction stays below 10^18, and
// price times the whole units below 10^17. Raising either one means working this out again.
constexpr int64_t kMaxPrice = 9999999999;                   // 99 999 999.99
constexpr int64_t kMaxQuantity = 9999999 * kQuantityScale;  // 9 999 999 units

// price x quantity in grosze, half up. The whole units multiply exactly, so
// only the fraction's product is rounded; within the limits above nothing
// overflows 64 bits.
int64_t lineValue(int64_t price, int64_t quantity) {
  // For 3.33 x 1.5 the price is 333, whole is 1 and fraction 50000000. The fraction's product is
  // 166.5, which rounds to 167, and 333 + 167 gives 5.00.
  const int64_t whole = quantity / kQuantityScale;
  const int64_t fraction = quantity % kQuantityScale;
  return price * whole + (price * fraction + kQuantityScale / 2) / kQuantityScale;
}

// amount x rate / 10000 rounded half up, as the printer rounds a closing
// discount.
int64_t roundedPart(int64_t amount, int64_t rate) {
  // The rate is in hundredths of a percent. 10 percent of 10.05 is 1005 x 1000 = 1005000; the
  // quotient is 100 and the remainder 5000, exactly half, so the result is 101.
  const int64_t product = amount * rate;
  const int64_t quotient = product / 10000;
  return product - quotient * 10000 >= 5000 ? quotient + 1 : quotient;
}

// Builds one item; where is its path, such as "items[0]", and prefixes the field names in
// messages.
ReceiptItem readItem(const Checker& check, const json& entry, const std::string& where) {
  if (!entry.is_object()) check.fail(where, "must be an object with name, price and rate");
  check.onlyKeys(entry, where, {"name", "price", "quantity", "unit", "rate", "value"});
  ReceiptItem item;
  item.name =
      check.text(check.member(entry, where, "name", true), where + ".name", kNameBytes, false);
  item.price = check.amount(check.member(entry, where, "price", true), where + ".price");
  if (item.price > kMaxPrice) check.fail(where + ".price", "is more than 99999999.99");
  // Without a quantity the item keeps the default of ReceiptItem.
  const json& quantity = check.member(entry, where, "quantity", false);
  if (!quantity.is_null()) item.quantity = check.quantity(quantity, where + ".quantity");
  if (item.quantity > kMaxQuantity) check.fail(where + ".quantity", "is more than 9999999");
  const json& unit = check.member(entry, where, "unit", false);
  if (!unit.is_null()) item.unit = check.text(unit, where + ".unit", kUnitBytes, true);
  item.rate = check.text(check.member(entry, where, "rate", true), where + ".rate", 1, false);
  // The text is not empty, as check.text made sure, so the first character exists. Small letters
  // are refused.
  if (item.rate[0] < 'A' || item.rate[0] > 'G') {
    check.fail(where + ".rate", "\"" + item.rate + "\" is not a VAT rate letter A to G");
  }
  // A value given in the file is taken as it stands and is not compared with price x quantity.
  const json& value = check.member(entry, where, "value", false);
  item.value = value.is_null() ? lineValue(item.price, item.quantity)
                               : check.amount(value, where + ".value");
  return item;
}

void readDiscount(const Checker& check, const json& discount, ReceiptPlan& plan) {
  if (!discount.is_object())
    check.fail("discount", "must be an object such as {\"percent\": \"10\"}");
  check.onlyKeys(discount, "discount", {"percent", "kind"});
  const json& percent = check.member(discount, "discount", "percent", true);
  // amount() reads two decimals, which turns percent into hundredths of a percent: "10" gives 1000
  // and "12.5" gives 1250, the unit roundedPart divides by.
  const int64_t rate = check.amount(percent, "discount.percent");
  // Leaves 1 to 9999, which fits the 32-bit field. 0 must stay out because booked() takes a rate
  // of 0 to mean no discount.
  if (rate <= 0 || rate >= 10000)
    check.fail("discount.percent", "must be more than 0 and below 100");
  plan.discountRate = static_cast<int32_t>(rate);
  const json& kind = check.member(discount, "discount", "kind", false);
  if (!kind.is_null()) {
    const std::string text = check.text(kind, "discount.kind", 10, false);
    if (text != "discount" && text != "markup") {
      check.fail("discount.kind", "\"" + text + "\" is neither \"discount\" nor \"markup\"");
    }
    plan.markup = text == "markup";
  }
}

// Lowers A to Z and leaves other bytes alone, so "Cash" and "GOTOWKA" count as cash. The name with
// "ó" matches when that letter is written small.
bool isCash(const std::string& form) {
  std::string lower;
  for (char c : form) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "cash" || lower == "gotówka" || lower == "gotowka";
}

void readPayments(const Checker& check, const json& payments, ReceiptPlan& plan) {
  if (!payments.is_array()) check.fail("payments", "must be a list");
  for (std::size_t i = 0; i < payments.size(); ++i) {
    const std::string where = "payments[" + std::to_string(i) + "]";
    const json& entry = payments[i];
    if (!entry.is_object()) check.fail(where, "must be an object with form and amount");
    check.onlyKeys(entry, where, {"form", "amount"});
    Payment payment;
    payment.form = check.text(check.member(entry, where, "form", true), where + ".form",
                              kPaymentFormBytes, false);
    payment.amount = check.amount(check.member(entry, where, "amount", true), where + ".amount");
    // Every payment must add something, so no entry can lower the sum that parseReceipt compares
    // with the total.
    if (payment.amount <= 0) check.fail(where + ".amount", "must be more than 0");
    payment.cash = isCash(payment.form);
    plan.payments.push_back(payment);
  }
}

}  // namespace

int64_t ReceiptPlan::itemsTotal() const {
  int64_t total = 0;
  for (const ReceiptItem& item : items) total += item.value;
  return total;
}

// The amount the receipt comes to after its discount or markup. The rate applies to the sum of the
// items, not to each line, so rounding happens once: 20.05 less 10 percent is 2005 - 201 = 1804.
int64_t ReceiptPlan::booked() const {
  const int64_t total = itemsTotal();
  if (discountRate == 0) return total;
  const int64_t part = roundedPart(total, discountRate);
  return markup ? total + part : total - part;
}

// Sums what the customer hands over in cash, which may be more than the receipt's total.
int64_t ReceiptPlan::cashPaid() const {
  int64_t cash = 0;
  for (const Payment& payment : payments) {
    if (payment.cash) cash += payment.amount;
  }
  return cash;
}

// Checks the whole document before returning, so a caller gets a complete plan or an exception.
// Each optional section that is missing leaves its part of the plan at the default.
ReceiptPlan parseReceipt(const std::string& text, const std::string& source) {
  const Checker check(source);
  json document;
  try {
    // The parser's own exception is turned into a usage error, so broken JSON ends with exit code
    // 2 and not as a general failure.
    document = json::parse(text);
  } catch (const json::parse_error& error) {
    throw usageError(source + ": not JSON (" + error.what() + "); nothing was sent");
  }
  if (!document.is_object()) check.fail("the file", "must hold one JSON object");
  check.onlyKeys(document, "receipt", {"header", "items", "discount", "payments", "footer"});

  ReceiptPlan plan;
  const json& header = check.member(document, "receipt", "header", false);
  if (!header.is_null()) {
    if (!header.is_array()) check.fail("header", "must be a list of texts");
    if (header.size() > kMaxHeaderLines) check.fail("header", "has more than three lines");
    for (std::size_t i = 0; i < header.size(); ++i) {
      plan.header.push_back(
          check.text(header[i], "header[" + std::to_string(i) + "]", kHeaderBytes, true));
    }
  }
  const json& items = check.member(document, "receipt", "items", true);
  if (!items.is_array()) check.fail("items", "must be a list");
  if (items.empty()) check.fail("items", "a receipt needs at least one item");
  for (std::size_t i = 0; i < items.size(); ++i) {
    plan.items.push_back(readItem(check, items[i], "items[" + std::to_string(i) + "]"));
  }
  const json& discount = check.member(document, "receipt", "discount", false);
  if (!discount.is_null()) readDiscount(check, discount, plan);
  const json& payments = check.member(document, "receipt", "payments", false);
  if (!payments.is_null()) readPayments(check, payments, plan);
  const json& footer = check.member(document, "receipt", "footer", false);
  if (!footer.is_null()) plan.footer = check.text(footer, "footer", kFooterBytes, true);

  // A receipt without payments skips this check. Otherwise the sum must reach the booked amount:
  // for 13.04, payments of 10.00 and 3.00 are refused, while 20.00 passes.
  if (!plan.payments.empty()) {
    int64_t paid = 0;
    for (const Payment& payment : plan.payments) paid += payment.amount;
    if (paid < plan.booked()) {
      check.fail("payments", "they add up to " + formatAmount(paid) + ", less than the " +
                                 formatAmount(plan.booked()) + " to pay");
    }
  }
  return plan;
}

ReceiptPlan readReceiptFile(const std::string& path) {
  // Binary mode hands the parser the file's bytes unchanged on Windows too. An empty file opens
  // well and is then refused as not being JSON.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw usageError(path + ": cannot be read; nothing was sent");
  std::ostringstream content;
  content << in.rdbuf();
  return parseReceipt(content.str(), path);
}

}  // namespace tavo_cli
