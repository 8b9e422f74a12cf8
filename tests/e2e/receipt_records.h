#pragma once
// The records of an ordinary receipt as a POS fills them: cleared first,
// then the few fields that make an opening, an item line of one piece and
// a closing. A test sets the fields it is about on the record it gets.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tavo.h"

namespace tavo {
namespace e2e {

// One unit in the quantity's 10^-8 steps.
constexpr int64_t kOnePiece = 100000000;

template <typename Record>
Record cleared() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// The text cut to the field, zeros after it.
template <size_t N>
void setText(char (&field)[N], const char* text) {
  const size_t length = std::strlen(text);
  std::memset(field, 0, N);
  std::memcpy(field, text, length < N - 1 ? length : N - 1);
}

// An opening without header lines, or with `headerLine` as its only one.
inline ReceiptBegin receiptBegin(const char* headerLine = nullptr) {
  ReceiptBegin record = cleared<ReceiptBegin>();
  if (headerLine != nullptr) {
    record.lineCount = 1;
    setText(record.lines[0], headerLine);
  }
  return record;
}

// One piece of `name` at `price` grosze in the VAT rate `rate`, in the "^l"
// form without a description line.
inline ReceiptLine itemLine(const char* name, int64_t price, const char* rate = "A") {
  ReceiptLine line = cleared<ReceiptLine>();
  line.param1 = 1;
  line.lineForm = 2;
  setText(line.name, name);
  setText(line.rateSymbol, rate);
  line.quantity = kOnePiece;
  line.price = price;
  line.value = price;
  return line;
}

// A closing of a receipt whose total is `total` grosze.
inline ReceiptEnd receiptEnd(int64_t total) {
  ReceiptEnd record = cleared<ReceiptEnd>();
  record.total = total;
  return record;
}

}  // namespace e2e
}  // namespace tavo
