#include "commands/edocs/e_settings.h"

#include "protocol/answer.h"
#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendIntParameter;
using fields::appendNumberField;
using fields::finishAndSend;
using fields::kCr;
using fields::kSlash;

namespace {

// For queries without parameters; the mnemonic is the whole content of the frame.
int32_t sendBare(OnlineFDev& device, const char* mnemonic) {
  beginFrame(device);
  appendRaw(device, mnemonic);
  return finishAndSend(device);
}

}  // namespace

int32_t sendCert(OnlineFDev& device, CertRequest& record) {
  beginFrame(device);
  appendRaw(device, "@CERT");
  appendNumberField(device, record.number1);
  appendNumberField(device, record.number2);
  appendNumberField(device, record.number3);
  appendRaw(device, boundedText(record.text));
  appendRaw(device, kCr);
  return finishAndSend(device);
}

// Both flags are always sent, and they also decide which of the two values follow the text.
int32_t setEmf(OnlineFDev& device, EmfRecord& record) {
  beginFrame(device);
  appendIntParameter(device, record.flag1);
  appendIntParameter(device, record.flag2);
  appendRaw(device, "@EMF");
  appendRaw(device, boundedText(record.text));
  appendRaw(device, kCr);
  // Not symmetric: without flag1 its number goes with its slash, without
  // flag2 only the number, so the frame always ends with one '/'.
  if (record.flag1 != 0) appendNumberField(device, record.value1);
  // With value1 5 and value2 7 the frame ends in "5/7/" when both flags are set, "5//" with flag1
  // alone, "7/" with flag2 alone and "/" with neither.
  if (record.flag2 != 0) appendInt(device, record.value2);
  appendRaw(device, kSlash);
  return finishAndSend(device);
}

int32_t requestEmf(OnlineFDev& device) { return sendBare(device, "?EMF"); }

int32_t readEmf(OnlineFDev& device, EmfRecord& record) {
  if (!readTaggedAnswer(device, "?EMF")) return resultOfAnAlwaysSucceedingReader(device);
  copyToField(record.text, nextLine(device));
  record.value1 = nextInt(device);
  record.value2 = nextInt(device);
  return 0;
}

int32_t setEpng(OnlineFDev& device, EpngRecord& record) {
  beginFrame(device);
  appendRaw(device, "@EPNG");
  appendNumberField(device, record.value1);
  appendNumberField(device, record.value2);
  appendNumberField(device, record.value3);
  return finishAndSend(device);
}

int32_t requestEpng(OnlineFDev& device) { return sendBare(device, "?EPNG"); }

int32_t readEpng(OnlineFDev& device, EpngRecord& record) {
  if (!readTaggedAnswer(device, "?EPNG")) return resultOfAnAlwaysSucceedingReader(device);
  record.value1 = nextInt(device);
  record.value2 = nextInt(device);
  record.value3 = nextInt(device);
  return 0;
}

}  // namespace tavo
