#pragma once
// A broken promise of the code under fuzzing is a finding like a crash:
// the target aborts, libFuzzer keeps the input, and its replay fails.
#include <cstdio>
#include <cstdlib>

namespace tavo {
namespace fuzzing {

inline void fuzzCheck(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

}  // namespace fuzzing
}  // namespace tavo
