#pragma once
// Monochrome pictures built in the tests, as a till's logo file holds them:
// a Windows bitmap with one bit per pixel (0 a dot, 1 paper), a two-colour
// palette, rows bottom row first, each padded to 4 bytes with zero bits.
// Broken files are made from a good one by changing named header fields or
// cutting it short. Header-only, so every test program can use it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tavo {
namespace testing {

// Where the fields the printer's conversion reads sit in the file.
namespace bmp {
constexpr size_t kPixelOffsetAt = 10;
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kPlanesAt = 26;
constexpr size_t kBitsPerPixelAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kColoursUsedAt = 46;
constexpr size_t kPixelsAt = 62;  // after the headers and the palette
}  // namespace bmp

inline void putLittleEndian(std::string& bytes, size_t at, uint32_t value, size_t count) {
  if (bytes.size() < at + count) bytes.resize(at + count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The file with one header field replaced.
inline std::string withField32(std::string file, size_t at, uint32_t value) {
  putLittleEndian(file, at, value, 4);
  return file;
}
inline std::string withField16(std::string file, size_t at, uint16_t value) {
  putLittleEndian(file, at, value, 2);
  return file;
}

class MonoBitmap {
 public:
  MonoBitmap(int32_t width, int32_t height)
      : width_(width), height_(height), dots_(static_cast<size_t>(width * height), false) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // y counts from the top of the picture.
  MonoBitmap& dot(int32_t x, int32_t y) {
    dots_[index(x, y)] = true;
    return *this;
  }
  bool hasDot(int32_t x, int32_t y) const { return dots_[index(x, y)]; }

  std::string file() const {
    std::string bytes = "BM";
    const size_t stride = (rowBytes() + 3) / 4 * 4;
    const size_t size = bmp::kPixelsAt + stride * static_cast<size_t>(height_);
    putLittleEndian(bytes, 2, static_cast<uint32_t>(size), 4);
    putLittleEndian(bytes, 6, 0, 4);
    putLittleEndian(bytes, bmp::kPixelOffsetAt, bmp::kPixelsAt, 4);
    putLittleEndian(bytes, bmp::kInfoSizeAt, 40, 4);
    putLittleEndian(bytes, bmp::kWidthAt, static_cast<uint32_t>(width_), 4);
    putLittleEndian(bytes, bmp::kHeightAt, static_cast<uint32_t>(height_), 4);
    putLittleEndian(bytes, bmp::kPlanesAt, 1, 2);
    putLittleEndian(bytes, bmp::kBitsPerPixelAt, 1, 2);
    putLittleEndian(bytes, bmp::kCompressionAt, 0, 4);
    putLittleEndian(bytes, 34, static_cast<uint32_t>(stride * static_cast<size_t>(height_)), 4);
    putLittleEndian(bytes, 38, 2835, 4);  // 72 dots per inch
    putLittleEndian(bytes, 42, 2835, 4);
    putLittleEndian(bytes, bmp::kColoursUsedAt, 2, 4);
    putLittleEndian(bytes, 50, 0, 4);
    bytes += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);  // black, white
    for (int32_t y = height_ - 1; y >= 0; --y) {
      std::string row(stride, '\0');
      for (int32_t x = 0; x < width_; ++x) {
        if (!hasDot(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      }
      bytes += row;
    }
    return bytes;
  }

  // What the printer must receive: width and height most significant byte
  // first, then the rows top row first with the bits beyond the width set.
  std::string raster() const {
    std::string bytes;
    bytes += static_cast<char>(width_ >> 8);
    bytes += static_cast<char>(width_ & 0xFF);
    bytes += static_cast<char>(height_ >> 8);
    bytes += static_cast<char>(height_ & 0xFF);
    for (int32_t y = 0; y < height_; ++y) {
      std::string row(rowBytes(), '\xFF');
      for (int32_t x = 0; x < width_; ++x) {
        if (hasDot(x, y)) row[static_cast<size_t>(x / 8)] &= static_cast<char>(~(0x80 >> (x % 8)));
      }
      bytes += row;
    }
    return bytes;
  }

 private:
  size_t rowBytes() const { return static_cast<size_t>((width_ + 7) / 8); }
  size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y * width_ + x); }

  int32_t width_;
  int32_t height_;
  std::vector<bool> dots_;
};

// A logo with a frame, a diagonal and a filled block, so that every row and
// both halves differ.
inline MonoBitmap sampleLogo(int32_t width, int32_t height) {
  MonoBitmap logo(width, height);
  for (int32_t x = 0; x < width; ++x) logo.dot(x, 0).dot(x, height - 1);
  for (int32_t y = 0; y < height; ++y) logo.dot(0, y).dot(width - 1, y);
  for (int32_t i = 0; i < height && i < width; ++i) logo.dot(i, i);
  for (int32_t y = height / 4; y < height / 2; ++y) {
    for (int32_t x = width / 2; x < width * 3 / 4; ++x) logo.dot(x, y);
  }
  return logo;
}

// 384 x 128 in blocks that the virtual printer's character cells (10 x 20
// pixels for a picture this wide) show whole: the left half dark, and a
// block on the right in the middle lines.
inline MonoBitmap blockLogo() {
  MonoBitmap logo(384, 128);
  for (int32_t y = 0; y < 128; ++y) {
    for (int32_t x = 0; x < 190; ++x) logo.dot(x, y);
  }
  for (int32_t y = 60; y < 120; ++y) {
    for (int32_t x = 290; x < 380; ++x) logo.dot(x, y);
  }
  return logo;
}

// The block logo as the virtual printer prints it on its paper roll.
inline std::vector<std::string> blockLogoOnPaper() {
  const std::string left(19, '#');
  const std::string both = left + std::string(10, ' ') + std::string(9, '#');
  return {left, left, left, both, both, both, left};
}

inline std::string upperHex(const std::string& bytes) {
  std::string text;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    text += digits;
  }
  return text;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing
}  // namespace tavo
