#pragma once
// Graphics as the virtual printer handles them: the hexadecimal text the
// pieces carry, the raster image it decodes to, the image's checksum (the
// one the library computes over a bitmap file), and the picture on paper.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/memory_store.h"
#include "core/paper_roll.h"

namespace tavo_sim {

enum class HexCase { Upper, Lower };

// Two digits per byte in the given case only; none for anything else.
std::optional<Bytes> decodeHex(std::string_view text, HexCase digits);
// Only hexadecimal digits of the given case (a piece may end inside a byte).
bool isHexText(std::string_view text, HexCase digits);

// A raster image whose size matches its width and height; none otherwise.
std::optional<RasterImage> parseRaster(const Bytes& bytes);

// Four lower-case hexadecimal digits, low byte first: the 16-bit checksum
// of the image placed at the start of 12,294 bytes of 0xFF; "ffff" for an
// image that does not fit there.
std::string rasterChecksum(const Bytes& raster);

// The picture as a block of characters, '#' where its dots are, scaled to
// the roll's 40 columns (a character is twice as tall as it is wide) and
// centred; the roll keeps the picture itself with those lines.
void printRaster(PaperRoll& paper, std::int64_t graphicId, const RasterImage& image);

}  // namespace tavo_sim
