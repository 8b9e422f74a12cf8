#pragma once
// Texts in caller records live in fixed-width fields that a careless caller
// may leave without a terminator; every read and write of such a field goes
// through these helpers so it never leaves the field.
#include <cstddef>
#include <cstring>
#include <string>

namespace tavo {

// The text of a field up to its NUL, never beyond `width` bytes.
inline std::string boundedText(const char* field, size_t width) {
  if (field == nullptr) return std::string();
  const void* end = std::memchr(field, 0, width);
  const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : width;
  return std::string(field, length);
}

template <size_t N>
std::string boundedText(const char (&field)[N]) {
  return boundedText(field, N);
}

// Stores the `size` bytes at `text` in a field of `width` bytes: at most
// width - 1 characters, zeros after them, and always a terminating NUL in
// the last byte.
inline void copyToField(char* field, size_t width, const char* text, size_t size) {
  if (field == nullptr || width == 0) return;
  const size_t copied = size < width - 1 ? size : width - 1;
  if (copied > 0) std::memcpy(field, text, copied);
  std::memset(field + copied, 0, width - copied);
}

inline void copyToField(char* field, size_t width, const std::string& text) {
  copyToField(field, width, text.data(), text.size());
}

template <size_t N>
void copyToField(char (&field)[N], const std::string& text) {
  copyToField(field, N, text);
}

}  // namespace tavo
