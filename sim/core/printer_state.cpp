#include "core/printer_state.h"

namespace tavo_sim {

std::int64_t sumOf(const RateTotals& totals) {
  std::int64_t sum = 0;
  for (std::int64_t amount : totals) sum += amount;
  return sum;
}

int rateIndex(char rateSymbol) {
  if (rateSymbol >= 'A' && rateSymbol <= 'G') return rateSymbol - 'A';
  if (rateSymbol >= 'a' && rateSymbol <= 'g') return rateSymbol - 'a';
  return -1;
}

}  // namespace tavo_sim
