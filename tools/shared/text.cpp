/*
 * Converts between the tool's UTF-8 and the bytes of records and printer answers, and between
 * scaled integers and decimal text. Printer bytes go through two steps, first to Windows-1250 and
 * then to UTF-8, while the library's own fields need only the second. Both amount functions work
 * in integers throughout, so no rounding takes place.
 */
#include "shared/text.h"

#include <cstring>

#include "protocol/charset.h"

namespace tavo_cli {

namespace {

// A field filled to its last byte has no NUL; memchr then finds nothing and the whole width is the
// text, with no read past it.
std::string fieldBytes(const char* field, std::size_t width) {
  const void* end = std::memchr(field, 0, width);
  const std::size_t length =
      end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : width;
  return std::string(field, length);
}

std::string printerToCp1250(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char byte : bytes) out.push_back(static_cast<char>(tavo::fromPrinterCharset(byte)));
  return out;
}

}  // namespace

std::string cp1250FieldToUtf8(const char* field, std::size_t width) {
  const std::string bytes = fieldBytes(field, width);
  return tavo::cp1250ToUtf8(bytes.data(), bytes.size());
}

std::string printerFieldToUtf8(const char* field, std::size_t width) {
  const std::string bytes = printerToCp1250(fieldBytes(field, width));
  return tavo::cp1250ToUtf8(bytes.data(), bytes.size());
}

namespace {

// Control bytes are tested before conversion, so only printable bytes reach the character set
// tables. With lineFeedsAsBreaks the first branch takes the line feed; without it the byte falls
// through to <LF>.
std::string visibleUtf8(const std::string& bytes, bool lineFeedsAsBreaks) {
  std::string visible;
  for (unsigned char byte : bytes) {
    if (byte == '\n' && lineFeedsAsBreaks) {
      visible += '\n';
    } else if (byte == 0x1B) {
      visible += "<ESC>";
    } else if (byte == '\r') {
      visible += "<CR>";
    } else if (byte == '\n') {
      visible += "<LF>";
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      visible += hex;
    } else {
      const char cp1250 = static_cast<char>(tavo::fromPrinterCharset(byte));
      visible += tavo::cp1250ToUtf8(&cp1250, 1);
    }
  }
  return visible;
}

}  // namespace

std::string printerBytesToVisibleUtf8(const std::string& bytes) {
  return visibleUtf8(bytes, false);
}

std::string printerTextToReadableUtf8(const std::string& bytes) { return visibleUtf8(bytes, true); }

bool putText(char* field, std::size_t width, const std::string& utf8) {
  // The width is measured in UTF-8 bytes, not letters, and one is kept for the NUL: a field of 41
  // takes 40 bytes at most.
  if (!tavo::isWellFormedUtf8(utf8.data(), utf8.size()) || utf8.size() + 1 > width) return false;
  // Clearing the whole field supplies the terminator and leaves no bytes of an earlier, longer
  // text behind it.
  std::memset(field, 0, width);
  std::memcpy(field, utf8.data(), utf8.size());
  return true;
}

// Counted after conversion because a letter such as ł is two bytes in UTF-8 but one in
// Windows-1250.
std::size_t printerLength(const std::string& utf8) {
  return tavo::utf8ToCp1250(utf8.data(), utf8.size()).size();
}

std::string formatAmount(int64_t grosze) {
  // Adding 1 before negating keeps INT64_MIN from overflowing. For -5 this is -(-4) + 1 = 5,
  // printed as "-0.05".
  const uint64_t magnitude =
      grosze < 0 ? static_cast<uint64_t>(-(grosze + 1)) + 1 : static_cast<uint64_t>(grosze);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", grosze < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return text;
}

std::optional<int64_t> parseDecimal(const std::string& text, int decimals, bool allowNegative) {
  std::size_t at = 0;
  // Kept apart from the number because "-0.05" has a whole part of 0, which cannot carry a sign.
  bool negative = false;
  if (allowNegative && at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  int64_t whole = 0;
  std::size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
    // Tested before the multiplication, so whole stays near 10^13 at most and cannot overflow
    // here.
    if (whole > 1000000000000LL) return std::nullopt;  // far beyond any till's amounts
    whole = whole * 10 + (text[at] - '0');
  }
  int64_t fraction = 0;
  int fractionDigits = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++fractionDigits) {
      if (fractionDigits == decimals) return std::nullopt;
      fraction = fraction * 10 + (text[at] - '0');
    }
    if (fractionDigits == 0) return std::nullopt;
  }
  // Refuses text with no digit before the point, such as ".5" or "-", and anything left over after
  // the number.
  if (digits == 0 || at != text.size()) return std::nullopt;
  int64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Pads the fraction to full scale: "3.5" with two decimals turns 5 into 50, and 3 * 100 + 50
  // gives 350.
  for (int i = fractionDigits; i < decimals; ++i) fraction *= 10;
  // With eight decimals the whole part alone may not fit once scaled.
  if (whole > (INT64_MAX - fraction) / scale) return std::nullopt;
  const int64_t value = whole * scale + fraction;
  return negative ? -value : value;
}

}  // namespace tavo_cli
