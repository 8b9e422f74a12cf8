/*
 * Turns the facts gathered about one receipt or invoice into a verdict, a sentence for people and
 * a JSON record. summaryLine and summaryRecord both take their verdict from verdictOf, so the two
 * outputs agree. verdictOf itself settles a document that never got as far as a closing and hands
 * the others to closedVerdict, which weighs the evidence from strongest to weakest. The document
 * is only read here, never changed.
 */
#include "document.h"

#include "shared/text.h"

namespace tavo_cli {

namespace {

// The printer keeps receipt totals in 32 bits, as the library compares them.
bool sameTotals(int64_t a, int64_t b, bool invoice) {
  if (invoice) return a == b;
  // Compared modulo 2^32, so totals that wrapped still match: start 4294967290 plus an amount of
  // 10 is 4294967300, which equals a reading of 4.
  return static_cast<uint32_t>(static_cast<uint64_t>(a)) ==
         static_cast<uint32_t>(static_cast<uint64_t>(b));
}

// Booked, not booked or a different amount, from the totals before and
// after; false when the log lacks one of them or the amount.
bool verdictFromTotals(const LoggedDocument& document, DocumentVerdict& out) {
  // `out` stays untouched whenever this returns false, and the caller goes on to weaker evidence.
  if (document.startTotals == kTotalsNotRead || document.totalsAfter == kTotalsNotRead ||
      !document.amountKnown) {
    return false;
  }
  const int64_t start = document.startTotals;
  const int64_t after = document.totalsAfter;
  const std::string from = "the printer's totals ";
  // With start 1000 and amount 1573, a reading of 2573 means booked, 1000 not booked, and 2000 a
  // different amount. An amount of 0 is kept out here because unchanged totals would pass as
  // growth.
  if (sameTotals(after, start + document.amount, document.invoice) && document.amount != 0) {
    out = {Verdict::booked, from + "grew from " + formatAmount(start) + " to " +
                                formatAmount(after) + ", by its " + formatAmount(document.amount)};
    return true;
  }
  if (sameTotals(after, start, document.invoice)) {
    // An amount of 0 leaves the totals as they were whether booked or not.
    if (document.amount == 0) return false;
    out = {Verdict::notBooked, from + "are still " + formatAmount(start) + ", as before it"};
    return true;
  }
  out = {Verdict::different, from + "moved from " + formatAmount(start) + " to " +
                                 formatAmount(after) + ", by " + formatAmount(after - start) +
                                 ", not by its " + formatAmount(document.amount)};
  return true;
}

// The order is the rule: totals show what was really added, so they overrule the ENQ answer, and
// that answer overrules the DLE status. The last two returns are both unknown and differ only in
// the reason they give.
DocumentVerdict closedVerdict(const LoggedDocument& document) {
  DocumentVerdict verdict;
  if (verdictFromTotals(document, verdict)) return verdict;
  if (document.closingExecuted == Seen::no) {
    return {Verdict::notBooked,
            "the printer did not execute its closing" +
                (document.closingRefusal.empty() ? std::string()
                                                 : " (" + document.closingRefusal + ")")};
  }
  if (document.closingExecuted == Seen::yes) {
    std::string why = "the printer executed its closing";
    if (document.startTotals != kTotalsNotRead) {
      why += "; its totals after it were not read whole, so the log does not show the amount";
    }
    return {Verdict::booked, why};
  }
  if (!document.notReadyAfterClosing.empty()) {
    return {Verdict::unknown, "after its closing the printer reported " +
                                  document.notReadyAfterClosing +
                                  ", and the log shows no totals read whole after it"};
  }
  return {Verdict::unknown, document.totalsAfterCut
                                ? "its closing went out and the totals after it were cut short"
                                : "its closing went out and the log shows no answer after it "
                                  "(the line dropped or fell silent)"};
}

// The default takes in Verdict::none as well as Verdict::unknown, so a verdict without a phrase of
// its own never reads as booked.
const char* verdictPhrase(Verdict verdict) {
  switch (verdict) {
    case Verdict::booked:
      return "booked";
    case Verdict::notBooked:
      return "not booked";
    case Verdict::different:
      return "A DIFFERENT AMOUNT was booked";
    default:
      return "UNKNOWN whether it was booked";
  }
}

// How the document ended, as the log shows it.
std::string ending(const LoggedDocument& document) {
  // A refused opening comes first, since nothing later can belong to a document that never opened.
  if (!document.openingRefusal.empty()) {
    return "its opening was refused (" + document.openingRefusal + ")";
  }
  if (document.closingSent) {
    return "closed with " + document.closingName +
           (document.amountKnown ? " and total " + formatAmount(document.amount) : std::string());
  }
  if (document.cancelSent) return "cancelled";
  return "not closed in this log";
}

}  // namespace

DocumentVerdict verdictOf(const LoggedDocument& document) {
  if (!document.openingRefusal.empty()) {
    return {Verdict::notBooked, "it was never opened"};
  }
  if (document.closingSent) return closedVerdict(document);
  // A cancel counts as carried out unless the log shows the printer refusing it; Seen::notShown is
  // enough.
  if (document.cancelSent && document.cancelExecuted != Seen::no) {
    return {Verdict::notBooked, "it was cancelled"};
  }
  if (document.cancelSent) {
    return {Verdict::unknown,
            "the printer refused its cancel, and this log shows no closing of it"};
  }
  return {Verdict::unknown,
          "this log shows no closing of it (the connection ended with it open; a closing may "
          "be in another connection's log)"};
}

std::string summaryLine(const LoggedDocument& document) {
  std::string line = std::string(document.invoice ? "invoice" : "receipt") + " opened " +
                     document.opened + ": " + std::to_string(document.items) + " item" +
                     (document.items == 1 ? "" : "s");
  // Left out at zero items, where the line would otherwise give a worth to an empty document.
  if (document.items > 0) line += " worth " + formatAmount(document.itemsValue);
  for (const std::string& refusal : document.refusals) line += ", " + refusal;
  for (const std::string& failure : document.failures) line += ", " + failure;
  line += ", " + ending(document);
  const DocumentVerdict verdict = verdictOf(document);
  line += ": " + std::string(verdictPhrase(verdict.verdict)) + " (" + verdict.why + ")";
  for (const std::string& check : document.amountChecks) line += "; the library: " + check;
  return line;
}

nlohmann::json summaryRecord(const LoggedDocument& document) {
  const DocumentVerdict verdict = verdictOf(document);
  // The -1 that marks unread totals must not come out as an amount, so it becomes null.
  auto amountOrNull = [](int64_t grosze) {
    return grosze == kTotalsNotRead ? nlohmann::json(nullptr)
                                    : nlohmann::json(formatAmount(grosze));
  };
  nlohmann::json record = {{"kind", document.invoice ? "invoice" : "receipt"},
                           {"opened", document.opened},
                           {"items", document.items},
                           {"itemsValue", formatAmount(document.itemsValue)},
                           {"ended", ending(document)},
                           {"verdict", verdictName(verdict.verdict)},
                           {"why", verdict.why},
                           {"startTotals", amountOrNull(document.startTotals)},
                           {"totalsAfter", amountOrNull(document.totalsAfter)},
                           {"refusals", document.refusals},
                           {"failures", document.failures},
                           {"amountChecks", document.amountChecks}};
  // The amount the closing carried, given whatever the verdict says: a closing the printer refused
  // still has it here. Read it together with "verdict".
  record["booked"] = document.amountKnown && document.closingSent
                         ? nlohmann::json(formatAmount(document.amount))
                         : nlohmann::json(nullptr);
  return record;
}

}  // namespace tavo_cli
