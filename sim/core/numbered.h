#pragma once
// Kept entries numbered one after another, oldest first, the oldest dropped
// as new ones come (the paper roll's lines and documents, the exchanges):
// the entry with a number, and the entries after a number.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tavo_sim {

template <typename Entry, std::uint64_t Entry::*Number>
const Entry* findNumbered(const std::deque<Entry>& entries, std::uint64_t number) {
  if (entries.empty() || number < entries.front().*Number || number > entries.back().*Number) {
    return nullptr;
  }
  return &entries[static_cast<std::size_t>(number - entries.front().*Number)];
}

template <typename Entry, std::uint64_t Entry::*Number>
std::vector<Entry> entriesAfter(const std::deque<Entry>& entries, std::uint64_t after,
                                std::size_t limit) {
  auto from = std::upper_bound(
      entries.begin(), entries.end(), after,
      [](std::uint64_t value, const Entry& entry) { return value < entry.*Number; });
  std::vector<Entry> found;
  for (; from != entries.end() && found.size() < limit; ++from) found.push_back(*from);
  return found;
}

}  // namespace tavo_sim
