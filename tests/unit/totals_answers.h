#pragma once
// The frames and answers of the printer's totals query, as the amount
// check reads them: the selector "$r", the query "23#s" or "22#s", and the
// "#X" answer whose fields 18 to 24 are the seven booked amounts.
#include <array>
#include <cstdint>
#include <string>

#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace testing {

const std::string kReceiptSelect = "\x1bP243;0$r97\x1b\\";
const std::string kReceiptTotalsRequest = "\x1bP23#s\x1b\\";
const std::string kInvoiceSelect = "\x1bP243;1$r96\x1b\\";
const std::string kInvoiceTotalsRequest = "\x1bP22#s\x1b\\";

const std::string kNoStartTotalsMessage = "Brak danych por\xF3wnania kwoty startowej";
const std::string kNoTotalsMessage = "Brak danych por\xF3wnania kwoty";
const std::string kTotalsDifferMessage =
    "B\xB3\xB9"
    "d por\xF3wnania kwoty";

using Amounts = std::array<int64_t, 7>;

// Grosze as the printer writes them, with two decimals.
inline std::string amountText(int64_t grosze) {
  const bool negative = grosze < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(grosze) : static_cast<uint64_t>(grosze);
  std::string cents = std::to_string(magnitude % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

// The "#X" answer with the seven summed amounts; every other field is
// filler that must not enter the sum (field 25 included).
inline std::string totalsAnswer(const Amounts& amounts) {
  std::string body = "#X11;12;13;14;15;16;17;18;19;";
  for (int i = 0; i < 7; ++i) body += "9.99;";
  body += "20;";
  for (int64_t amount : amounts) body += amountText(amount) + ";";
  body += "77.77;ABC1234567890";
  return answerFrame(body);
}

inline std::string totalsAnswer(int64_t total) {
  return totalsAnswer(Amounts{total, 0, 0, 0, 0, 0, 0});
}

}  // namespace testing
}  // namespace tavo
