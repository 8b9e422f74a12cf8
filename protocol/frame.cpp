#include "protocol/frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"

namespace tavo {

namespace {

// Lines of the answer reading go to the transport's log only while it is on.
void logLine(OnlineFDev& device, const char* text) {
  if (device.transport && device.transport->log.isOn()) {
    device.transport->log.logWrite(text, std::strlen(text), LogKind::message);
  }
}

uint64_t timeoutOf(const OnlineFDev& device) {
  return static_cast<uint64_t>(device.answerTimeoutMs < 0 ? 0 : device.answerTimeoutMs);
}

bool timedOut(uint64_t since, uint64_t timeoutMs) { return monotonicMs() - since > timeoutMs; }

// What is left of the time-out counted from `since`, up to the first
// millisecond at which timedOut() holds.
int32_t remainingMs(uint64_t since, uint64_t timeoutMs) {
  const uint64_t elapsed = monotonicMs() - since;
  if (elapsed > timeoutMs) return 0;
  const uint64_t left = timeoutMs - elapsed + 1;
  return left > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(left);
}

enum class ByteResult { received, timedOut, closed };

// One byte of the answer, waiting on the transport's input while none is
// there, until `answerTimeoutMs` has passed since the start without one or
// the connection is found gone. The per-byte lines are those of readByte.
ByteResult awaitByte(OnlineFDev& device, uint8_t& byte) {
  BaseComm& transport = *device.transport;
  const uint64_t timeoutMs = timeoutOf(device);
  const uint64_t noted = monotonicMs();
  for (;;) {
    uint8_t received = 0;
    if (transport.read(&received, 1) == 1) {
      byte = received;
      logLine(device, "READ 1");
      logLine(device, "READ desired len");
      return ByteResult::received;
    }
    // Wait again without asking the transport for a read as long as only
    // the time given ran out: a read may wait by itself (a serial port
    // for its read time-out), which would stretch the answer time-out.
    for (;;) {
      if (timedOut(noted, timeoutMs)) {
        char text[96];
        std::snprintf(text, sizeof text, "READ TIMEOUT! %lu %lu %lu",
                      static_cast<unsigned long>(noted), static_cast<unsigned long>(monotonicMs()),
                      static_cast<unsigned long>(device.answerTimeoutMs));
        logLine(device, text);
        return ByteResult::timedOut;
      }
      const InputWait wait = transport.waitForInput(remainingMs(noted, timeoutMs));
      if (wait == InputWait::closed) return ByteResult::closed;
      if (wait == InputWait::ready) break;
    }
  }
}

// A connection that is gone fails the read at once; the log says so in
// one line instead of the time-out lines.
constexpr const char* kNoConnectionLine = "READ NO CONNECTION!";

struct AnswerProgress {
  size_t dropped = 0;  // bytes beyond kMaxAnswerBytes, read and let go
  bool ended = false;  // the answer's end, its first '\' byte, came
};

// The answer bytes the transport already holds, taken in one step up to
// and including the answer's end, with the limits of the byte-by-byte
// reading: bytes beyond kMaxAnswerBytes are dropped, and a line that never
// stops sending is given up on at the same byte. How many were taken.
size_t takeHeldAnswerBytes(OnlineFDev& device, AnswerProgress& progress) {
  BaseComm& transport = *device.transport;
  const size_t held = transport.heldInputSize();
  if (held == 0) return 0;
  const uint8_t* data = transport.heldInput();
  const void* end = std::memchr(data, kFrameEnd, held);
  const size_t untilEnd =
      end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1 : held;
  std::string& answer = device.answerBuffer;
  const size_t room = answer.size() < kMaxAnswerBytes ? kMaxAnswerBytes - answer.size() : 0;
  const size_t take = std::min(untilEnd, room + (kMaxDroppedAnswerBytes - progress.dropped));
  const size_t kept = std::min(take, room);
  answer.append(reinterpret_cast<const char*>(data), kept);
  progress.dropped += take - kept;
  progress.ended = end != nullptr && take == untilEnd;
  transport.takeHeldInput(take);
  return take;
}

}  // namespace

std::string& beginFrame(OnlineFDev& device) {
  device.requestBuffer.clear();
  device.requestBuffer.push_back(static_cast<char>(kEsc));
  device.requestBuffer.push_back(static_cast<char>(kFrameStart));
  return device.requestBuffer;
}

std::string& endFrame(OnlineFDev& device, int32_t withChecksum) {
  if (withChecksum == 1) frameChecksum(device);
  device.requestBuffer.push_back(static_cast<char>(kEsc));
  device.requestBuffer.push_back(static_cast<char>(kFrameEnd));
  return device.requestBuffer;
}

uint8_t checksumOf(const std::string& frame) {
  uint8_t value = 0xFF;
  for (size_t i = 2; i < frame.size(); ++i) value ^= static_cast<uint8_t>(frame[i]);
  return value;
}

std::string& frameChecksum(OnlineFDev& device) {
  if (device.requestBuffer.size() < 2) return device.requestBuffer;
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const uint8_t checksum = checksumOf(device.requestBuffer);
  const char digits[2] = {kHexDigits[checksum >> 4], kHexDigits[checksum & 0x0F]};
  device.requestBuffer.append(digits, 2);
  return device.requestBuffer;
}

int32_t sendRequest(OnlineFDev& device) {
  if (!device.transport) return 0;
  device.transport->purge();
  const std::string& frame = device.requestBuffer;
  const int32_t size = static_cast<int32_t>(frame.size());
  const int32_t sent =
      device.transport->write(reinterpret_cast<const uint8_t*>(frame.data()), size);
  if (sent < size) {
    noteReason(device, TAVO_REASON_SEND_FAILED,
               "the request could not be sent (" + std::to_string(sent > 0 ? sent : 0) + " of " +
                   std::to_string(size) + " bytes went out)");
  }
  return sent;
}

int32_t readByte(OnlineFDev& device, uint8_t& byte) {
  if (!device.transport) return 0;
  switch (awaitByte(device, byte)) {
    case ByteResult::received:
      return 1;
    case ByteResult::closed:
      logLine(device, kNoConnectionLine);
      return 0;
    default:
      return 0;
  }
}

const std::string* readAnswer(OnlineFDev& device) {
  if (!device.transport) return nullptr;
  uint64_t noted = monotonicMs();
  const uint64_t timeoutMs = timeoutOf(device);
  device.answerBuffer.clear();
  device.answerPos = 0;

  CommLog& log = device.transport->log;
  const bool silenced = device.logEnabled != 0;
  if (silenced) log.silence();

  AnswerProgress progress;
  bool connectionGone = false;
  for (;;) {
    // While no per-byte lines are due, what the transport holds is taken
    // in blocks; one byte at a time otherwise, and to wait for more.
    if (!log.isOn() && takeHeldAnswerBytes(device, progress) > 0) {
      noted = monotonicMs();
      if (progress.ended || progress.dropped >= kMaxDroppedAnswerBytes) break;
      continue;
    }
    uint8_t byte = 0;
    const ByteResult result = awaitByte(device, byte);
    if (result == ByteResult::closed) {
      connectionGone = true;
      break;
    }
    if (result == ByteResult::received) {
      logLine(device, "READ 1..");
      noted = monotonicMs();
      if (device.answerBuffer.size() < kMaxAnswerBytes) {
        device.answerBuffer.push_back(static_cast<char>(byte));
      } else {
        ++progress.dropped;
      }
      if (byte == kFrameEnd) {
        logLine(device, "READ PACKET END 1");
        break;
      }
      if (progress.dropped >= kMaxDroppedAnswerBytes) break;
    }
    if (timedOut(noted, timeoutMs)) {
      logLine(device, "READ TIMEOUT 1!");
      break;
    }
  }

  if (silenced) log.resume();
  if (connectionGone) logLine(device, kNoConnectionLine);
  if (progress.dropped > 0) {
    // What was kept is no answer: a reader must not take its fields.
    device.answerBuffer.clear();
    char text[96];
    std::snprintf(text, sizeof text, "Answer too long: over %lu bytes, dropped",
                  static_cast<unsigned long>(kMaxAnswerBytes));
    logLine(device, text);
  }
  if (device.logEnabled != 0) {
    const std::string& answer = device.answerBuffer;
    log.logWrite(answer.data(), std::strlen(answer.c_str()), LogKind::received);
  }
  return &device.answerBuffer;
}

}  // namespace tavo
