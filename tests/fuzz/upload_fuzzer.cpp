// Fuzz target: files of any bytes where the caller said a bitmap or a file
// to upload is. Either the bitmap conversion itself, with the file's bytes
// and the result in heap buffers of exactly their sizes, held to its
// promises (nothing written on a refusal, nothing beyond the image, an
// image as large as its header says); or the file on disk through the codes
// that read one (37 checksum, 34 graphic upload, 39 file upload), with a
// record of exactly its size and the printer answering with any bytes.
//
// The input: MODE (bits 0-1: conversion, 37, 34, 39; bits 2-3: for the
// conversion the room for the image: the upload's, the checksum's, 4 + N
// or N bytes; for the codes the path: the file (0, 1), its folder, a
// missing file), for the codes ID (the graphic or upload flag), NAME (13
// bytes, the printer's file name) and ANSWER LENGTH (two bytes) with the
// printer's bytes; then N (two bytes) for the conversion's last two rooms;
// the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/memory/bitmap.h"
#include "commands/memory/graphics.h"
#include "commands/sales/amount_check.h"
#include "common/bounded_text.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_folder.h"
#include "tavo.h"
#include "unit/scripted_transport.h"

namespace {

using tavo::fuzzing::fuzzCheck;
using tavo::fuzzing::FuzzInput;
using tavo::fuzzing::ScratchFolder;

enum Mode { conversion = 0, checksumCode = 1, graphicUploadCode = 2, fileUploadCode = 3 };
enum PathKind { theFile = 0, theFileAgain = 1, itsFolder = 2, missingFile = 3 };

constexpr uint8_t kUntouched = 0xA5;

size_t roomFor(int choice, FuzzInput& input) {
  switch (choice) {
    case 0:
      return tavo::kUploadImageRoom;
    case 1:
      return tavo::kChecksumImageRoom;
    case 2:
      return tavo::kRasterHeaderBytes + input.word();
    default:
      return input.word();
  }
}

void convert(int roomChoice, FuzzInput& input) {
  const size_t room = roomFor(roomChoice, input);
  const std::string rest = input.rest();
  const std::vector<uint8_t> file(rest.begin(), rest.end());
  std::vector<uint8_t> result(room, kUntouched);
  size_t imageSize = 0;
  const int32_t outcome =
      tavo::convertBitmap(file.data(), file.size(), result.data(), room, imageSize);
  const auto untouchedFrom = [&result](size_t start) {
    return std::all_of(result.begin() + static_cast<std::ptrdiff_t>(start), result.end(),
                       [](uint8_t byte) { return byte == kUntouched; });
  };
  if (outcome != 0) {
    fuzzCheck(outcome == tavo::kBitmapNotABitmap || outcome == tavo::kBitmapUnsupported ||
                  outcome == tavo::kBitmapTooLarge,
              "a refusal is one of the documented ones");
    fuzzCheck(untouchedFrom(0), "a refused bitmap writes nothing");
    return;
  }
  fuzzCheck(imageSize >= tavo::kRasterHeaderBytes && imageSize <= room, "the image fits its room");
  const size_t width = static_cast<size_t>(result[0]) << 8 | result[1];
  const size_t height = static_cast<size_t>(result[2]) << 8 | result[3];
  fuzzCheck(imageSize == tavo::kRasterHeaderBytes + height * ((width + 7) / 8),
            "the image is as large as its header says");
  fuzzCheck(untouchedFrom(imageSize), "nothing is written beyond the image");
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

template <typename Record>
void runCode(int32_t code, Record& record, const std::string& answers) {
  tavo::testing::ScriptedTransport* transport = tavo::testing::installScriptedDevice(1);
  transport->serve(answers);
  tavo_ioctrl(code, &record, 0, 0);
  tavo::theDevice.reset();
  tavo::clearTransactionState();
}

void upload(Mode mode, PathKind pathKind, FuzzInput& input) {
  static ScratchFolder folder("upload");
  const int32_t id = input.byte();
  const std::string name = input.bytes(13);
  const std::string answers = input.bytes(input.word());
  const std::string filePath = (folder.path() / "file.bin").string();
  if (!writeFile(filePath, input.rest())) return;
  std::string path = filePath;
  if (pathKind == itsFolder) path = folder.path().string();
  if (pathKind == missingFile) path = filePath + ".missing";

  if (mode == fileUploadCode) {
    auto record = std::make_unique<FileUploadRecord>();
    record->uploadFlag = id;
    std::memcpy(record->fileName, name.data(), std::min(name.size(), sizeof record->fileName));
    tavo::copyToField(record->path, path);
    runCode(TAVO_CODE_FILE_UPLOAD, *record, answers);
    return;
  }
  auto record = std::make_unique<GraphicRecord>();
  record->graphicId = id;
  tavo::copyToField(record->path, path);
  runCode(mode == checksumCode ? TAVO_CODE_GRAPHIC_FILE_CHECKSUM : TAVO_CODE_GRAPHIC_UPLOAD,
          *record, answers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t options = input.byte();
  const Mode mode = static_cast<Mode>(options & 3);
  const int choice = (options >> 2) & 3;
  if (mode == conversion) {
    convert(choice, input);
  } else {
    upload(mode, static_cast<PathKind>(choice), input);
  }
  return 0;
}
