#pragma once
// What the printer keeps besides its sales: graphics under their
// identifiers, files under their names, and the upload of each that is in
// progress. Graphics and files arrive in pieces that must follow each
// other without a gap or an overlap.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/bytes.h"

namespace tavo_sim {

// The printer's raster form: width and height (most significant byte
// first), then the rows top row first, ceil(width / 8) bytes each; a 0 bit
// is a dot.
struct RasterImage {
  int width = 0;
  int height = 0;
  Bytes bytes;  // the whole image, its four header bytes included
};

struct GraphicUpload {
  std::int64_t graphicId = 0;
  std::optional<std::int64_t> total;  // hexadecimal characters, as the first piece says
  std::string hex;                    // the pieces so far, in order
  bool refused = false;               // a piece was refused: the graphic will be too
};

struct FileUpload {
  std::string name;
  std::int64_t total = 0;  // bytes
  Bytes bytes;
};

struct MemoryStore {
  std::map<std::int64_t, RasterImage> graphics;
  std::optional<GraphicUpload> graphicUpload;
  std::map<std::string, Bytes> files;
  std::optional<FileUpload> fileUpload;
};

}  // namespace tavo_sim
