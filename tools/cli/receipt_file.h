#pragma once
// A receipt described in a JSON file: header lines, items, an optional
// closing discount or markup, payments and a footer line. Every field is
// checked before anything is sent to the printer; amounts are texts such as
// "3.50", so that no binary fraction creeps into a fiscal amount.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tavo.h"

namespace tavo_cli {

struct ReceiptItem {
  std::string name;              // UTF-8
  int64_t quantity = 100000000;  // 10^-8 units
  std::string unit;
  std::string rate;   // VAT rate letter A to G
  int64_t price = 0;  // grosze
  int64_t value = 0;  // grosze: price x quantity, rounded half up, unless given
};

struct Payment {
  std::string form;  // "cash" (or "gotówka") is the cash handed over
  int64_t amount = 0;
  bool cash = false;
};

// The closing's discount or markup: a rate in hundredths of a per cent, or
// an amount in grosze.
struct Adjustment {
  enum class Kind { none, percent, amount };
  Kind kind = Kind::none;
  int64_t value = 0;
  bool markup = false;
};

struct ReceiptPlan {
  std::vector<std::string> header;
  std::vector<ReceiptItem> items;
  Adjustment adjustment;
  std::vector<Payment> payments;
  std::string footer;
  nlohmann::json document;  // the file as it was read, kept with the sale

  int64_t itemsTotal() const;
  // What the printer must book: the closing's amount by the library's own
  // closing rule, discount or markup applied.
  int64_t booked() const;
  int64_t cashPaid() const;
};

// The closing a plan ends with: "$e" (code 202) without an adjustment or
// with a per-cent one, "$x" (code 211) with an amount.
struct ReceiptClosing {
  int32_t code = TAVO_CODE_RECEIPT_END;
  ReceiptEnd receiptEnd{};
  TransactionEnd transactionEnd{};
  void* record() {
    return code == TAVO_CODE_RECEIPT_END ? static_cast<void*>(&receiptEnd)
                                         : static_cast<void*>(&transactionEnd);
  }
};
ReceiptClosing closingOf(const ReceiptPlan& plan);

// The item line the plan's item is sent as.
ReceiptLine itemRecord(const ReceiptItem& item);

// Parses and checks the file; throws a usage CliError naming the file, the
// field and what is wrong with it.
ReceiptPlan readReceiptFile(const std::string& path);
ReceiptPlan parseReceipt(const std::string& json, const std::string& source);

}  // namespace tavo_cli
