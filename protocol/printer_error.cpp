#include "protocol/printer_error.h"

#include "protocol/answer.h"
#include "protocol/encoding.h"
#include "protocol/error_table.h"
#include "protocol/frame.h"

namespace tavo {

int32_t sendErrorQuery(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "#n");
  endFrame(device, 0);
  return sendRequest(device);
}

int32_t readErrorCode(OnlineFDev& device, ErrorCodeAnswer& record) {
  if (!readTaggedAnswer(device, "#E")) return 0;
  record.code = nextInt(device);
  return 1;
}

int32_t readErrorIntoLastError(OnlineFDev& device, LastError& lastError) {
  const std::string* answer = readAnswer(device);
  if (answer == nullptr) return 0;
  // Silence is an answer that holds no number; half an answer holds none
  // to trust either, and must not leave an earlier error's in the record.
  const bool silent = answer->empty() && !answerCameBroken(device);
  if (!silent && !skipZFrames(device)) {
    if (answerCameBroken(device)) {
      lastError.code = -1;
      translateError(lastError);
    }
    return 0;
  }
  const size_t tag = findInAnswer(device, "#E");
  if (tag != std::string::npos) device.answerPos = static_cast<int32_t>(tag + 2);
  lastError.code = nextInt(device);
  return 1;
}

void translateError(LastError& lastError) {
  translateError(lastError.code, lastError.message, sizeof lastError.message);
}

}  // namespace tavo
