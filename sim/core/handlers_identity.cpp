// Identification, totals and error queries.

#include "core/answers.h"
#include "core/handler_table.h"

namespace tavo_sim {

namespace {

Outcome answerVersion(const Frame&, HandlerContext& context) {
  context.answer(versionAnswer(context.identity));
  return Outcome::answered();
}

Outcome answerLastError(const Frame&, HandlerContext& context) {
  context.answer(errorAnswer(context.state.lastErrorNumber));
  return Outcome::answered();
}

// "23#s" receipt totals, "22#s" invoice totals, "210#s" fiscal memory;
// other numbers are not known and get no answer.
Outcome answerSummary(const Frame& frame, HandlerContext& context) {
  const std::string& which = frame.param(0);
  if (which == "23") {
    context.answer(totalsAnswer(context.state, context.state.receiptTotals, context.identity));
  } else if (which == "22") {
    context.answer(totalsAnswer(context.state, context.state.invoiceTotals, context.identity));
  } else if (which == "210") {
    context.answer(fiscalMemoryAnswer(context.state, context.identity));
  }
  return Outcome::answered();
}

// "243;N$r" comes before every totals query; "23#s" and "22#s" already say
// which totals are wanted, so the selector changes nothing here.
Outcome selectTotals(const Frame&, HandlerContext&) { return Outcome::answered(); }

HandlerEntry query(ChecksumRule checksum, FrameHandler run) {
  return HandlerEntry{checksum, FrameKind::Query, std::move(run)};
}

}  // namespace

void addIdentityHandlers(HandlerTable& table) {
  table.add("#v", query(ChecksumRule::Never, answerVersion));
  table.add("#n", query(ChecksumRule::Never, answerLastError));
  table.add("#s", query(ChecksumRule::Never, answerSummary));
  table.add("$r", query(ChecksumRule::Required, selectTotals));
}

}  // namespace tavo_sim
