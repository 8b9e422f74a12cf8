#pragma once
// A device of its own for the test, never the library's: its transport
// keeps every byte written and hands out the bytes it was given to read.
#include <cstring>
#include <memory>
#include <string>

#include "device/device.h"
#include "transport/base_comm.h"

namespace tavo_cli {

class ScratchComm : public tavo::BaseComm {
 public:
  int32_t reservedOp() override { return 0; }
  int32_t close() override { return 1; }
  int32_t read(uint8_t* buffer, int32_t count) override {
    const std::size_t left = answer.size() - at;
    const std::size_t taken = left < static_cast<std::size_t>(count) ? left : count;
    std::memcpy(buffer, answer.data() + at, taken);
    at += taken;
    return static_cast<int32_t>(taken);
  }
  // The bytes given are all there is: once they are read the answer has
  // ended, at once and whatever the clock says.
  tavo::InputWait waitForInput(const tavo::Deadline&) override {
    return at < answer.size() ? tavo::InputWait::ready : tavo::InputWait::closed;
  }
  int32_t write(const uint8_t* data, int32_t count) override {
    written.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(count));
    return count;
  }

  std::string written;
  // What the printer is taken to have sent. Named apart from BaseComm's
  // own input buffer, which this transport does not use.
  std::string answer;
  std::size_t at = 0;
};

constexpr int32_t kScratchAnswerTimeoutMs = 60000;

struct ScratchDevice {
  explicit ScratchDevice(const std::string& toRead) : device(0) {
    auto transport = std::make_unique<ScratchComm>();
    comm = transport.get();
    comm->answer = toRead;
    // Reading ends where the bytes end (waitForInput); a time-out this long
    // can never cut an answer short between two of its bytes, as one of a
    // millisecond did whenever the clock ticked in between.
    device.answerTimeoutMs = kScratchAnswerTimeoutMs;
    device.attachTransport(std::move(transport));
  }
  tavo::OnlineFDev device;
  ScratchComm* comm;
};

}  // namespace tavo_cli
