#include "web/png.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace tavo_sim {

namespace {

constexpr std::size_t kRasterHeader = 4;
constexpr std::size_t kStoredBlockMax = 65535;

std::uint32_t crc32(std::string_view bytes, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> values{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      values[n] = c;
    }
    return values;
  }();
  crc = ~crc;
  for (char b : bytes) crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t adler32(std::string_view bytes) {
  std::uint32_t a = 1, b = 0;
  for (char c : bytes) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
  appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type) + data;
  png += typed;
  appendBigEndian(png, crc32(typed));
}

// A zlib stream of stored blocks: no compression, nothing to get wrong.
std::string zlibStored(const std::string& data) {
  std::string stream = "\x78\x01";
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(kStoredBlockMax, data.size() - at);
    const bool last = at + length == data.size();
    stream += static_cast<char>(last ? 1 : 0);
    stream += static_cast<char>(length & 0xFF);
    stream += static_cast<char>(length >> 8);
    stream += static_cast<char>(~length & 0xFF);
    stream += static_cast<char>((~length >> 8) & 0xFF);
    stream.append(data, at, length);
    at += length;
  } while (at < data.size());
  appendBigEndian(stream, adler32(data));
  return stream;
}

}  // namespace

std::string rasterToPng(const RasterImage& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  const auto rowBytes = static_cast<std::size_t>((image.width + 7) / 8);
  std::string header;
  appendBigEndian(header, static_cast<std::uint32_t>(image.width));
  appendBigEndian(header, static_cast<std::uint32_t>(image.height));
  header +=
      std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
  std::string rows;
  rows.reserve((rowBytes + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows += '\0';
    rows.append(image.bytes, kRasterHeader + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", zlibStored(rows));
  appendChunk(png, "IEND", "");
  return png;
}

}  // namespace tavo_sim
