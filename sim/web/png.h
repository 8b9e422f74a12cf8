#pragma once
// A stored graphic as a PNG image, pixel for pixel: one bit per pixel in
// grey, black where the printer prints a dot.

#include <string>

#include "core/memory_store.h"

namespace tavo_sim {

// The PNG file's bytes. The printer's rows (0 bit a dot) are already the
// rows of a one-bit grey PNG (0 black), so they go in unchanged, each after
// its filter byte, in stored (uncompressed) deflate blocks.
std::string rasterToPng(const RasterImage& image);

}  // namespace tavo_sim
