// The customer display.

#include "core/handler_table.h"
#include "core/printout.h"

namespace tavo_sim {

namespace {

// "N$d" with a text shows it; "1$d" alone is a signal, and 6, 7, 10 and 11
// carry receipt entries rather than display texts.
bool isDisplayText(const Frame& frame) {
  const std::string& type = frame.param(0);
  if (frame.mnemonic == "!d") return true;
  return type != "1" && type != "6" && type != "7" && type != "10" && type != "11";
}

Outcome showText(const Frame& frame, HandlerContext& context) {
  if (!isDisplayText(frame)) return Outcome::executed();
  context.state.displayText = frame.data;
  printDisplayText(context.paper, frame.data);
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
