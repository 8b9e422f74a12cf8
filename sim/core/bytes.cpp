#include "core/bytes.h"

#include <cstdio>
#include <limits>

namespace tavo_sim {

std::vector<std::string> splitOn(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      // The rest after the last separator is a part too, so "a;" gives "a" and an empty part.
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::uint64_t> parseDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because an unsigned overflow would wrap unnoticed.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The most negative number has a magnitude one beyond the most positive.
std::optional<std::int64_t> applySign(bool negative, std::uint64_t magnitude) {
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > limit + (negative ? 1 : 0)) return std::nullopt;
  if (negative) return static_cast<std::int64_t>(0 - magnitude);
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto magnitude = parseDigits(text);
  if (!magnitude) return std::nullopt;
  return applySign(negative, *magnitude);
}

std::optional<std::int64_t> parseAmount(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  // Without a point this is the whole text. ".5" and "5." are both refused, since parseDigits
  // rejects an empty part.
  const auto whole = parseDigits(text.substr(0, point));
  if (!whole) return std::nullopt;
  std::uint64_t fraction = 0;
  if (point != std::string_view::npos) {
    const std::string_view decimals = text.substr(point + 1);
    const auto parsed = parseDigits(decimals);
    if (!parsed || decimals.size() > 2) return std::nullopt;
    // "12.5" has to mean 50 hundredths, "12.05" means 5.
    fraction = decimals.size() == 1 ? *parsed * 10 : *parsed;
  }
  // Keeps whole * 100 + 99 within 64 bits; applySign then applies the tighter signed limit.
  if (*whole > std::numeric_limits<std::uint64_t>::max() / 100 - 1) return std::nullopt;
  return applySign(negative, *whole * 100 + fraction);
}

std::string formatAmount(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Through unsigned so that the most negative value has a magnitude too.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                           : static_cast<std::uint64_t>(hundredths);
  char text[32];
  // The sign is written apart because -50 has the whole part 0, which could not carry it: "-0.50".
  std::snprintf(text, sizeof text, "%s%llu.%02u", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned>(magnitude % 100));
  return text;
}

std::string escapeForLog(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // '<' itself becomes <3C>, so it cannot be taken for the start of an escape.
    if (byte >= 0x20 && byte < 0x7F && byte != '<') {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      shown += hex;
    }
  }
  return shown;
}

std::string fnv1aHex(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

}  // namespace tavo_sim
