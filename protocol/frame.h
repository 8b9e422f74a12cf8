#pragma once
// Request frames ESC 'P' ... [checksum] ESC '\' and the exchange with the
// printer: one request at a time, answers read byte by byte with a time-out
// on the gap between bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device.h"

namespace tavo {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFrameStart = 'P';
constexpr uint8_t kFrameEnd = '\\';
constexpr int32_t kPollIntervalMs = 10;
// An answer that never ends is cut here, far above the longest answer a
// printer sends, so a babbling line cannot grow the buffer without bound.
constexpr size_t kMaxAnswerBytes = 256 * 1024;

std::string& beginFrame(OnlineFDev& device);
std::string& endFrame(OnlineFDev& device, int32_t withChecksum);
std::string& frameChecksum(OnlineFDev& device);
// The XOR of every byte after ESC 'P', started from 0xFF.
uint8_t checksumOf(const std::string& frame);

int32_t sendRequest(OnlineFDev& device);
int32_t readByte(OnlineFDev& device, uint8_t& byte);
// The answer up to and including its first '\', or what came before the
// time-out; null without a transport.
const std::string* readAnswer(OnlineFDev& device);

}  // namespace tavo
