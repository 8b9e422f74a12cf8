#include "commands/memory/file_upload.h"

#include <cstdio>
#include <string>

#include "commands/memory/file_refusal.h"
#include "common/bounded_text.h"
#include "platform/filesystem_reader.h"
#include "protocol/answer.h"
#include "protocol/frame_fields.h"
#include "protocol/hex_text.h"
#include "protocol/status.h"

namespace tavo {

namespace {

using fields::kCr;
using fields::kSlash;

constexpr int32_t kFailed = -1;
constexpr int32_t kFirstPiece = 0;
constexpr int32_t kLaterPiece = 1;
constexpr int32_t kFrameWithChecksum = 1;
constexpr int32_t kFrameWithoutChecksum = 0;

// FLAG ";0@A" TOTAL "/" LENGTH "/" NAME CR DATA CR: the name goes as the
// caller wrote it, the data is hexadecimal text.
int32_t sendUploadFrame(OnlineFDev& device, int32_t flag, uint64_t total, const char (&name)[13],
                        const std::string& data) {
  beginFrame(device);
  appendInt(device, flag);
  appendRaw(device, ";0@A");
  appendInt64(device, static_cast<int64_t>(total));
  appendRaw(device, kSlash);
  // LENGTH counts hexadecimal characters while TOTAL counts file bytes: a 1500-byte file read in
  // full pieces goes out as 1500/2048 and then 1500/952.
  appendInt64(device, static_cast<int64_t>(data.size()));
  appendRaw(device, kSlash);
  appendRaw(device, boundedText(name));
  appendRaw(device, kCr);
  appendRaw(device, data);
  appendRaw(device, kCr);
  return fields::finishAndSend(device);
}

// Whether the printer executed the frame of piece `piece` (from 1); when it
// says it did not, that is noted (a status check or an error query may
// still tell more).
bool printerExecutedPiece(OnlineFDev& device, uint64_t piece) {
  EnqStatus enq{};
  sendEnq(device);
  if (readEnq(device, enq) == 0) return false;
  if (enq.lastCommandOK == 1) return true;
  char text[96];
  std::snprintf(text, sizeof text,
                "the printer did not execute piece %llu of the file (ENQ 0x%02x)",
                static_cast<unsigned long long>(piece),
                static_cast<unsigned>(0x60 | enq.bit3 << 3 | enq.lastCommandOK << 2 |
                                      enq.bit1 << 1 | enq.bit0));
  noteReason(device, TAVO_REASON_NOT_READY, text);
  return false;
}

}  // namespace

int32_t uploadFile(OnlineFDev& device, FileUploadRecord& record) {
  const std::string path = boundedText(record.path);
  FileReader file;
  if (!file.open(path)) {
    refuseFile(device, path, file.problemText());
    return kFailed;
  }
  const uint64_t total = file.size();
  uint8_t piece[kFilePieceBytes];
  for (uint64_t sent = 0; sent < total;) {
    const uint64_t left = total - sent;
    const size_t wanted = left < kFilePieceBytes ? static_cast<size_t>(left) : kFilePieceBytes;
    // A file that shrank while it was read would otherwise end in a piece
    // the printer never gets.
    const size_t got = file.read(piece, wanted);
    if (got == 0) {
      refuseFile(
          device, path,
          "could be read only up to byte " + std::to_string(sent) + " of " + std::to_string(total));
      return kFailed;
    }
    const int32_t flag = sent == 0 ? kFirstPiece : kLaterPiece;
    if (sendUploadFrame(device, flag, total, record.fileName,
                        hexText(piece, got, HexDigits::lower)) <= 0) {
      return kFailed;
    }
    if (!printerExecutedPiece(device, sent / kFilePieceBytes + 1)) return kFailed;
    sent += got;
  }
  return 0;
}

int32_t sendFileUploadFrame(OnlineFDev& device, FileUploadRecord& record) {
  return sendUploadFrame(device, record.uploadFlag, 0, record.fileName, std::string());
}

int32_t sendRawFrame(OnlineFDev& device, RawFrameRecord& record) {
  beginFrame(device);
  appendPrinterText(device, record.commandText);
  if (record.checksumMode == kFrameWithoutChecksum || record.checksumMode == kFrameWithChecksum) {
    endFrame(device, record.checksumMode);
  }
  return sendRequest(device);
}

int32_t readRawAnswer(OnlineFDev& device, RawFrameRecord& record) {
  if (!readAnswerSkippingZ(device)) return 0;
  const std::string& answer = device.answerBuffer;
  const size_t from = static_cast<size_t>(device.answerPos);
  const size_t end = answer.find('\\', from);
  // Without a backslash, end is npos and substr runs to the end of the answer. With answerPos 2
  // and a backslash at 10, eight characters are copied.
  copyToField(record.answerText, answer.substr(from, end == std::string::npos ? end : end - from));
  return 1;
}

}  // namespace tavo
