/*
 * Decodes hexadecimal text to bytes, checks those bytes as a raster image, and turns an image into
 * a checksum or a block of characters on the paper roll. A raster is four header bytes, width then
 * height with the high byte first, followed by rows padded to whole bytes. parseRaster has to
 * accept the bytes before printRaster draws them, because the pixel lookup does no bounds check of
 * its own. No state is kept between calls.
 */
#include "core/graphics.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace tavo_sim {

namespace {

constexpr std::size_t kChecksumRoom = 12294;
constexpr std::size_t kChecksumBytes = 12292;

int hexValue(char c, HexCase digits) {
  if (c >= '0' && c <= '9') return c - '0';
  const char first = digits == HexCase::Upper ? 'A' : 'a';
  if (c >= first && c <= first + 5) return c - first + 10;
  return -1;
}

// Rounds up, so a row 9 pixels wide takes 2 bytes.
std::size_t rowBytesOf(int width) { return static_cast<std::size_t>((width + 7) / 8); }

// A cleared bit is a dot, and the highest bit is the leftmost pixel: x = 10 tests mask 0x20 of the
// row's second byte.
bool isDot(const RasterImage& image, int x, int y) {
  const std::size_t at =
      4 + static_cast<std::size_t>(y) * rowBytesOf(image.width) + static_cast<std::size_t>(x / 8);
  return (static_cast<unsigned char>(image.bytes[at]) & (0x80 >> (x % 8))) == 0;
}

// A character cell is drawn when at least half of its pixels are dots.
bool cellIsDark(const RasterImage& image, int x0, int y0, int cellWidth, int cellHeight) {
  int dots = 0;
  int pixels = 0;
  for (int y = y0; y < y0 + cellHeight && y < image.height; ++y) {
    for (int x = x0; x < x0 + cellWidth && x < image.width; ++x) {
      ++pixels;
      if (isDot(image, x, y)) ++dots;
    }
  }
  // Cells cut off by the right or bottom edge are judged only by the pixels inside the image.
  return pixels > 0 && dots * 2 >= pixels;
}

}  // namespace

std::optional<Bytes> decodeHex(std::string_view text, HexCase digits) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexValue(text[i], digits);
    const int low = hexValue(text[i + 1], digits);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

bool isHexText(std::string_view text, HexCase digits) {
  for (char c : text) {
    if (hexValue(c, digits) < 0) return false;
  }
  return true;
}

std::optional<RasterImage> parseRaster(const Bytes& bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  RasterImage image;
  image.width = byteAt(0) << 8 | byteAt(1);
  image.height = byteAt(2) << 8 | byteAt(3);
  // An exact match is required, so trailing bytes are refused as well as missing ones.
  if (bytes.size() != 4 + rowBytesOf(image.width) * static_cast<std::size_t>(image.height)) {
    return std::nullopt;
  }
  image.bytes = bytes;
  return image;
}

std::string rasterChecksum(const Bytes& raster) {
  if (raster.size() > kChecksumRoom) return "ffff";
  std::vector<unsigned char> buffer(kChecksumRoom, 0xFF);
  for (std::size_t i = 0; i < raster.size(); ++i) buffer[i] = static_cast<unsigned char>(raster[i]);
  std::uint16_t sum = 0;
  for (std::size_t j = 0; j < kChecksumBytes; ++j) {
    // The shift runs from 0 to 8, so a byte moves at most into the high half and the cast loses no
    // bits.
    sum = static_cast<std::uint16_t>(sum ^ (buffer[j] << (j % 9)));
  }
  sum = static_cast<std::uint16_t>(sum + 1);
  char text[5];
  // A sum of 0x12ab gives "ab12".
  std::snprintf(text, sizeof text, "%02x%02x", sum & 0xFF, sum >> 8);
  return text;
}

void printRaster(PaperRoll& paper, std::int64_t graphicId, const RasterImage& image) {
  const int columns = static_cast<int>(PaperRoll::kWidth);
  // Rounding up keeps the block within the roll, so the margin can't go negative: width 100 gives
  // cells 3 wide, 34 columns and a margin of 3.
  const int cellWidth = image.width <= columns ? 1 : (image.width + columns - 1) / columns;
  const int cellHeight = 2 * cellWidth;
  const int blockWidth = (image.width + cellWidth - 1) / cellWidth;
  const std::string margin(static_cast<std::size_t>((columns - blockWidth) / 2), ' ');
  std::vector<std::string> lines;
  for (int y = 0; y < image.height; y += cellHeight) {
    std::string line = margin;
    for (int x = 0; x < image.width; x += cellWidth) {
      line += cellIsDark(image, x, y, cellWidth, cellHeight) ? '#' : ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  paper.printPicture(std::make_shared<const PaperPicture>(PaperPicture{graphicId, image}), lines);
}

}  // namespace tavo_sim
