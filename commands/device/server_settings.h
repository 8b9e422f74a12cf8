#pragma once
// The printer's server entries ("@SERW" writes one, "?SERW" asks for one)
// and its USB settings ("@usb", "?usb"). Writes are one frame each and read
// no answer: a refused change shows only through the status check. Send
// commands return the bytes written (0 without a transport); readers return
// 1 when the answer carried its tag and 0 otherwise, leaving the record
// untouched then.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "@SERW<address>\r<serverNumber>/", the address as printer text.
int32_t setServer(OnlineFDev& device, ServerAddress& record);
// "?SERW<serverNumber>/".
int32_t queryServer(OnlineFDev& device, ServerAddress& record);
// The number, then the address up to CR (it may contain ';' and '/').
int32_t readServer(OnlineFDev& device, ServerAddress& record);

// "<param1>@usb" with the four short texts in the wire order text1, text3,
// text2, text4, the two numbers and four more texts, all sent unchanged.
int32_t setUsb(OnlineFDev& device, UsbSettings& record);
// "?usb", no checksum.
int32_t queryUsb(OnlineFDev& device);
// The same wire order as setUsb; param1 is not filled.
int32_t readUsb(OnlineFDev& device, UsbSettings& record);

}  // namespace tavo
