#include "commands/device/information.h"

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {

namespace {

// All layouts share this tag, so a reader of the wrong layout would also accept the answer and
// fill its record with misplaced values.
constexpr const char* kInfoTag = "$I";

// Takes as many fields as the array has elements. The array size in the record is therefore part
// of the wire layout: one element more would swallow the field that follows.
template <size_t N>
void readInts(OnlineFDev& device, int32_t (&numbers)[N]) {
  for (int32_t& number : numbers) number = nextInt(device);
}

// Takes one field from the answer whatever the size of the target, so a text cut to its field does
// not disturb the next read.
template <size_t N>
void readText(OnlineFDev& device, char (&field)[N]) {
  copyToField(field, nextField(device));
}

}  // namespace

// Only infoCode is read from the record; a code of 53, for example, goes out as "53$i".
int32_t sendInfoQuery(OnlineFDev& device, InfoRequest& record) {
  beginFrame(device);
  appendInt(device, record.infoCode);
  appendRaw(device, "$i");
  endFrame(device, 0);
  return sendRequest(device);
}

// A result of 1 means that the tag was found, not that all nine numbers came; a short answer shows
// as -1 in the later ones.
int32_t readInfo43(OnlineFDev& device, InfoAnswer43& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  // The order of this list is the order on the wire.
  for (int32_t* number :
       {&record.number1, &record.number2, &record.number3, &record.number4, &record.number5,
        &record.number6, &record.number7, &record.number8, &record.number9}) {
    *number = nextInt(device);
  }
  return 1;
}

int32_t readInfo53(OnlineFDev& device, InfoAnswer53& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  readText(device, record.text1);
  readText(device, record.text2);
  readText(device, record.text3);
  readText(device, record.text4);
  readText(device, record.text5);
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  return 1;
}

// Numbers and texts alternate here, so the calls cannot be grouped by type.
int32_t readInfo54(OnlineFDev& device, InfoAnswer54& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  readText(device, record.text1);
  readText(device, record.text2);
  readInts(device, record.numbers);
  readText(device, record.text3);
  readText(device, record.text4);
  readText(device, record.text5);
  return 1;
}

int32_t readInfo55(OnlineFDev& device, InfoAnswer55& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  readText(device, record.text1);
  readText(device, record.text2);
  readText(device, record.text3);
  readText(device, record.text4);
  return 1;
}

int32_t readInfo56(OnlineFDev& device, InfoAnswer56& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  readText(device, record.text1);
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  record.number5 = nextInt(device);
  return 1;
}

int32_t readInfo57(OnlineFDev& device, InfoAnswer57& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  record.number1 = nextInt(device);
  return 1;
}

int32_t readInfo58(OnlineFDev& device, InfoAnswer58& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  readInts(device, record.numbers);
  return 1;
}

// Begins like the layout of readInfo54 but ends with five texts instead of three; the length of
// its number array is set by its own record.
int32_t readInfo60(OnlineFDev& device, InfoAnswer60& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  readText(device, record.text1);
  readText(device, record.text2);
  readInts(device, record.numbers);
  readText(device, record.text3);
  readText(device, record.text4);
  readText(device, record.text5);
  readText(device, record.text6);
  readText(device, record.text7);
  return 1;
}

int32_t readInfo61(OnlineFDev& device, InfoAnswer61& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  readInts(device, record.numbers);
  // Read as a line because an ordinary field read would end at the first separator inside the
  // text.
  copyToField(record.text1, nextLine(device));
  return 1;
}

int32_t readInfo62(OnlineFDev& device, InfoAnswer62& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  readInts(device, record.numbers);
  return 1;
}

int32_t readInfo64(OnlineFDev& device, InfoAnswer64& record) {
  if (!readTaggedAnswer(device, kInfoTag)) return 0;
  record.number1 = nextInt(device);
  readText(device, record.text1);
  readText(device, record.text2);
  // These two texts end at CR, unlike the two before them. Each successful read leaves the
  // position behind its CR, where the next one starts.
  copyToField(record.text3, fieldUntil(device, '\r'));
  copyToField(record.text4, fieldUntil(device, '\r'));
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  return 1;
}

}  // namespace tavo
