// Cash paid into and taken out of the drawer, and the cashier's login and
// logout with the query that names the cashier.

#include "core/answers.h"
#include "core/handler_support.h"
#include "core/printout_reports.h"
#include "core/report_frames.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

// What the drawer can hold: 99 999 999.99.
constexpr std::int64_t kDrawerLimit = 9'999'999'999;

// "N#i" or "N#d": amount '/' and, optionally, two texts.
Outcome moveCash(const Frame& frame, HandlerContext& context, bool cashIn) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  if (frame.params.size() != 1 || !frame.intParam(0)) return Outcome::failed(errors::kParameter);
  const int amountError = cashIn ? errors::kCashInAmount : errors::kCashOutAmount;
  const auto parts = splitAmountAndTexts(frame.data);
  if (!parts || parts->amount <= 0) return Outcome::failed(amountError);
  PrinterState& state = context.state;
  if (cashIn && state.cashDrawer + parts->amount > kDrawerLimit) {
    return Outcome::failed(errors::kCashOverflow);
  }
  if (!cashIn && parts->amount > state.cashDrawer) return Outcome::failed(errors::kCashState);
  state.cashDrawer += cashIn ? parts->amount : -parts->amount;
  ++(cashIn ? state.cashIns : state.cashOuts);
  state.events.add((cashIn ? "WPLATA " : "WYPLATA ") + formatAmount(parts->amount));
  context.paper.openDocument(cashIn ? "cash-in" : "cash-out");
  printCashMovement(context.paper, cashIn, parts->amount, state.cashDrawer, parts->texts);
  context.paper.closeDocument("closed", cashIn ? state.cashIns : state.cashOuts, parts->amount);
  return Outcome::executed();
}

Outcome cashIn(const Frame& frame, HandlerContext& context) {
  return moveCash(frame, context, true);
}
Outcome cashOut(const Frame& frame, HandlerContext& context) {
  return moveCash(frame, context, false);
}

// "1#P" name ';' number ';' station: empty texts and 0 when nobody is
// logged in.
Outcome answerCashier(HandlerContext& context) {
  const Cashier& cashier = context.state.cashier;
  context.answer("1#P" + cashier.name + ";" + cashier.number + ";" +
                 std::to_string(cashier.station));
  return Outcome::answered();
}

// The name and the cashier's number, each CR-terminated. A backslash would end
// the "#P" answer early for the library, so no text may hold one.
std::optional<std::vector<std::string>> cashierTexts(const Frame& frame) {
  std::vector<std::string> texts = textLines(frame.data);
  if (texts.size() != 2 || texts[0].empty()) return std::nullopt;
  for (const std::string& text : texts) {
    if (text.find('\\') != std::string::npos) return std::nullopt;
  }
  return texts;
}

// "N#p" name CR number CR logs the cashier in at station N; "1#p" alone
// asks who is logged in.
Outcome cashierLogin(const Frame& frame, HandlerContext& context) {
  if (frame.params.size() != 1 || !frame.intParam(0)) return Outcome::failed(errors::kParameter);
  if (frame.data.empty() && frame.param(0) == "1") return answerCashier(context);
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  const auto texts = cashierTexts(frame);
  if (!texts) return Outcome::failed(errors::kCashierText);
  context.state.cashier = Cashier{true, (*texts)[0], (*texts)[1], *frame.intParam(0)};
  context.state.events.add("KASJER");
  printCashierChange(context.paper, true, context.state.cashier);
  return Outcome::executed();
}

// "0#q" name CR number CR: the cashier's shift ends.
Outcome cashierLogout(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  if (frame.params != std::vector<std::string>{"0"}) return Outcome::failed(errors::kParameter);
  const auto texts = cashierTexts(frame);
  if (!texts) return Outcome::failed(errors::kCashierText);
  const Cashier leaving{false, (*texts)[0], (*texts)[1], 0};
  context.state.cashier = Cashier{};
  context.state.events.add("KONIEC ZMIANY");
  printCashierChange(context.paper, false, leaving);
  return Outcome::executed();
}

}  // namespace

void addCashHandlers(HandlerTable& table) {
  table.add("#i", checkedCommand(cashIn));
  table.add("#d", checkedCommand(cashOut));
  // One mnemonic for the login (a command) and the question "1#p" (a query
  // that leaves the last command's report alone).
  table.add("#p", checkedCommand(cashierLogin));
  table.add("#q", checkedCommand(cashierLogout));
}

}  // namespace tavo_sim
