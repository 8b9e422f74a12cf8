#include "commands/device/display.h"

#include <string>

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {

namespace {

constexpr int32_t kWithChecksum = 1;
constexpr int32_t kWithoutChecksum = 0;
constexpr const char* kETag = "#Z";

// Type 2 with the text Hi and the mnemonic $d gives 2$dHi. Only the text goes through the
// printer's text encoding.
int32_t sendTypedText(OnlineFDev& device, const DisplayText& record, const char* mnemonic,
                      int32_t withChecksum) {
  beginFrame(device);
  appendInt(device, record.type);
  appendRaw(device, mnemonic);
  appendPrinterText(device, record.text);
  endFrame(device, withChecksum);
  return sendRequest(device);
}

}  // namespace

int32_t sendDisplaySignal(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "1$d");
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t sendDisplayText(OnlineFDev& device, DisplayText& record) {
  return sendTypedText(device, record, "$d", kWithoutChecksum);
}

int32_t sendDisplayTextWithChecksum(OnlineFDev& device, DisplayText& record) {
  return sendTypedText(device, record, "!d", kWithChecksum);
}

int32_t sendEQuery(OnlineFDev& device, EQuery& record) {
  beginFrame(device);
  appendInt(device, record.eNumber);
  appendRaw(device, "#e");
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t readEAnswer(OnlineFDev& device, EQuery& record) {
  // The answer awaited is itself a "#Z" frame: it is read, not skipped,
  // and taken only whole.
  const std::string* answer = readAnswer(device);
  if (answer == nullptr || device.answerEnd != AnswerEnd::whole) return 0;
  const size_t frameStart = findInAnswer(device, "P");
  if (frameStart == std::string::npos) return 0;
  device.answerPos = static_cast<int32_t>(frameStart + 1);

  const bool tagged = findInAnswer(device, kETag) != std::string::npos;
  copyToField(record.eParams, fieldUntil(device, kETag));
  if (!tagged) {
    noteMissingTag(device, kETag);
    return 0;
  }
  copyToField(record.eText, fieldUntil(device, static_cast<char>(kEsc)));
  return 1;
}

}  // namespace tavo
