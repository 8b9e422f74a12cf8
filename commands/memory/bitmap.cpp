#include "commands/memory/bitmap.h"

#include <cstring>
#include <string>

namespace tavo {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kMinInfoHeaderBytes = 40;
// Bitmap rows are padded to whole 4-byte units in the file.
constexpr uint64_t kRowUnit = 4;

// Little-endian fields read one after the other; a read past the end fails.
class FieldReader {
 public:
  FieldReader(const uint8_t* bytes, size_t size, size_t position)
      : bytes_(bytes), size_(size), position_(position) {}

  bool take16(uint32_t& value) { return take(2, value); }
  bool take32(uint32_t& value) { return take(4, value); }

 private:
  bool take(size_t count, uint32_t& value) {
    if (position_ > size_ || size_ - position_ < count) return false;
    value = 0;
    for (size_t i = count; i-- > 0;) value = (value << 8) | bytes_[position_ + i];
    position_ += count;
    return true;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t position_;
};

struct BitmapHeader {
  uint32_t pixelOffset = 0;
  uint32_t width = 0;   // low 16 bits of the file's width
  uint32_t height = 0;  // low 16 bits of the file's height
};

// The refusal `code` with its particulars, for the caller's reason.
int32_t refuse(int32_t code, std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
  return code;
}

int32_t readFileHeader(const uint8_t* file, size_t size, BitmapHeader& header, std::string* why) {
  if (size < 2 || file[0] != 'B' || file[1] != 'M') {
    return refuse(kBitmapNotABitmap, why, "not a bitmap (it does not start with \"BM\")");
  }
  FieldReader fields(file, size, 2);
  uint32_t fileSize = 0;
  uint32_t reserved = 0;
  if (!fields.take32(fileSize) || !fields.take16(reserved) || !fields.take16(reserved) ||
      !fields.take32(header.pixelOffset) || header.pixelOffset == 0) {
    return refuse(kBitmapNotABitmap, why,
                  "not a bitmap (its file header is cut short or places no pixel data)");
  }
  return 0;
}

int32_t readInfoHeader(const uint8_t* file, size_t size, BitmapHeader& header, std::string* why) {
  FieldReader fields(file, size, kFileHeaderBytes);
  uint32_t headerSize = 0, width = 0, height = 0, planes = 0, bitsPerPixel = 0, compression = 0;
  uint32_t imageSize = 0, xResolution = 0, yResolution = 0, coloursUsed = 0, important = 0;
  if (!fields.take32(headerSize) || headerSize < kMinInfoHeaderBytes || !fields.take32(width) ||
      !fields.take32(height) || !fields.take16(planes) || !fields.take16(bitsPerPixel) ||
      !fields.take32(compression) || !fields.take32(imageSize) || !fields.take32(xResolution) ||
      !fields.take32(yResolution) || !fields.take32(coloursUsed) || !fields.take32(important)) {
    return refuse(kBitmapUnsupported, why,
                  "not a bitmap the printer takes (its information header is cut short or older "
                  "than the 40-byte one)");
  }
  if (planes != 1 || bitsPerPixel != 1 || compression != 0 ||
      (coloursUsed != 0 && coloursUsed != 2)) {
    return refuse(kBitmapUnsupported, why,
                  "not a one-bit uncompressed bitmap (bits per pixel " +
                      std::to_string(bitsPerPixel) + ", compression " +
                      std::to_string(compression) + ", colours " + std::to_string(coloursUsed) +
                      ", planes " + std::to_string(planes) + ")");
  }
  // A top-down file's negative height becomes a huge one here, which the
  // size check then refuses.
  header.width = width & 0xFFFF;
  header.height = height & 0xFFFF;
  return 0;
}

size_t rowBytesOf(uint32_t width) { return (width + 7) / 8; }

// One file row into its place. Bytes the file does not have stay as they
// were.
void copyRow(const uint8_t* file, size_t size, uint64_t rowStart, uint32_t width, uint8_t* target) {
  const size_t rowBytes = rowBytesOf(width);
  if (rowStart < size) {
    const uint64_t available = size - rowStart;
    const size_t taken = available < rowBytes ? static_cast<size_t>(available) : rowBytes;
    std::memcpy(target, file + rowStart, taken);
  }
  const uint32_t usedBits = width % 8;
  if (rowBytes > 0 && usedBits != 0) target[rowBytes - 1] |= static_cast<uint8_t>(0xFF >> usedBits);
}

}  // namespace

int32_t convertBitmap(const uint8_t* file, size_t size, uint8_t* result, size_t room,
                      size_t& imageSize) {
  return convertBitmap(file, size, result, room, imageSize, nullptr);
}

int32_t convertBitmap(const uint8_t* file, size_t size, uint8_t* result, size_t room,
                      size_t& imageSize, std::string* why) {
  BitmapHeader header;
  if (const int32_t refused = readFileHeader(file, size, header, why)) return refused;
  if (const int32_t refused = readInfoHeader(file, size, header, why)) return refused;

  const std::string dimensions =
      std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
  // A picture without a pixel would go to the printer as a blank graphic.
  if (header.width == 0 || header.height == 0) {
    return refuse(kBitmapNotABitmap, why, "an empty image of " + dimensions);
  }
  const size_t rowBytes = rowBytesOf(header.width);
  const uint64_t converted = uint64_t{header.height} * rowBytes + kRasterHeaderBytes;
  if (converted > room) {
    return refuse(kBitmapTooLarge, why,
                  "too large: its image of " + dimensions + " takes " + std::to_string(converted) +
                      " bytes, more than the " + std::to_string(room) + " it may take");
  }
  // Pixel data that would start at or beyond the end of what was read is
  // not there at all.
  if (header.pixelOffset >= size) {
    return refuse(kBitmapNotABitmap, why,
                  "no pixel data (it would start at byte " + std::to_string(header.pixelOffset) +
                      " of the " + std::to_string(size) + " bytes read)");
  }

  result[0] = static_cast<uint8_t>(header.width >> 8);
  result[1] = static_cast<uint8_t>(header.width);
  result[2] = static_cast<uint8_t>(header.height >> 8);
  result[3] = static_cast<uint8_t>(header.height);
  const uint64_t stride = (rowBytes + kRowUnit - 1) / kRowUnit * kRowUnit;
  // The file's rows come bottom row first; the raster's top row first.
  for (uint32_t row = 0; row < header.height; ++row) {
    uint8_t* target = result + kRasterHeaderBytes + (header.height - 1 - row) * rowBytes;
    copyRow(file, size, header.pixelOffset + row * stride, header.width, target);
  }
  imageSize = static_cast<size_t>(converted);
  return 0;
}

}  // namespace tavo
