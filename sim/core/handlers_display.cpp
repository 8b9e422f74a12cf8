// The customer display, and the receipt entries that share its mnemonic.

#include "core/handler_table.h"
#include "core/printout.h"

namespace tavo_sim {

namespace {

// "6$d", "7$d", "10$d" and "11$d" are deposit entries of a receipt.
bool isAmountEntry(const Frame& frame) {
  const std::string& type = frame.param(0);
  return frame.mnemonic == "$d" && frame.params.size() == 1 &&
         (type == "6" || type == "7" || type == "10" || type == "11");
}

// "1$d" alone is a signal for the display, not a text.
bool isDisplaySignal(const Frame& frame) {
  return frame.mnemonic == "$d" && frame.param(0) == "1" && frame.data.empty();
}

// A "$d" display text carries no checksum: two hex digits at its end that
// happen to match one are still text.
Bytes displayedText(const Frame& frame) {
  if (frame.mnemonic != "$d") return frame.data;
  return frame.content.substr(mnemonicStart(frame.content) + frame.mnemonic.size());
}

Outcome showText(const Frame& frame, HandlerContext& context) {
  if (isAmountEntry(frame)) return addAmountEntry(frame, context);
  if (isDisplaySignal(frame)) return Outcome::executed();
  context.state.displayText = displayedText(frame);
  printDisplayText(context.paper, context.state.displayText);
  return Outcome::executed();
}

}  // namespace

void addDisplayHandlers(HandlerTable& table) {
  // "$d" goes both ways: the display text without a checksum, "1$d" and the
  // receipt entries with one.
  table.add("$d", HandlerEntry{ChecksumRule::Detect, FrameKind::Command, showText});
  table.add("!d", HandlerEntry{ChecksumRule::Required, FrameKind::Command, showText});
}

}  // namespace tavo_sim
