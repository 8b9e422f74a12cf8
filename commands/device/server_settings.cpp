#include "commands/device/server_settings.h"

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {

namespace {

constexpr int32_t kWithChecksum = 1;
constexpr int32_t kWithoutChecksum = 0;
constexpr char kCr = '\r';

// The separator goes out even after an empty text, so the fields behind it keep their places.
template <size_t N>
void appendUnchanged(OnlineFDev& device, const char (&field)[N], char separator) {
  appendRaw(device, boundedText(field));
  appendRaw(device, separator);
}

template <size_t N>
void readText(OnlineFDev& device, char (&field)[N]) {
  copyToField(field, nextField(device));
}

}  // namespace

// The address comes before the number here, while the answer parsed by readServer has the number
// first.
int32_t setServer(OnlineFDev& device, ServerAddress& record) {
  beginFrame(device);
  appendRaw(device, "@SERW");
  appendPrinterText(device, record.serverAddress);
  appendRaw(device, kCr);
  appendInt(device, record.serverNumber);
  appendRaw(device, '/');
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

// Only serverNumber is used; the address in the record is not sent.
int32_t queryServer(OnlineFDev& device, ServerAddress& record) {
  beginFrame(device);
  appendRaw(device, "?SERW");
  appendInt(device, record.serverNumber);
  appendRaw(device, '/');
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t readServer(OnlineFDev& device, ServerAddress& record) {
  if (!readTaggedAnswer(device, "?SERW")) return 0;
  // Replaces the number the caller asked with by the one the printer reports.
  record.serverNumber = nextInt(device);
  copyToField(record.serverAddress, fieldUntil(device, kCr));
  return 1;
}

// param1 stands directly before the mnemonic: a value of 3 starts the frame with "3@usb". The
// first four texts end with CR, everything after them with '/'.
int32_t setUsb(OnlineFDev& device, UsbSettings& record) {
  beginFrame(device);
  appendInt(device, record.param1);
  appendRaw(device, "@usb");
  appendUnchanged(device, record.text1, kCr);
  appendUnchanged(device, record.text3, kCr);
  appendUnchanged(device, record.text2, kCr);
  appendUnchanged(device, record.text4, kCr);
  appendInt(device, record.number1);
  appendRaw(device, '/');
  appendInt(device, record.number2);
  appendRaw(device, '/');
  appendUnchanged(device, record.text5, '/');
  appendUnchanged(device, record.text6, '/');
  appendUnchanged(device, record.text7, '/');
  appendUnchanged(device, record.text8, '/');
  endFrame(device, kWithChecksum);
  return sendRequest(device);
}

int32_t queryUsb(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "?usb");
  endFrame(device, kWithoutChecksum);
  return sendRequest(device);
}

// text3 is read before text2, mirroring setUsb, so that a record read here can be written back
// without swapping the two. The caller must still set param1 before doing so.
int32_t readUsb(OnlineFDev& device, UsbSettings& record) {
  if (!readTaggedAnswer(device, "?usb")) return 0;
  readText(device, record.text1);
  readText(device, record.text3);
  readText(device, record.text2);
  readText(device, record.text4);
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  readText(device, record.text5);
  readText(device, record.text6);
  readText(device, record.text7);
  readText(device, record.text8);
  return 1;
}

}  // namespace tavo
