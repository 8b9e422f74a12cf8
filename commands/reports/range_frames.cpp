/*
 * Sends range requests bounded by two texts or by two numbers, and one fixed request without a
 * range. The range forms share beginRange, which leaves the frame open after the command letters;
 * its caller must append both bounds, then the option, and finish the frame.
 */
#include "commands/reports/range_frames.h"

#include "protocol/frame_fields.h"

namespace tavo {

using fields::appendTextField;
using fields::appendTextLine;
using fields::finishAndSend;
using fields::kSlash;

namespace {

void beginRange(OnlineFDev& device, const ORangeRequest& record) {
  beginFrame(device);
  appendInt(device, record.selector);
  appendRaw(device, "$o");
}

}  // namespace

int32_t sendOByText(OnlineFDev& device, ORangeRequest& record) {
  beginRange(device, record);
  appendTextLine(device, record.fromText);
  appendTextLine(device, record.toText);
  appendTextField(device, record.option);
  return finishAndSend(device);
}

int32_t sendOByNumber(OnlineFDev& device, ORangeRequest& record) {
  beginRange(device, record);
  // For example, 12 and 40 give "12/40/" ahead of the option.
  appendInt64(device, record.fromNumber);
  appendRaw(device, kSlash);
  appendInt64(device, record.toNumber);
  appendRaw(device, kSlash);
  appendTextField(device, record.option);
  return finishAndSend(device);
}

int32_t sendO3(OnlineFDev& device) {
  beginFrame(device);
  appendRaw(device, "3$o");
  return finishAndSend(device);
}

}  // namespace tavo
