#pragma once
// Shared by the sales and device command tests: the frame tables, and the
// fillers of the caller's text fields.
#include <cstddef>
#include <cstring>

#include "tests/unit/frame_cases.h"

namespace tavo {
namespace testing {

// Fills every byte of a text field without leaving a terminator in it.
template <size_t N>
void fillWithoutTerminator(char (&field)[N], char c = 'x') {
  std::memset(field, c, N);
}

template <size_t Lines, size_t N>
void fillWithoutTerminator(char (&lines)[Lines][N], char c = 'x') {
  std::memset(lines, c, Lines * N);
}

template <size_t N>
void setText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  const size_t length = std::strlen(text);
  std::memcpy(field, text, length < N - 1 ? length : N - 1);
}

}  // namespace testing
}  // namespace tavo
