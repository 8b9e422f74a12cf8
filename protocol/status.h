#pragma once
// The single-byte status requests sent outside any frame: DLE (answered by
// 0x70-0x77), ENQ (0x60-0x6F) and 0x1A (answered by an "@s" frame), and the
// status check the dispatcher runs after document commands.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

constexpr uint8_t kDle = 0x10;
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kExtendedStatusRequest = 0x1A;

int32_t sendDle(OnlineFDev& device);
int32_t sendEnq(OnlineFDev& device);
int32_t sendExtendedStatus(OnlineFDev& device);
int32_t readDle(OnlineFDev& device, DleStatus& record);
int32_t readEnq(OnlineFDev& device, EnqStatus& record);
int32_t readExtendedStatus(OnlineFDev& device, ExtendedStatus& record);

// Which status bytes of a check came: a DLE byte in range, an ENQ byte in
// range. A record of zeros cannot tell "not executed" from "no answer".
struct StatusAnswers {
  bool dle = false;
  bool enq = false;
};

// 0 when the printer is ready and did not report its last command as
// failed; -1 otherwise, with the printer's error in `lastError`. With
// `answers`, which status bytes came.
int32_t postCommandCheck(OnlineFDev& device, LastError& lastError,
                         StatusAnswers* answers = nullptr);

}  // namespace tavo
