#pragma once
// Files sent from the caller's disk to the printer in "@A" frames, and the
// caller's own frames with their raw answers.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

constexpr size_t kFilePieceBytes = 1024;

// The file at `path` stored by the printer as `fileName`: 0 when every piece
// was executed (an empty file sends nothing), -1 when the file does not
// open or cannot be read to its end, a piece is not written or the printer
// reports a piece as not executed (the pieces before it stay sent).
int32_t uploadFile(OnlineFDev& device, FileUploadRecord& record);
// One "@A" frame with the caller's flag, no data; the bytes written.
int32_t sendFileUploadFrame(OnlineFDev& device, FileUploadRecord& record);

// The caller's command text as a frame, ended as checksumMode says (0 no
// checksum, 1 with checksum, anything else: no frame end); the bytes written.
int32_t sendRawFrame(OnlineFDev& device, RawFrameRecord& record);
// The next answer that is not a "#Z" frame, as received up to its first
// '\', into answerText (at most 4095 bytes); 1 when one came, else 0 with
// answerText untouched.
int32_t readRawAnswer(OnlineFDev& device, RawFrameRecord& record);

}  // namespace tavo
