/*
 * Sends a disk file to the printer as a run of frames of hexadecimal text, and asks for the
 * printer's status after each one, so a refused piece stops the upload before the next is read.
 * The same frame builder also serves a single frame with the caller's flag and no data. Apart from
 * that, a caller can send its own command text as a frame and fetch the answer unparsed; those are
 * two separate calls that share only the device.
 */
#include "commands/memory/file_upload.h"

#include <string>

#include "platform/filesystem_reader.h"
#include "protocol/answer.h"
#include "protocol/bounded_text.h"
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

bool printerExecutedLastCommand(OnlineFDev& device) {
  // The verdict rests on lastCommandOK alone, so enq is initialised before the status is read into
  // it.
  EnqStatus enq{};
  sendEnq(device);
  readEnq(device, enq);
  return enq.lastCommandOK == 1;
}

}  // namespace

int32_t uploadFile(OnlineFDev& device, FileUploadRecord& record) {
  FileReader file;
  if (!file.open(boundedText(record.path))) return kFailed;
  const uint64_t total = file.size();
  uint8_t piece[kFilePieceBytes];
  for (uint64_t sent = 0; sent < total;) {
    const uint64_t left = total - sent;
    const size_t wanted = left < kFilePieceBytes ? static_cast<size_t>(left) : kFilePieceBytes;
    // A file that shrank while it was read would otherwise end in a piece
    // the printer never gets.
    const size_t got = file.read(piece, wanted);
    if (got == 0) return kFailed;
    const int32_t flag = sent == 0 ? kFirstPiece : kLaterPiece;
    if (sendUploadFrame(device, flag, total, record.fileName,
                        hexText(piece, got, HexDigits::lower)) <= 0) {
      return kFailed;
    }
    if (!printerExecutedLastCommand(device)) return kFailed;
    // Advances by what was read, not by what was wanted: a short read only makes this piece
    // smaller, and the next one starts where it stopped.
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
