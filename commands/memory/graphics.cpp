#include "commands/memory/graphics.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/memory/bitmap.h"
#include "commands/memory/file_refusal.h"
#include "common/bounded_text.h"
#include "platform/filesystem_reader.h"
#include "protocol/answer.h"
#include "protocol/frame_fields.h"
#include "protocol/hex_text.h"

namespace tavo {

namespace {

using fields::kCr;
using fields::kSlash;

constexpr int32_t kFailed = -1;
constexpr int32_t kChecksumFailed = 0xFFFF;
constexpr size_t kChecksumBytes = 12292;
constexpr uint8_t kNoDots = 0xFF;

// "TYPE;^F" and the five numbers of a data frame, then CR and the graphic's
// identifier. The start and end frames carry five zeros.
void beginGraphicFrame(OnlineFDev& device, const char* type) {
  beginFrame(device);
  appendRaw(device, type);
  appendRaw(device, ";^F");
}

void endGraphicFrame(OnlineFDev& device, int32_t graphicId) {
  appendRaw(device, kCr);
  appendInt(device, graphicId);
  appendRaw(device, kSlash);
}

int32_t sendEmptyGraphicFrame(OnlineFDev& device, const char* type, int32_t graphicId) {
  beginGraphicFrame(device, type);
  // The fifth zero stands where a data frame has its hexadecimal text.
  appendRaw(device, "0/0/0/0/0");
  endGraphicFrame(device, graphicId);
  return fields::finishAndSend(device);
}

// Total, offset and length all count hexadecimal characters, not image bytes. An image of 150
// bytes gives 300 characters and three frames: 0/300/0/128/, 0/300/128/128/ and 0/300/256/44/,
// each followed by its text. substr shortens the last piece by itself.
int32_t sendGraphicPiece(OnlineFDev& device, int32_t graphicId, const std::string& hex,
                         size_t offset) {
  const std::string piece = hex.substr(offset, kGraphicPieceChars);
  beginGraphicFrame(device, "0");
  appendRaw(device, "0/");
  appendInt64(device, static_cast<int64_t>(hex.size()));
  appendRaw(device, kSlash);
  appendInt64(device, static_cast<int64_t>(offset));
  appendRaw(device, kSlash);
  appendInt64(device, static_cast<int64_t>(piece.size()));
  appendRaw(device, kSlash);
  appendRaw(device, piece);
  endGraphicFrame(device, graphicId);
  return fields::finishAndSend(device);
}

// At most the first `limit` bytes of the file at `path`; false when it does
// not open, with the reason decided.
bool readFileStart(OnlineFDev& device, const std::string& path, size_t limit,
                   std::vector<uint8_t>& bytes) {
  FileReader file;
  if (!file.open(path)) {
    refuseFile(device, path, file.problemText());
    return false;
  }
  bytes.resize(limit);
  bytes.resize(file.read(bytes.data(), bytes.size()));
  return true;
}

// The bitmap at the record's path converted into `image` (filled with 0xFF
// first, `room` bytes); false when the file does not open or convert, with
// the reason decided: the file and what is wrong with it.
bool convertBitmapFile(OnlineFDev& device, const GraphicRecord& record, size_t room,
                       std::vector<uint8_t>& image, size_t& imageSize) {
  const std::string path = boundedText(record.path);
  std::vector<uint8_t> file;
  if (!readFileStart(device, path, kBitmapFileReadLimit, file)) return false;
  image.assign(room, kNoDots);
  std::string why;
  if (convertBitmap(file.data(), file.size(), image.data(), room, imageSize, &why) != 0) {
    refuseFile(device, path, why);
    return false;
  }
  return true;
}

void storeChecksumText(GraphicRecord& record, uint16_t value) {
  char text[5];
  // The low byte comes first: 0x1234 is stored as "3412". Four digits and the terminating zero
  // fill the five characters exactly.
  std::snprintf(text, sizeof text, "%02x%02x", value & 0xFF, value >> 8);
  copyToField(record.checksumText, text);
}

}  // namespace

int32_t sendGraphicStart(OnlineFDev& device, GraphicRecord& record) {
  return sendEmptyGraphicFrame(device, "1", record.graphicId);
}

int32_t sendGraphicEnd(OnlineFDev& device, GraphicRecord& record) {
  return sendEmptyGraphicFrame(device, "10", record.graphicId);
}

int32_t uploadGraphic(OnlineFDev& device, GraphicRecord& record) {
  std::vector<uint8_t> image;
  size_t imageSize = 0;
  if (!convertBitmapFile(device, record, kUploadImageRoom, image, imageSize)) return kFailed;
  const std::string hex = hexText(image.data(), imageSize, HexDigits::upper);
  for (size_t offset = 0; offset < hex.size(); offset += kGraphicPieceChars) {
    // A piece that did not go out leaves a gap the printer would refuse the
    // graphic for; the rest is not worth sending.
    if (sendGraphicPiece(device, record.graphicId, hex, offset) <= 0) return kFailed;
  }
  return 0;
}

int32_t readGraphicAnswer(OnlineFDev& device, GraphicRecord& record) {
  if (!readAnswerSkippingZ(device)) return resultOfAnAlwaysSucceedingReader(device);
  const size_t tag = findInAnswer(device, "^f");
  if (tag == std::string::npos) {
    noteMissingTag(device, "^f");
    return resultOfAnAlwaysSucceedingReader(device);
  }
  device.answerPos = static_cast<int32_t>(tag + 2);
  nextField(device);
  record.answerNumber = nextInt(device);
  nextField(device);
  nextField(device);
  copyToField(record.checksumText, nextField(device).substr(0, 4));
  return 0;
}

uint16_t graphicChecksum(const uint8_t* buffer) {
  uint16_t sum = 0;
  for (size_t j = 0; j < kChecksumBytes; ++j) {
    // The shift runs from 0 to 8 and then starts again, so a byte reaches at most 0xFF00 and fits
    // 16 bits. If only buffer[0] and buffer[8] were 1 and the rest 0, the sum would be 0x0101 and
    // the result 0x0102.
    sum = static_cast<uint16_t>(sum ^ (buffer[j] << (j % 9)));
  }
  return static_cast<uint16_t>(sum + 1);
}

int32_t computeGraphicFileChecksum(OnlineFDev& device, GraphicRecord& record) {
  std::vector<uint8_t> image;
  size_t imageSize = 0;
  if (!convertBitmapFile(device, record, kChecksumImageRoom, image, imageSize)) {
    storeChecksumText(record, kChecksumFailed);
    return kChecksumFailed;
  }
  storeChecksumText(record, graphicChecksum(image.data()));
  return 0;
}

int32_t sendGraphicText(OnlineFDev& device, GraphicText& record) {
  beginFrame(device);
  appendRaw(device, "1^c");
  appendInt(device, record.graphicId);
  appendRaw(device, kCr);
  fields::appendTextLine(device, record.text);
  return fields::finishAndSend(device);
}

}  // namespace tavo
