#pragma once
// The library and the virtual printer in one process: a transport whose
// writes go into the printer model and whose reads bring back what the
// printer answered, byte for byte as tavo-sim sends it over TCP, without
// the socket. It keeps every request frame the library wrote, so that a
// target can take them apart with the printer's own parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/faults.h"
#include "core/frame_parser.h"
#include "core/paper_roll.h"
#include "core/printer_model.h"
#include "device/device.h"
#include "fuzz/fuzz_line.h"
#include "platform/clock.h"
#include "platform/deadline.h"
#include "transport/base_comm.h"

namespace tavo {
namespace fuzzing {

// A printer just switched on, with no faults.
struct VirtualPrinter {
  tavo_sim::Faults faults;
  tavo_sim::PaperRoll paper;
  tavo_sim::PrinterModel model{faults, paper};
};

class SimLine : public BaseComm {
 public:
  explicit SimLine(tavo_sim::PrinterModel& model) : model_(model) {}

  // The contents (between ESC 'P' and ESC '\') of the frames written since
  // the last call, in order.
  std::vector<std::string> takeFrames() {
    std::vector<std::string> frames;
    for (const tavo_sim::StreamEvent& event : events_) {
      if (event.kind == tavo_sim::StreamEvent::Kind::Frame) frames.push_back(event.content);
    }
    events_.clear();
    return frames;
  }

  int32_t reservedOp() override { return 0; }
  int32_t close() override { return 0; }
  int32_t write(const uint8_t* data, int32_t count) override {
    const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    parser_.feed(bytes, events_);
    answers_ += model_.feed(bytes);
    return count;
  }
  int32_t read(uint8_t* buffer, int32_t count) override {
    if (count <= 0) return -1;
    if (input.empty() && !receive()) return -1;
    return handOutHeld(buffer, count);
  }
  InputWait waitForInput(const Deadline& deadline) override {
    if (!input.empty() || next_ < answers_.size()) return InputWait::ready;
    const int32_t timeoutMs = deadline.remainingMs();
    if (timeoutMs > 0) sleepMs(static_cast<uint32_t>(timeoutMs));
    return InputWait::timedOut;
  }
  // What the printer sent and nobody read goes, as on a serial line.
  int32_t purge() override {
    const bool hadInput = !input.empty() || next_ < answers_.size();
    input.clear();
    answers_.clear();
    next_ = 0;
    return hadInput ? 1 : 0;
  }

 private:
  // Everything the printer answered so far, up to a block, in one receive.
  bool receive() {
    if (next_ >= answers_.size()) return false;
    const size_t size = std::min(answers_.size() - next_, InputBuffer::kBlockBytes);
    std::memcpy(input.space(), answers_.data() + next_, size);
    input.received(size);
    next_ += size;
    return true;
  }

  tavo_sim::PrinterModel& model_;
  tavo_sim::FrameParser parser_;
  std::vector<tavo_sim::StreamEvent> events_;
  std::string answers_;
  size_t next_ = 0;
};

// Makes a fresh device that talks to `printer` the process's device.
inline SimLine* installSimLine(VirtualPrinter& printer) {
  auto owned = std::make_unique<SimLine>(printer.model);
  SimLine* line = owned.get();
  theDevice = std::make_unique<OnlineFDev>(0);
  theDevice->attachTransport(std::move(owned));
  theDevice->transportOpened = true;
  theDevice->answerTimeoutMs = kAnswerTimeoutMs;
  return line;
}

}  // namespace fuzzing
}  // namespace tavo
