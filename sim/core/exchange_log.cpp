/*
 * Keeps a bounded history of exchanges and supplies display names for their results, checksums and
 * mnemonics. Each added exchange gets the next number, has its true sizes recorded and its bytes
 * cut, and goes to the back of the queue while the oldest leave at the front. The kept numbers
 * therefore ascend without gaps, and both lookups go by them.
 */
#include "core/exchange_log.h"

#include <map>

#include "core/numbered.h"

namespace tavo_sim {

std::uint64_t ExchangeLog::add(Exchange exchange) {
  exchange.number = next_++;
  // The sizes must be taken before the cut below, and they replace whatever the caller had set. A
  // request of 20000 bytes keeps requestSize 20000 but only its first 16384 bytes.
  exchange.requestSize = exchange.request.size();
  exchange.answerSize = exchange.answer.size();
  if (exchange.request.size() > kKeptBytes) exchange.request.resize(kKeptBytes);
  if (exchange.answer.size() > kKeptBytes) exchange.answer.resize(kKeptBytes);
  entries_.push_back(std::move(exchange));
  while (entries_.size() > kept_) entries_.pop_front();
  // Read from the stored entry, since the parameter has been moved from. With the default limit of
  // 1000, adding number 1001 drops number 1, and 2 to 1001 remain.
  return entries_.back().number;
}

// The exchanges are returned by value, so the caller's list is unaffected when later additions
// push old entries out.
std::vector<Exchange> ExchangeLog::after(std::uint64_t number, std::size_t limit) const {
  return entriesAfter<Exchange, &Exchange::number>(entries_, number, limit);
}

const Exchange* ExchangeLog::find(std::uint64_t number) const {
  return findNumbered<Exchange, &Exchange::number>(entries_, number);
}

const char* exchangeResultName(Exchange::Result result) {
  switch (result) {
    case Exchange::Result::Executed:
      return "executed";
    case Exchange::Result::Failed:
      return "failed";
    case Exchange::Result::Answered:
      return "answered";
    case Exchange::Result::Ignored:
      return "ignored";
  }
  // Reached only by a value outside the enumerators; the fallback equals the default an Exchange
  // starts with. Having no default case lets compilers warn when a new enumerator is left out.
  return "answered";
}

const char* exchangeChecksumName(Exchange::Checksum checksum) {
  switch (checksum) {
    case Exchange::Checksum::None:
      return "none";
    case Exchange::Checksum::Correct:
      return "correct";
    case Exchange::Checksum::Wrong:
      return "wrong";
  }
  // As with the results, a value outside the enumerators gets the name of the field's default.
  return "none";
}

// The table is built once, on the first call, and the names are string literals, so the returned
// pointer stays valid for the whole run. Keys match whole and case counts: "$l" is an item line,
// "$L" a payment line.
const char* mnemonicName(const std::string& mnemonic) {
  static const std::map<std::string, const char*> names = {
      {"#v", "version"},
      {"#n", "last error number"},
      {"#s", "totals or fiscal memory"},
      {"$r", "totals selection"},
      {"$i", "information"},
      {"?PROC", "stored graphics and files"},
      {"@PMI", "memory read"},
      {"$c", "parameters c"},
      {"$p", "parameters p"},
      {"$P", "parameters P"},
      {"#c", "day's counters"},
      {"#LOG", "event log entry"},
      {"?e", "documents issued"},
      {"$g", "text length"},
      {"#e", "#e query"},
      {"@SERW", "set server address"},
      {"?SERW", "server address"},
      {"@usb", "set USB settings"},
      {"?usb", "USB settings"},
      {"^b", "short texts"},
      {"^t", "short texts query"},
      {"#b", "#b setting"},
      {"#l", "line feed setting"},
      {"$m", "$m setting"},
      {"$h", "document opening"},
      {"$l", "item line"},
      {"^l", "item line"},
      {"$e", "closing or cancellation"},
      {"$x", "closing with payments"},
      {"$y", "closing with payment lists"},
      {"@c", "invoice details"},
      {"$n", "text and amount line"},
      {"$L", "payment line"},
      {"$Y", "$Y line"},
      {"$b", "$b line"},
      {"@z", "code line"},
      {"@e", "@e line"},
      {"$d", "display text or deposit entry"},
      {"!d", "display text"},
      {"$w", "non-fiscal printout"},
      {"$z", "$z text"},
      {"#r", "daily report"},
      {"#o", "periodic report"},
      {"#k", "cashier report"},
      {"#f", "report with totals"},
      {"#m", "report with lists"},
      {"#t", "shift report"},
      {"@PR", "@PR request"},
      {"@PMR", "@PMR request"},
      {"$o", "range or readout"},
      {"#i", "cash in"},
      {"#d", "cash out"},
      {"#p", "cashier login or query"},
      {"#q", "shift end"},
      {"^F", "graphic upload"},
      {"^c", "graphic print"},
      {"@A", "file upload"},
      {"@EPAR", "set e-parameters"},
      {"?EPAR", "e-parameters"},
      {"@CERT", "certificate"},
      {"@EMF", "set EMF"},
      {"?EMF", "EMF settings"},
      {"@EPNG", "set EPNG"},
      {"?EPNG", "EPNG settings"},
      {"!e", "electronic document"},
      {"?EDB", "e-document journal"},
      {"!EDB", "confirm e-documents"},
  };
  const auto found = names.find(mnemonic);
  // An unknown mnemonic gives an empty string, not null, so the result can be used as text without
  // a check.
  return found == names.end() ? "" : found->second;
}

}  // namespace tavo_sim
