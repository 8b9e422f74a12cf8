#pragma once
// The "$i" information queries: one request carrying the caller's sub-code
// and a family of readers, each parsing one fixed "$I" answer layout. The
// caller picks the reader that matches the sub-code it asked for; the
// library does not check the pairing. Texts are cut to their field (the
// last byte of a field is always its terminator); numbers missing from a
// short answer are -1, texts empty. A reader returns 1 when the answer
// carried "$I" and 0 otherwise, leaving the record untouched then.
#include <cstdint>

#include "device/device.h"
#include "tavo.h"

namespace tavo {

// "<infoCode>$i", no checksum; the bytes written, 0 without a transport.
int32_t sendInfoQuery(OnlineFDev& device, InfoRequest& record);

int32_t readInfo43(OnlineFDev& device, InfoAnswer43& record);
int32_t readInfo53(OnlineFDev& device, InfoAnswer53& record);
int32_t readInfo54(OnlineFDev& device, InfoAnswer54& record);
int32_t readInfo55(OnlineFDev& device, InfoAnswer55& record);
int32_t readInfo56(OnlineFDev& device, InfoAnswer56& record);
// Codes 57 and 59.
int32_t readInfo57(OnlineFDev& device, InfoAnswer57& record);
int32_t readInfo58(OnlineFDev& device, InfoAnswer58& record);
int32_t readInfo60(OnlineFDev& device, InfoAnswer60& record);
// The text is the rest of the answer up to CR, ';' and '/' included.
int32_t readInfo61(OnlineFDev& device, InfoAnswer61& record);
int32_t readInfo62(OnlineFDev& device, InfoAnswer62& record);
// text3 and text4 run up to CR; without a CR they stay empty and the three
// numbers after them are read from where they would have begun.
int32_t readInfo64(OnlineFDev& device, InfoAnswer64& record);

}  // namespace tavo
