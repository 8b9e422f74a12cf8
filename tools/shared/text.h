#pragma once
// The tool works in UTF-8 inside. Texts come from the library in two
// character sets: its own messages (LastError.message) in Windows-1250, and
// what the printer answered in the printer's set (Windows-1250 with the
// Polish letters at their Mazovia places). Amounts are grosze, shown with
// two decimals.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavo_cli {

// A Windows-1250 field of a record (up to its NUL, never past the field).
std::string cp1250FieldToUtf8(const char* field, std::size_t width);
// A field the printer filled.
std::string printerFieldToUtf8(const char* field, std::size_t width);
// Printer bytes with control bytes shown by name (<ESC>, <CR>, <1F>).
std::string printerBytesToVisibleUtf8(const std::string& bytes);
// A printer's text for the terminal: its line feeds as line breaks, the
// other control bytes shown by name.
std::string printerTextToReadableUtf8(const std::string& bytes);

template <std::size_t N>
std::string cp1250FieldToUtf8(const char (&field)[N]) {
  return cp1250FieldToUtf8(field, N);
}
template <std::size_t N>
std::string printerFieldToUtf8(const char (&field)[N]) {
  return printerFieldToUtf8(field, N);
}

// Copies UTF-8 text into a record field; false when it does not fit
// (with its terminator) or is not UTF-8 (the library is switched to UTF-8
// input, code 801).
bool putText(char* field, std::size_t width, const std::string& utf8);
template <std::size_t N>
bool putText(char (&field)[N], const std::string& utf8) {
  return putText(field, N, utf8);
}
// The text's length in Windows-1250 bytes, as the printer gets it.
std::size_t printerLength(const std::string& utf8);

// "12.50" from 1250; "-0.05" from -5.
std::string formatAmount(int64_t grosze);
// Decimal text with at most `decimals` decimals, scaled: parseDecimal("3.5",
// 2) is 350. Empty when it is not such a number (a sign is allowed when
// `allowNegative`).
std::optional<int64_t> parseDecimal(const std::string& text, int decimals,
                                    bool allowNegative = false);

}  // namespace tavo_cli
