#pragma once
// The printer's raster form of a monochrome picture, made from a Windows
// bitmap file with one bit per pixel: width and height (most significant
// byte first), then the pixel rows from top to bottom, ceil(width / 8)
// bytes each, the leftmost pixel in the top bit, the bits beyond the width
// set to 1. The palette is not consulted: the bits go as the file has them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

// Why a file gives no raster image.
constexpr int32_t kBitmapNotABitmap = -10;  // no "BM", a short file header, no pixel data, no pixel
constexpr int32_t kBitmapUnsupported = -11;     // not one bit per pixel uncompressed, short header
constexpr int32_t kBitmapTooLarge = -12;        // the image does not fit the room for it
constexpr size_t kRasterHeaderBytes = 4;        // width and height
constexpr size_t kBitmapFileReadLimit = 32768;  // what is read of a bitmap file

// Converts the `size` bytes of a bitmap file at `file` into `result`, which
// has `room` bytes. 0 and the image's size in `imageSize` when it fits,
// otherwise one of the errors above. Reads nothing outside the file's bytes
// and writes nothing outside the first `imageSize` bytes of `result`
// (nothing at all on an error); the bytes of rows the file ends before are
// left as `result` had them.
int32_t convertBitmap(const uint8_t* file, size_t size, uint8_t* result, size_t room,
                      size_t& imageSize);
// The same, with what is wrong with a refused file in `why` ("not a
// one-bit uncompressed bitmap (24 bits per pixel, ...)").
int32_t convertBitmap(const uint8_t* file, size_t size, uint8_t* result, size_t room,
                      size_t& imageSize, std::string* why);

}  // namespace tavo
