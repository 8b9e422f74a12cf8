/*
 * Builds the "$w" and "$z" frames from caller records that are only read. What tells the "$w"
 * variants apart on the wire is the parameter list before the mnemonic, so optional parameters and
 * their semicolons have to come out exactly. The functions keep no state and do not check that the
 * variants are sent in order; that is up to the caller.
 */
#include "commands/sales/w_z_frames.h"

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendIntParameter;
using fields::appendTextLine;
using fields::appendTextLines;
using fields::finishAndSend;
using fields::isEmpty;
using fields::kCr;

namespace {

constexpr int32_t kSendsW0Text = 1;
// The only "$z" selector the library sends.
constexpr int32_t kZSelector = 28;

}  // namespace

int32_t sendWFrame0(OnlineFDev& device, WRecord& record) {
  beginFrame(device);
  appendIntParameter(device, 0);
  appendIntParameter(device, record.param1);
  appendIntParameter(device, record.w0Param3);
  appendIntParameter(device, record.w0Param4);
  appendIntParameter(device, record.w0Param5);
  // A zero w0Param6 is left out, but the semicolon after w0Param5 stays: 0, 28, 1, 2, 0 and no
  // sixth value give "0;28;1;2;0;$w".
  if (record.w0Param6 != 0) appendInt(device, record.w0Param6);
  appendRaw(device, "$w");
  if (record.w0Param5 == kSendsW0Text) appendRaw(device, boundedText(record.w0Text));
  // The CR goes out even when no text was sent, so the field is then empty, not absent.
  appendRaw(device, kCr);
  return finishAndSend(device);
}

int32_t sendWFrame1(OnlineFDev& device, WRecord& record) {
  beginFrame(device);
  appendIntParameter(device, record.param1);
  appendInt(device, record.w1Param2);
  // The semicolon stands before each value, so none is left hanging before "$w".
  for (int32_t parameter : record.w1Params) {
    appendRaw(device, ';');
    appendInt(device, parameter);
  }
  appendRaw(device, "$w");
  for (const auto& line : record.w1Lines) {
    // An empty line is skipped, not sent as a blank one: "A", "" and "B" go out as two lines.
    if (!isEmpty(line)) appendTextLine(device, line);
  }
  return finishAndSend(device);
}

int32_t sendWFrame2(OnlineFDev& device, WRecord& record) {
  beginFrame(device);
  appendIntParameter(device, 1);
  appendIntParameter(device, record.param1);
  appendIntParameter(device, record.w2Param3);
  appendInt(device, record.w2LineCount);
  if (record.w2Option != 0) {
    appendRaw(device, ';');
    appendInt(device, record.w2Option);
  }
  appendRaw(device, "$w");
  if (!isEmpty(record.w2FirstLine)) appendTextLine(device, record.w2FirstLine);
  appendTextLines(device, record.w2Lines, record.w2LineCount);
  // Same test as for the parameter above: w2Option announces the trailer, so both go out or
  // neither does.
  if (record.w2Option != 0) {
    appendRaw(device, ';');
    appendInt(device, record.w2Trailer);
  }
  return finishAndSend(device);
}

int32_t sendZFrame(OnlineFDev& device, ZRecord& record) {
  beginFrame(device);
  appendIntParameter(device, kZSelector);
  appendInt(device, record.zValue);
  appendRaw(device, "$z");
  return finishAndSend(device);
}

}  // namespace tavo
