#pragma once
// A printer's line for the targets that check what the readers make of an
// answer: it brings the bytes the printer sent in receives of the sizes the
// input chose, holding each receive as a real transport does (so the
// engine takes answers in blocks as well as byte by byte), and once they
// are all read it stays silent or closes. Nothing is ever sent to it that
// matters: the readers only read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "platform/clock.h"
#include "platform/deadline.h"
#include "transport/base_comm.h"

namespace tavo {
namespace fuzzing {

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

class FuzzLine : public BaseComm {
 public:
  // `receives` gives the size of each receive in turn, the last one again
  // for the rest; a size of 0 counts as 1.
  FuzzLine(std::string bytes, std::vector<size_t> receives, bool closesAtEnd)
      : bytes_(std::move(bytes)), receives_(std::move(receives)), closesAtEnd_(closesAtEnd) {
    if (receives_.empty()) receives_.push_back(1);
  }

  size_t unreadBytes() const { return bytes_.size() - next_ + input.size(); }

  int32_t reservedOp() override { return 0; }
  int32_t close() override {
    if (closed_) return 0;
    closed_ = true;
    log.logEnd();
    return 1;
  }
  int32_t write(const uint8_t*, int32_t count) override { return count; }
  int32_t read(uint8_t* buffer, int32_t count) override {
    if (count <= 0) return -1;
    if (input.empty() && !receive()) return -1;
    return handOutHeld(buffer, count);
  }
  InputWait waitForInput(const Deadline& deadline) override {
    if (!input.empty() || next_ < bytes_.size()) return InputWait::ready;
    if (closesAtEnd_) return InputWait::closed;
    const int32_t timeoutMs = deadline.remainingMs();
    if (timeoutMs > 0) sleepMs(static_cast<uint32_t>(timeoutMs));
    return InputWait::timedOut;
  }

 private:
  bool receive() {
    if (next_ >= bytes_.size()) return false;
    const size_t wanted = std::max<size_t>(receives_[std::min(taken_, receives_.size() - 1)], 1);
    const size_t size = std::min({wanted, bytes_.size() - next_, InputBuffer::kBlockBytes});
    std::memcpy(input.space(), bytes_.data() + next_, size);
    input.received(size);
    next_ += size;
    ++taken_;
    return true;
  }

  std::string bytes_;
  std::vector<size_t> receives_;
  bool closesAtEnd_;
  size_t next_ = 0;
  size_t taken_ = 0;
  bool closed_ = false;
};

// How the communication log stands while the answer is read: off; on with
// the device's log switch on, so that the reader silences it and writes the
// answer as one line; or on with the switch off, so that every byte gets
// its lines.
enum class LogMode { off, silencedByTheReader, everyByte };

// The answer time-out of the targets' devices. In the fuzz build's virtual
// time it costs nothing; a replay in real time waits it out for every
// answer that stops, and it must leave room for a machine so busy that the
// replay stalls between two bytes: an answer may take 60 time-outs from
// its first byte, and the bytes that are already there are never timed
// out in between.
constexpr int32_t kAnswerTimeoutMs = 50;

// Makes a fresh device with `line` attached the process's device, as
// tavo_init and an open function would.
inline FuzzLine* installLine(std::unique_ptr<FuzzLine> line, LogMode logMode) {
  FuzzLine* raw = line.get();
  theDevice = std::make_unique<OnlineFDev>(0);
  theDevice->attachTransport(std::move(line));
  theDevice->transportOpened = true;
  theDevice->answerTimeoutMs = kAnswerTimeoutMs;
  if (logMode != LogMode::off) {
    raw->log.file = std::fopen(kNullDevice, "w");
    raw->log.state = CommLog::on;
    theDevice->logEnabled = logMode == LogMode::silencedByTheReader ? 1 : 0;
  }
  return raw;
}

}  // namespace fuzzing
}  // namespace tavo
