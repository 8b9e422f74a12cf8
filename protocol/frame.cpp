#include "protocol/frame.h"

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

bool timedOut(uint64_t since, int32_t timeoutMs) {
  return monotonicMs() - since > static_cast<uint64_t>(timeoutMs < 0 ? 0 : timeoutMs);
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
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", checksumOf(device.requestBuffer));
  device.requestBuffer.append(digits, 2);
  return device.requestBuffer;
}

int32_t sendRequest(OnlineFDev& device) {
  if (!device.transport) return 0;
  device.transport->purge();
  const std::string& frame = device.requestBuffer;
  return device.transport->write(reinterpret_cast<const uint8_t*>(frame.data()),
                                 static_cast<int32_t>(frame.size()));
}

int32_t readByte(OnlineFDev& device, uint8_t& byte) {
  if (!device.transport) return 0;
  uint64_t noted = monotonicMs();
  for (;;) {
    uint8_t received = 0;
    const bool gotByte = device.transport->read(&received, 1) == 1;
    if (gotByte) {
      byte = received;
      noted = monotonicMs();
      logLine(device, "READ 1");
    } else {
      sleepMs(kPollIntervalMs);
    }
    if (timedOut(noted, device.answerTimeoutMs)) {
      char text[96];
      std::snprintf(text, sizeof text, "READ TIMEOUT! %lu %lu %lu",
                    static_cast<unsigned long>(noted), static_cast<unsigned long>(monotonicMs()),
                    static_cast<unsigned long>(device.answerTimeoutMs));
      logLine(device, text);
      return 0;
    }
    if (gotByte) {
      logLine(device, "READ desired len");
      return 1;
    }
  }
}

const std::string* readAnswer(OnlineFDev& device) {
  if (!device.transport) return nullptr;
  uint64_t noted = monotonicMs();
  device.answerBuffer.clear();
  device.answerPos = 0;

  CommLog& log = device.transport->log;
  const bool silenced = device.logEnabled != 0;
  if (silenced) log.silence();

  size_t dropped = 0;
  for (;;) {
    uint8_t byte = 0;
    if (readByte(device, byte) == 1) {
      logLine(device, "READ 1..");
      noted = monotonicMs();
      if (device.answerBuffer.size() < kMaxAnswerBytes) {
        device.answerBuffer.push_back(static_cast<char>(byte));
      } else {
        ++dropped;
      }
      if (byte == kFrameEnd) {
        logLine(device, "READ PACKET END 1");
        break;
      }
      if (dropped >= kMaxDroppedAnswerBytes) break;
    }
    if (timedOut(noted, device.answerTimeoutMs)) {
      logLine(device, "READ TIMEOUT 1!");
      break;
    }
  }

  if (silenced) log.resume();
  if (dropped > 0) {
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
