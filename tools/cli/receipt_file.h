#pragma once
// A receipt described in a JSON file: header lines, items, an optional
// closing discount or markup, payments and a footer line. Every field is
// checked before anything is sent to the printer; amounts are texts such as
// "3.50", so that no binary fraction creeps into a fiscal amount.
#include <cstdint>
#include <string>
#include <vector>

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

struct ReceiptPlan {
  std::vector<std::string> header;
  std::vector<ReceiptItem> items;
  int32_t discountRate = 0;  // hundredths of a per cent; 0: none
  bool markup = false;
  std::vector<Payment> payments;
  std::string footer;

  int64_t itemsTotal() const;
  // What the printer must book: the items' total after the closing discount
  // or markup, rounded as the printer rounds it.
  int64_t booked() const;
  int64_t cashPaid() const;
};

// Parses and checks the file; throws a usage CliError naming the file, the
// field and what is wrong with it.
ReceiptPlan readReceiptFile(const std::string& path);
ReceiptPlan parseReceipt(const std::string& json, const std::string& source);

}  // namespace tavo_cli
