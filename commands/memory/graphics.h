#pragma once
// Graphics kept by the printer under a numeric identifier (a logo printed
// on receipts): the start and end frames of an upload, the upload of a
// bitmap file in hexadecimal pieces, the printer's "^f" answer about a
// stored graphic, the same checksum computed over a local file, and "^c".
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// The room code 37 converts into; its checksum covers the first 12,292 bytes.
constexpr size_t kChecksumImageRoom = 12294;
constexpr size_t kUploadImageRoom = 32768;  // the largest raster image code 34 sends
constexpr size_t kGraphicPieceChars = 128;

int32_t sendGraphicStart(OnlineFDev& device, GraphicRecord& record);  // "1;^F", bytes written
int32_t sendGraphicEnd(OnlineFDev& device, GraphicRecord& record);    // "10;^F", bytes written
// The bitmap at `path` in "0;^F" data frames: 0 when every piece went out,
// -1 when the file gives no raster image (nothing is sent then) or a piece
// could not be written (the pieces after it are not sent).
int32_t uploadGraphic(OnlineFDev& device, GraphicRecord& record);
// The "^f" answer's number into answerNumber and its checksum into
// checksumText; 0 whether an answer came or not (the record stays as it
// was without the tag).
int32_t readGraphicAnswer(OnlineFDev& device, GraphicRecord& record);
// The checksum of the bitmap at `path` into checksumText; 0, or 0xFFFF
// with "ffff" when the file gives no raster image. Nothing is sent.
int32_t computeGraphicFileChecksum(OnlineFDev& device, GraphicRecord& record);
int32_t sendGraphicText(OnlineFDev& device, GraphicText& record);  // "1^c", bytes written

// The 16-bit checksum of a raster image placed at the start of a buffer of
// kChecksumImageRoom bytes that was filled with 0xFF.
uint16_t graphicChecksum(const uint8_t* buffer);

}  // namespace tavo
