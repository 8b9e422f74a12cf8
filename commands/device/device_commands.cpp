#include "commands/device/device_commands.h"

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {

namespace {

constexpr int32_t kWithChecksum = 1;
constexpr int32_t kWithoutChecksum = 0;
constexpr char kCr = '\r';

// A frame of a mnemonic alone.
int32_t sendBare(OnlineFDev& device, const char* mnemonic, int32_t withChecksum) {
  // beginFrame has to come before the first append and endFrame after the last, since the frame is
  // built up piece by piece in the device.
  beginFrame(device);
  appendRaw(device, mnemonic);
  endFrame(device, withChecksum);
  return sendRequest(device);
}

// A number standing before its mnemonic, as in "5#b".
int32_t sendNumbered(OnlineFDev& device, int32_t number, const char* mnemonic) {
  beginFrame(device);
  appendInt(device, number);
  appendRaw(device, mnemonic);
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

// The seven setting texts of "^b", passed to the printer as they are.
void appendBSettingsTexts(OnlineFDev& device, const BSettings& record) {
  // Texts a to g come out as a/b/c/d/e/f, a carriage return, then g/. An empty text still leaves
  // its separator, which keeps the later ones in position.
  appendRaw(device, boundedText(record.text1));
  appendRaw(device, '/');
  appendRaw(device, boundedText(record.text2));
  appendRaw(device, '/');
  appendRaw(device, boundedText(record.text3));
  appendRaw(device, '/');
  appendRaw(device, boundedText(record.text4));
  appendRaw(device, '/');
  appendRaw(device, boundedText(record.text5));
  appendRaw(device, '/');
  appendRaw(device, boundedText(record.text6));
  appendRaw(device, kCr);
  appendRaw(device, boundedText(record.text7));
  appendRaw(device, '/');
}

}  // namespace

// A value of 7 gives the contents 243;7$r.
int32_t sendTotalsSelector(OnlineFDev& device, int32_t value) {
  beginFrame(device);
  appendRaw(device, "243;");
  appendInt(device, value);
  appendRaw(device, "$r");
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

// Takes the selector from param1 and uses no other field of the record.
int32_t sendTotalsSelectorRecord(OnlineFDev& device, ParamRecord& record) {
  return sendTotalsSelector(device, record.param1);
}

int32_t sendCRequest(OnlineFDev& device) { return sendBare(device, "#c", kWithoutChecksum); }

int32_t readCAnswer(OnlineFDev& device, CAnswer& record) {
  // The tag is checked before the first assignment, so an answer to some other command cannot
  // overwrite the record.
  if (!readTaggedAnswer(device, "#C")) return 0;
  // Each nextInt call moves on to the next field, so these lines must not be reordered.
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  record.number5 = nextInt(device);
  record.number6 = nextInt(device);
  return 1;
}

int32_t sendLogRequest(OnlineFDev& device, LogQuery& record) {
  beginFrame(device);
  appendRaw(device, "#LOG");
  // number1 is the query's only value: 12 gives #LOG12/.
  appendInt(device, record.number1);
  appendRaw(device, '/');
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t readLogAnswer(OnlineFDev& device, LogQuery& record) {
  if (!readTaggedAnswer(device, "#LOG")) return 0;
  copyToField(record.text1, nextField(device));
  // This replaces the number that was sent, so a caller repeating the query with the same record
  // must set number1 again.
  record.number1 = nextInt(device);
  return 1;
}

// param1 plays no part here; sendBSettingsWithParam is the variant that sends it.
int32_t sendBSettings(OnlineFDev& device, BSettings& record) {
  beginFrame(device);
  appendRaw(device, "1^b");
  appendBSettingsTexts(device, record);
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t sendBSettingsWithParam(OnlineFDev& device, BSettings& record) {
  beginFrame(device);
  // With param1 at 3 the frame starts 0;3^b, and the seven texts follow as in sendBSettings.
  appendRaw(device, "0;");
  appendInt(device, record.param1);
  appendRaw(device, "^b");
  appendBSettingsTexts(device, record);
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t sendTRequest(OnlineFDev& device) { return sendBare(device, "12^t", kWithChecksum); }

// The answer's fifth field goes to text8; text5 to text7 and param1 are
// settings the caller sends, so they keep what the caller left there.
int32_t readTAnswer(OnlineFDev& device, BSettings& record) {
  if (!readTaggedAnswer(device, "^t")) return 0;
  // Texts 1 to 4 are also what the settings senders transmit, so a record filled here and then
  // sent carries the printer's values in them. text8 is not sent, as appendBSettingsTexts ends
  // with text7.
  copyToField(record.text1, nextField(device));
  copyToField(record.text2, nextField(device));
  copyToField(record.text3, nextField(device));
  copyToField(record.text4, nextField(device));
  copyToField(record.text8, nextField(device));
  return 1;
}

int32_t sendQeRequest(OnlineFDev& device) { return sendBare(device, "?e", kWithChecksum); }

int32_t readQeAnswer(OnlineFDev& device, QeAnswer& record) {
  if (!readTaggedAnswer(device, "?e")) return 0;
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  return 1;
}

// With AB and 7 as the texts, the contents are $gAB, a carriage return, then 7/.
int32_t sendGRequest(OnlineFDev& device, GQuery& record) {
  beginFrame(device);
  appendRaw(device, "$g");
  appendRaw(device, boundedText(record.text1));
  appendRaw(device, kCr);
  appendRaw(device, boundedText(record.text2));
  appendRaw(device, '/');
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t readGAnswer(OnlineFDev& device, GQuery& record) {
  // The answer's tag has a capital G, unlike the request's mnemonic.
  if (!readTaggedAnswer(device, "$G")) return 0;
  record.number1 = nextInt(device);
  // text2 held the second text of the request and now takes the answer's; text1 keeps what was
  // sent.
  copyToField(record.text2, nextField(device));
  return 1;
}

int32_t sendMFrame(OnlineFDev& device) { return sendBare(device, "$m", kWithChecksum); }

// The number goes in front of the mnemonic, and param1 is the only field used.
int32_t sendBFrame(OnlineFDev& device, ParamRecord& record) {
  return sendNumbered(device, record.param1, "#b");
}

int32_t sendLFrame(OnlineFDev& device, ParamRecord& record) {
  return sendNumbered(device, record.param1, "#l");
}

}  // namespace tavo
