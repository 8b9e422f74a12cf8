#include "core/printer_state.h"

#include <cstdio>
#include <tuple>

namespace tavo_sim {

const char* documentKindName(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::None:
      return "none";
    case DocumentKind::Receipt:
      return "receipt";
    case DocumentKind::Invoice:
      return "invoice";
    case DocumentKind::NonFiscal:
      return "non-fiscal";
  }
  return "none";
}

std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t sumOf(const RateTotals& totals) {
  std::int64_t sum = 0;
  for (std::int64_t amount : totals) sum = wrappingAdd(sum, amount);
  return sum;
}

void addTo(RateTotals& totals, const RateTotals& more) {
  for (int rate = 0; rate < kRateCount; ++rate)
    totals[rate] = wrappingAdd(totals[rate], more[rate]);
}

int rateIndex(char rateSymbol) {
  if (rateSymbol >= 'A' && rateSymbol <= 'G') return rateSymbol - 'A';
  if (rateSymbol >= 'a' && rateSymbol <= 'g') return rateSymbol - 'a';
  return -1;
}

bool operator<(const ReportDate& a, const ReportDate& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

bool operator==(const ReportDate& a, const ReportDate& b) {
  return std::tie(a.year, a.month, a.day) == std::tie(b.year, b.month, b.day);
}

std::string formatDate(const ReportDate& date) {
  // The remainders keep each part short, so even with minus signs the text takes at most 13
  // characters and its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100,
                date.day % 100);
  return text;
}

void EventLog::add(std::string text) {
  constexpr std::size_t kKeptEntries = 1000;
  entries_.push_back(std::move(text));
  if (entries_.size() > kKeptEntries) {
    entries_.erase(entries_.begin());
    ++dropped_;
  }
}

const std::string* EventLog::entry(std::int64_t number) const {
  // After 1003 additions three entries are dropped, so number 4 is at index 0 and number 3 gives
  // null. The pointer holds only until the next add.
  const std::int64_t index = number - 1 - dropped_;
  if (index < 0 || index >= static_cast<std::int64_t>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

}  // namespace tavo_sim
