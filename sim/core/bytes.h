#pragma once
// Small byte-level helpers shared by the virtual printer's parts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo_sim {

// Raw bytes as they travel on the wire; std::string keeps NULs and any value.
using Bytes = std::string;

constexpr char kEsc = '\x1B';
constexpr char kDle = '\x10';
constexpr char kEnq = '\x05';
constexpr char kExtendedStatus = '\x1A';
constexpr char kCr = '\r';

// Splits on one separator; "a;;b" gives three parts, "" gives one empty part.
std::vector<std::string> splitOn(std::string_view text, char separator);

// Parses a whole decimal integer with an optional '-' sign; nothing else is
// allowed, not even blanks.
std::optional<std::int64_t> parseInteger(std::string_view text);

// Parses an amount the way the library writes them ("12", "12.05", "-0.50")
// into hundredths. One decimal ("12.5") is read as a decimal fraction too.
std::optional<std::int64_t> parseAmount(std::string_view text);

// Always two decimals ("12.00", "-0.50"): the library strips the point and
// reads the digits as hundredths, so "12" would read as twelve grosze.
std::string formatAmount(std::int64_t hundredths);

// Bytes shown for people: printable ASCII as is, everything else as <XX>.
std::string escapeForLog(std::string_view bytes);

// The 32-bit FNV-1a hash in eight lower-case hexadecimal digits, so that a
// test can tell a file's bytes arrived unchanged.
std::string fnv1aHex(std::string_view bytes);

}  // namespace tavo_sim
