#pragma once
// Request frames ESC 'P' ... [checksum] ESC '\' and the exchange with the
// printer: one request at a time, answers read up to their first '\' with a
// time-out on the gap between bytes and a bound on the whole answer, in
// bytes and in time. Between bytes the engine waits on the transport's
// input itself, never on a clock, and takes what the transport already
// holds in blocks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device.h"
#include "protocol/frame_checksum.h"

namespace tavo {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFrameStart = 'P';
constexpr uint8_t kFrameEnd = '\\';
// The longest answer kept. The longest documented answer, an e-document of
// 262,143 characters with its status, numbers, tag and frame, is a little
// over 256 KiB; this leaves room for four times that. A longer answer is
// read on and dropped up to its end, so that the next command does not
// start inside its tail, and the reader finds an empty answer.
constexpr size_t kMaxAnswerBytes = 1024 * 1024;
// A line that goes on sending past kMaxAnswerBytes is given up on after
// this many dropped bytes, even if it never pauses for the time-out.
constexpr size_t kMaxDroppedAnswerBytes = 16 * kMaxAnswerBytes;

// How long an answer of `bytes` bytes may take from its first byte before
// it counts as too long: twice what the bytes need on the device's line
// plus 60 answer time-outs (see frame.cpp for the figures and why).
uint64_t answerBoundMs(const OnlineFDev& device, uint64_t bytes);

std::string& beginFrame(OnlineFDev& device);
std::string& endFrame(OnlineFDev& device, int32_t withChecksum);
std::string& frameChecksum(OnlineFDev& device);

int32_t sendRequest(OnlineFDev& device);
// One byte within the answer time-out; 0 when none came (noted as a time-out
// or a closed connection) or there is no transport.
int32_t readByte(OnlineFDev& device, uint8_t& byte);
// The answer up to and including its first '\', or what came before the
// time-out or the line's end; empty when the answer was too long, in bytes
// (kMaxAnswerBytes) or in time (from its first byte, longer than any working
// printer takes on the line); null without a transport. device.answerEnd
// says which, and an answer that is not whole notes its reason. A time-out
// of 0 ms or less waits the default, 5000 ms.
const std::string* readAnswer(OnlineFDev& device);

}  // namespace tavo
