// The lines a receipt (or invoice) takes besides its item lines: the
// deposit entries on "$d" and the one-frame lines with amounts and a text.

#include <optional>

#include "core/charset.h"
#include "core/handler_support.h"
#include "core/printout.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

// Only an open receipt or invoice takes these lines.
std::optional<Outcome> refusalOutsideADocument(const PrinterState& state) {
  if (state.fiscalDocumentOpen()) return std::nullopt;
  if (state.document.kind == DocumentKind::NonFiscal) {
    return Outcome::failed(errors::kForbiddenInThisMode);
  }
  return Outcome::failed(errors::kTransactionModeOff);
}

// The amounts of the non-zero ones, or 0.00 when all are zero.
std::string shownAmounts(const std::vector<std::int64_t>& amounts) {
  std::string shown;
  for (std::int64_t amount : amounts) {
    if (amount == 0) continue;
    if (!shown.empty()) shown += ' ';
    shown += formatAmount(amount);
  }
  return shown.empty() ? formatAmount(0) : shown;
}

// Leading '/'-terminated amounts, then one CR-terminated text that may
// itself hold '/': "2.50/1/Karta\r".
struct AmountsThenText {
  std::vector<std::int64_t> amounts;
  std::string text;
};

std::optional<AmountsThenText> amountsThenText(const Bytes& data, std::size_t count) {
  AmountsThenText parsed;
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t slash = data.find('/', start);
    if (slash == Bytes::npos) return std::nullopt;
    const auto amount = parseAmount(std::string_view(data).substr(start, slash - start));
    if (!amount) return std::nullopt;
    parsed.amounts.push_back(*amount);
    start = slash + 1;
  }
  if (data.empty() || data.back() != kCr) return std::nullopt;
  parsed.text = data.substr(start, data.size() - 1 - start);
  return parsed;
}

// A text (or more) in CR-terminated lines, then '/'-terminated amounts.
std::optional<LinesAndAmounts> linesThenAmounts(const Bytes& data, std::size_t lines,
                                                std::size_t amounts) {
  auto parts = splitLinesAndAmounts(data);
  if (!parts || parts->lines.size() != lines || parts->amounts.size() != amounts) {
    return std::nullopt;
  }
  return parts;
}

Outcome printLine(HandlerContext& context, const std::string& printerText,
                  const std::vector<std::int64_t>& amounts) {
  context.paper.printRow(printerTextToUtf8(printerText), shownAmounts(amounts));
  return Outcome::executed();
}

// "N$n" text CR amount '/'.
Outcome addNLine(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  if (frame.params.size() != 1) return Outcome::failed(errors::kParameterCount);
  const auto parts = linesThenAmounts(frame.data, 1, 1);
  if (!parts) return Outcome::failed(errors::kAmountOrText);
  return printLine(context, parts->lines[0], parts->amounts);
}

// "$L" (three parameters) is a payment: the second amount is what is paid
// with the form its text names. "$Y" (two parameters) has the same shape.
Outcome addPaymentLine(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  if (frame.params.size() != 3) return Outcome::failed(errors::kParameterCount);
  const auto parts = amountsThenText(frame.data, 2);
  if (!parts) return Outcome::failed(errors::kAmountOrText);
  const std::string name = printerTextToUtf8(parts->text);
  context.paper.printRow("PŁATNOŚĆ " + (name.empty() ? std::string("-") : name),
                         formatAmount(parts->amounts[1]));
  return Outcome::executed();
}

Outcome addYLine(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  if (frame.params.size() != 2) return Outcome::failed(errors::kParameterCount);
  const auto parts = amountsThenText(frame.data, 2);
  if (!parts) return Outcome::failed(errors::kAmountOrText);
  return printLine(context, parts->text, parts->amounts);
}

// "P1;P2$b" amount '/' text CR.
Outcome addBLine(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  if (frame.params.size() != 2) return Outcome::failed(errors::kParameterCount);
  const auto parts = amountsThenText(frame.data, 1);
  if (!parts) return Outcome::failed(errors::kAmountOrText);
  return printLine(context, parts->text, parts->amounts);
}

// "N;@z" text CR code CR amount '/' amount '/': the code travels as it is,
// in the caller's Windows-1250.
Outcome addZLine(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  if (frame.params.size() != 2) return Outcome::failed(errors::kParameterCount);
  const auto parts = linesThenAmounts(frame.data, 2, 2);
  if (!parts) return Outcome::failed(errors::kAmountOrText);
  printLine(context, parts->lines[0], parts->amounts);
  if (!parts->lines[1].empty()) context.paper.print("  kod " + windows1250ToUtf8(parts->lines[1]));
  return Outcome::executed();
}

// "@e" text CR, with none, one or three parameters before it and, after
// three, up to two numbers.
Outcome addELine(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  const std::size_t count = frame.params.size();
  if (count != 0 && count != 2 && count != 4) return Outcome::failed(errors::kParameterCount);
  const std::size_t cr = frame.data.find(kCr);
  if (cr == Bytes::npos) return Outcome::failed(errors::kAmountOrText);
  for (const std::string& number : splitOn(std::string_view(frame.data).substr(cr + 1), '/')) {
    if (!number.empty() && !parseInteger(number)) return Outcome::failed(errors::kParameter);
  }
  const std::string text = printerTextToUtf8(frame.data.substr(0, cr));
  if (!text.empty()) context.paper.print(text);
  return Outcome::executed();
}

const char* entryLabel(const std::string& type) {
  if (type == "6") return "Kaucja pobrana";
  if (type == "7") return "Storno kaucji pobranej";
  if (type == "10") return "Kaucja zwrócona";
  return "Storno kaucji zwróconej";
}

// Quantities as the item lines write them, or nothing at all.
bool isEntryQuantity(const std::string& quantity) {
  if (quantity.empty()) return true;
  const std::size_t point = quantity.find('.');
  const std::string whole = quantity.substr(0, point);
  const std::string fraction = point == std::string::npos ? "0" : quantity.substr(point + 1);
  return parseInteger(whole) && whole.front() != '-' && parseInteger(fraction) &&
         fraction.front() != '-';
}

}  // namespace

// "6$d" amount '/' number CR quantity CR. The deposits stay outside the VAT
// totals; the closing frames carry their sums.
Outcome addAmountEntry(const Frame& frame, HandlerContext& context) {
  if (!frame.checksumPresent) return Outcome::failed(errors::kTransmission);
  if (auto refused = refusalOutsideADocument(context.state)) return *refused;
  const std::vector<std::string> lines = textLines(frame.data);
  if (lines.size() != 2) return Outcome::failed(errors::kDepositValue);
  const std::size_t slash = lines[0].find('/');
  const auto amount = parseAmount(std::string_view(lines[0]).substr(0, slash));
  if (slash == std::string::npos || !amount || *amount < 0) {
    return Outcome::failed(errors::kDepositValue);
  }
  const std::string number = lines[0].substr(slash + 1);
  if (!parseInteger(number)) return Outcome::failed(errors::kParameter);
  if (!isEntryQuantity(lines[1])) return Outcome::failed(errors::kItemQuantity);
  std::string left = std::string(entryLabel(frame.param(0))) + " nr " + number;
  if (!lines[1].empty()) left += ", ilość " + lines[1];
  context.paper.printRow(left, formatAmount(*amount));
  return Outcome::executed();
}

void addReceiptLineHandlers(HandlerTable& table) {
  table.add("$n", checkedCommand(addNLine));
  table.add("$L", checkedCommand(addPaymentLine));
  table.add("$Y", checkedCommand(addYLine));
  table.add("$b", checkedCommand(addBLine));
  table.add("@z", checkedCommand(addZLine));
  table.add("@e", checkedCommand(addELine));
}

}  // namespace tavo_sim
