// Non-fiscal printouts on "$w": an opening, text lines, a closing. The
// self-test page is one; lines also follow a receipt on their own.

#include "core/charset.h"
#include "core/handler_support.h"
#include "core/printout.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

// The three forms differ in their parameters: the opening has six
// ("0;form;a;b;with-title;[c]"), a line frame seven, the closing four or
// five ("1;form;a;count[;option]").
enum class WForm { Opening, Lines, Closing, Unknown };

WForm formOf(const Frame& frame) {
  switch (frame.params.size()) {
    case 6:
      return frame.param(0) == "0" ? WForm::Opening : WForm::Unknown;
    case 7:
      return WForm::Lines;
    case 4:
    case 5:
      return frame.param(0) == "1" ? WForm::Closing : WForm::Unknown;
    default:
      return WForm::Unknown;
  }
}

bool allNumbers(const Frame& frame) {
  for (std::size_t i = 0; i < frame.params.size(); ++i) {
    const std::string& param = frame.params[i];
    // The opening's last parameter may be left empty.
    if (param.empty() && i + 1 == frame.params.size()) continue;
    if (!parseInteger(param)) return false;
  }
  return true;
}

Outcome openPrintout(const Frame& frame, HandlerContext& context) {
  if (auto refused = refusalWhileADocumentIsOpen(context.state)) return *refused;
  context.state.document = OpenDocument{};
  context.state.document.kind = DocumentKind::NonFiscal;
  context.paper.openDocument("non-fiscal");
  context.paper.printRule('=');
  context.paper.printCentered("WYDRUK NIEFISKALNY");
  // With the fifth parameter 1 the frame carries a title, in Windows-1250.
  const std::size_t cr = frame.data.find(kCr);
  const std::string title = frame.data.substr(0, cr);
  if (frame.param(4) == "1" && !title.empty()) {
    context.paper.printCentered(windows1250ToUtf8(title));
  }
  context.paper.printRule('-');
  return Outcome::executed();
}

// Lines go into the open printout, or stand on their own after a document
// (the closing of a receipt may be followed by such lines).
Outcome printLines(const Frame& frame, HandlerContext& context) {
  if (context.state.fiscalDocumentOpen()) return Outcome::failed(errors::kForbiddenInThisMode);
  printTextLines(context.paper, textLines(frame.data));
  return Outcome::executed();
}

Outcome closePrintout(const Frame& frame, HandlerContext& context) {
  if (context.state.document.kind != DocumentKind::NonFiscal) {
    return Outcome::failed(errors::kForbiddenInThisMode);
  }
  // With an option, ";N" follows the last line; it is no text.
  printTextLines(context.paper, textLines(frame.data));
  context.paper.printRule('-');
  context.paper.printCentered("KONIEC WYDRUKU NIEFISKALNEGO");
  context.paper.printRule('=');
  context.state.document = OpenDocument{};
  ++context.state.nonFiscalPrintouts;
  context.paper.closeDocument("closed", context.state.nonFiscalPrintouts);
  context.state.events.add("WYDRUK NIEFISKALNY");
  return Outcome::executed();
}

Outcome runWFrame(const Frame& frame, HandlerContext& context) {
  if (!allNumbers(frame)) return Outcome::failed(errors::kParameter);
  switch (formOf(frame)) {
    case WForm::Opening:
      return openPrintout(frame, context);
    case WForm::Lines:
      return printLines(frame, context);
    case WForm::Closing:
      return closePrintout(frame, context);
    case WForm::Unknown:
      break;
  }
  return Outcome::failed(errors::kParameterCount);
}

}  // namespace

void addNonFiscalHandlers(HandlerTable& table) { table.add("$w", checkedCommand(runWFrame)); }

}  // namespace tavo_sim
