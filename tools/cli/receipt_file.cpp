#include "receipt_file.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "shared/closing_amount.h"
#include "shared/outcome.h"
#include "shared/plain_file.h"
#include "shared/text.h"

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
  if (!discount.is_object()) {
    check.fail("discount",
               "must be an object such as {\"percent\": \"10\"} or {\"amount\": \"1.50\"}");
  }
  check.onlyKeys(discount, "discount", {"percent", "amount", "kind"});
  const json& percent = check.member(discount, "discount", "percent", false);
  const json& amount = check.member(discount, "discount", "amount", false);
  if (percent.is_null() == amount.is_null()) {
    check.fail("discount", "give either percent or amount");
  }
  Adjustment& adjustment = plan.adjustment;
  if (!percent.is_null()) {
    adjustment.kind = Adjustment::Kind::percent;
    adjustment.value = check.amount(percent, "discount.percent");
    if (adjustment.value <= 0 || adjustment.value >= 10000) {
      check.fail("discount.percent", "must be more than 0 and below 100");
    }
  } else {
    adjustment.kind = Adjustment::Kind::amount;
    adjustment.value = check.amount(amount, "discount.amount");
    if (adjustment.value <= 0) check.fail("discount.amount", "must be more than 0");
  }
  const json& kind = check.member(discount, "discount", "kind", false);
  if (!kind.is_null()) {
    const std::string text = check.text(kind, "discount.kind", 10, false);
    if (text != "discount" && text != "markup") {
      check.fail("discount.kind", "\"" + text + "\" is neither \"discount\" nor \"markup\"");
    }
    adjustment.markup = text == "markup";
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

// JSON takes the last of two equal keys in one object without a word; a
// receipt file that gives a price twice is refused instead, so that what is
// booked is never a matter of which line came last.
class DuplicateKeys {
 public:
  bool operator()(int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        levels_.push_back({false, 0, std::string(), {}});
        break;
      case json::parse_event_t::array_start:
        levels_.push_back({true, 0, std::string(), {}});
        break;
      case json::parse_event_t::key:
        noteKey(parsed.get<std::string>());
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!levels_.empty()) levels_.pop_back();
        elementDone();
        break;
      case json::parse_event_t::value:
        elementDone();
        break;
    }
    return true;
  }

  const std::string& first() const { return first_; }

 private:
  struct Level {
    bool array;
    std::size_t index;
    std::string key;
    std::set<std::string> keys;
  };

  void noteKey(const std::string& key) {
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.keys.insert(key).second && first_.empty()) first_ = pathTo(key);
    level.key = key;
  }

  void elementDone() {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
  }

  // "items[0].price": where the key stands.
  std::string pathTo(const std::string& key) const {
    std::string path;
    for (std::size_t i = 0; i + 1 < levels_.size(); ++i) {
      const Level& level = levels_[i];
      if (level.array) {
        path += "[" + std::to_string(level.index) + "]";
      } else {
        path += (path.empty() ? "" : ".") + level.key;
      }
    }
    return path.empty() ? key : path + "." + key;
  }

  std::vector<Level> levels_;
  std::string first_;
};

json parseWithoutDuplicates(const Checker& check, const std::string& text) {
  DuplicateKeys duplicates;
  json document;
  try {
    document = json::parse(text, std::ref(duplicates));
  } catch (const json::parse_error& error) {
    check.fail("the file", std::string("not JSON (") + error.what() + ")");
  }
  if (!duplicates.first().empty()) {
    check.fail(duplicates.first(), "given twice; each field may be given once");
  }
  return document;
}

}  // namespace

int64_t ReceiptPlan::itemsTotal() const {
  int64_t total = 0;
  for (const ReceiptItem& item : items) total += item.value;
  return total;
}

int64_t ReceiptPlan::booked() const {
  ReceiptClosing closing = closingOf(*this);
  int64_t amount = itemsTotal();
  tavo_tools::amountClosingBooks(closing.code, closing.record(), amount);
  return amount;
}

// Sums what the customer hands over in cash, which may be more than the receipt's total.
int64_t ReceiptPlan::cashPaid() const {
  int64_t cash = 0;
  for (const Payment& payment : payments) {
    if (payment.cash) cash += payment.amount;
  }
  return cash;
}

ReceiptPlan parseReceipt(const std::string& text, const std::string& source) {
  const Checker check(source);
  const json document = parseWithoutDuplicates(check, text);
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

  if (plan.booked() <= 0) check.fail("discount", "leaves nothing to pay");
  plan.document = document;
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

// A receipt file of a megabyte holds thousands of items: more is no receipt.
constexpr std::uint64_t kReceiptFileLimit = kMiB;

ReceiptPlan readReceiptFile(const std::string& path) {
  try {
    return parseReceipt(readPlainFile(path, kReceiptFileLimit), path);
  } catch (const CliError& error) {
    const std::string message = error.what();
    if (message.find("nothing was sent") != std::string::npos) throw;
    throw usageError(message + "; nothing was sent");
  }
}

ReceiptLine itemRecord(const ReceiptItem& item) {
  ReceiptLine line{};
  line.param1 = 1;
  line.lineForm = 2;  // "^l" without a description line
  putText(line.name, item.name);
  putText(line.rateSymbol, item.rate);
  putText(line.unit, item.unit);
  line.quantity = item.quantity;
  line.price = item.price;
  line.value = item.value;
  return line;
}

ReceiptClosing closingOf(const ReceiptPlan& plan) {
  ReceiptClosing closing;
  const Adjustment& adjustment = plan.adjustment;
  if (adjustment.kind == Adjustment::Kind::amount) {
    closing.code = TAVO_CODE_TRANSACTION_END;
    TransactionEnd& end = closing.transactionEnd;
    end.discountKind = adjustment.markup ? 4 : 3;
    end.total = plan.itemsTotal();
    end.discountValue = adjustment.value;
    putText(end.lines[0], plan.footer);
    return closing;
  }
  ReceiptEnd& end = closing.receiptEnd;
  end.total = plan.itemsTotal();
  end.amount1 = plan.cashPaid();
  if (adjustment.kind == Adjustment::Kind::percent && !adjustment.markup) {
    end.discountKind = 1;
    end.discountRate = static_cast<int32_t>(adjustment.value);
  } else if (adjustment.kind == Adjustment::Kind::percent) {
    end.discountKind = 2;  // a markup's rate travels as the third amount
    end.amount3 = adjustment.value;
  }
  putText(end.firstLine, plan.footer);
  return closing;
}

}  // namespace tavo_cli
