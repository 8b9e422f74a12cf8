#pragma once
// The content of the sales frames ("$h", "$l"/"^l", "$e", "$x", "$y") as the
// printer reads it, and the amount a closing frame books.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/frame.h"

namespace tavo_sim {

// rate × amount in hundredths of a per cent, rounded half up for a
// non-negative product and truncated toward zero otherwise: the library
// computes its expected totals the same way.
std::int64_t roundedPart(std::int64_t amount, std::int64_t rate);

struct ItemLine {
  std::string name;         // printer text
  std::string description;  // printer text; empty in the forms without it
  std::string quantity;     // as sent, unit included ("2 szt")
  char rateSymbol = 0;      // 0 when the line has none
  std::int64_t price = 0;
  std::int64_t value = 0;
  std::optional<std::int64_t> discountAmount;
  std::string discountText;
  std::string extraText;  // last line of the "$l" form
};

// An item line, or the number of the printer error that refuses it.
std::variant<ItemLine, int> parseItemLine(const Frame& frame);

// CR-terminated text lines; what follows the last CR is not a line.
std::vector<std::string> textLines(const Bytes& data);

// The text lines of a frame (CR-terminated) and the '/'-terminated amounts
// after the last CR.
struct LinesAndAmounts {
  std::vector<std::string> lines;
  std::vector<std::int64_t> amounts;
};
std::optional<LinesAndAmounts> splitLinesAndAmounts(const Bytes& data);

enum class Adjustment { None, DiscountPercent, MarkupPercent, DiscountAmount, MarkupAmount };

// An amount of a closing frame that the paper shows under the total, with
// its UTF-8 label (payments, deposits and the frame's further amounts).
struct LabelledAmount {
  std::string label;
  std::int64_t amount = 0;
};

struct Closing {
  std::vector<std::string> lines;  // printer text
  std::int64_t total = 0;          // the amount the frame gives as the total
  Adjustment adjustment = Adjustment::None;
  std::int64_t adjustmentValue = 0;  // rate in hundredths of a per cent, or grosze
  std::int64_t booked = 0;           // what the printer adds to its totals
  std::optional<std::int64_t> paid;  // cash handed over ("$e" first amount), for the change
  std::vector<LabelledAmount> further;
};

// Closing frames: "$e" (receipt form with six parameters, invoice form with
// nine), "$x" and "$y". A "$e" with one parameter is a cancellation, which
// parseClosing does not take (see isCancellation).
bool isCancellation(const Frame& frame);
std::variant<Closing, int> parseClosing(const Frame& frame);

// The amount booked for a kind 0 to 4 (none, discount %, markup %, discount
// amount, markup amount); any other kind books the total unchanged.
std::int64_t applyAdjustment(std::int64_t total, std::int64_t kind, std::int64_t value);

}  // namespace tavo_sim
