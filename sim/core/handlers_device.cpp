// The further device queries: "#c", "#LOG", "?e", "$g" and "#e".

#include "core/answers.h"
#include "core/handler_support.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

// "#c": the day's receipts, invoices and cancellations, the daily reports
// written, and the cash movements in and out.
Outcome answerCounters(const Frame&, HandlerContext& context) {
  const PrinterState& state = context.state;
  context.answer("1#C" + number(state.day.receipts) + ";" + number(state.day.invoices) + ";" +
                 number(state.day.cancelled) + ";" +
                 number(static_cast<std::int64_t>(state.dailyReports.size())) + ";" +
                 number(state.cashIns) + ";" + number(state.cashOuts));
  return Outcome::answered();
}

// "#LOG" N '/': entry N of the event log, answered "#LOG" text ';' N (an
// empty text for an entry that does not exist).
Outcome answerEventLog(const Frame& frame, HandlerContext& context) {
  const Bytes& data = frame.data;
  const auto entryNumber = data.empty() || data.back() != '/'
                               ? std::nullopt
                               : parseInteger(std::string_view(data).substr(0, data.size() - 1));
  if (!entryNumber) return Outcome::failed(errors::kParameter);
  const std::string* entry = context.state.events.entry(*entryNumber);
  context.answer("#LOG" + (entry != nullptr ? *entry : std::string()) + ";" + number(*entryNumber));
  return Outcome::answered();
}

// "?e": electronic documents switched on (1), and how many documents were
// issued.
Outcome answerEDocuments(const Frame&, HandlerContext& context) {
  const PrinterState& state = context.state;
  context.answer("?e1;" + number(state.receiptsClosed + state.invoicesClosed));
  return Outcome::answered();
}

// "$g" text CR code '/': answered "$G" with the length of the text and the
// code back.
Outcome answerG(const Frame& frame, HandlerContext& context) {
  const std::size_t cr = frame.data.find(kCr);
  const Bytes& data = frame.data;
  if (cr == Bytes::npos || data.back() != '/') return Outcome::failed(errors::kParameter);
  const std::string text = data.substr(0, cr);
  const std::string code = data.substr(cr + 1, data.size() - cr - 2);
  if (code.find('\\') != std::string::npos) return Outcome::failed(errors::kParameter);
  context.answer("$G" + number(static_cast<std::int64_t>(text.size())) + ";" + code);
  return Outcome::answered();
}

// "N#e": the printer answers with a "#Z" frame that carries N before the
// marker and its name and firmware after it.
Outcome answerE(const Frame& frame, HandlerContext& context) {
  const auto requested = frame.intParam(0);
  if (frame.params.size() != 1 || !requested) return Outcome::failed(errors::kParameter);
  context.answer(number(*requested) + "#Z" + context.identity.name + " " +
                 context.identity.firmware);
  return Outcome::answered();
}

}  // namespace

void addDeviceQueryHandlers(HandlerTable& table) {
  table.add("#c", queryFrame(ChecksumRule::Never, answerCounters));
  table.add("#LOG", queryFrame(ChecksumRule::Required, answerEventLog));
  table.add("?e", queryFrame(ChecksumRule::Required, answerEDocuments));
  table.add("$g", queryFrame(ChecksumRule::Required, answerG));
  table.add("#e", queryFrame(ChecksumRule::Required, answerE));
}

}  // namespace tavo_sim
