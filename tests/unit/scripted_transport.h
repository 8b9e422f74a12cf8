#pragma once
// An in-memory transport for unit tests: records every byte written and
// serves a scripted answer byte by byte, the way a printer's line delivers
// it. Answers can be queued to follow particular writes.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "platform/clock.h"
#include "transport/base_comm.h"

namespace tavo {
namespace testing {

class ScriptedTransport : public BaseComm {
 public:
  // Bytes available to read now.
  void serve(const std::string& bytes) { pending_ += bytes; }
  // Bytes that become readable after the next write (the answer to it).
  void answerNextWrite(const std::string& bytes) { queued_.push_back(bytes); }

  const std::string& written() const { return written_; }
  const std::vector<std::string>& writes() const { return writes_; }
  void clearWritten() {
    written_.clear();
    writes_.clear();
  }
  size_t purges() const { return purges_; }
  size_t pendingBytes() const { return pending_.size() - readPos_; }

  int32_t reservedOp() override { return 0; }
  int32_t close() override {
    if (!open_) return 0;
    open_ = false;
    log.logEnd();
    return 1;
  }
  int32_t read(uint8_t* buffer, int32_t count) override {
    if (count <= 0 || readPos_ >= pending_.size()) return -1;
    buffer[0] = static_cast<uint8_t>(pending_[readPos_++]);
    logData(buffer, 1, LogKind::received);
    return 1;
  }
  int32_t write(const uint8_t* data, int32_t count) override {
    if (failWrites_) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    written_ += bytes;
    writes_.push_back(bytes);
    logData(data, count, LogKind::sent);
    if (!queued_.empty()) {
      pending_ += queued_.front();
      queued_.pop_front();
    }
    return count;
  }
  // Nothing more comes than what is scripted: without pending bytes the
  // wait sleeps the time given out and reports that nothing came, which in
  // a fuzz build's virtual time costs nothing at all.
  InputWait waitForInput(const Deadline& deadline) override {
    const int32_t timeoutMs = deadline.remainingMs();
    if (pendingBytes() > 0) return InputWait::ready;
    if (timeoutMs > 0) sleepMs(static_cast<uint32_t>(timeoutMs));
    return InputWait::timedOut;
  }
  // Like a serial port: a purge throws away what has not been read yet.
  int32_t purge() override {
    ++purges_;
    if (!discardOnPurge_) return 1;
    pending_.erase(0, readPos_);
    readPos_ = 0;
    const bool hadInput = !pending_.empty();
    pending_.clear();
    return hadInput ? 1 : 0;
  }

  void setDiscardOnPurge(bool discard) { discardOnPurge_ = discard; }
  void setFailWrites(bool fail) { failWrites_ = fail; }

 private:
  std::string pending_;
  size_t readPos_ = 0;
  std::deque<std::string> queued_;
  std::string written_;
  std::vector<std::string> writes_;
  size_t purges_ = 0;
  bool open_ = true;
  bool discardOnPurge_ = false;
  bool failWrites_ = false;
};

// A device with a scripted transport attached; the transport stays owned by
// the device, the raw pointer is for the test's assertions.
struct ScriptedDevice {
  ScriptedDevice() : device(std::make_unique<OnlineFDev>(0)) {
    auto owned = std::make_unique<ScriptedTransport>();
    transport = owned.get();
    device->attachTransport(std::move(owned));
    device->answerTimeoutMs = 50;
  }
  std::unique_ptr<OnlineFDev> device;
  ScriptedTransport* transport;
};

// Makes a fresh device with a scripted transport the process's device, as
// tavo_init and an open function would, so tests can call tavo_ioctrl.
inline ScriptedTransport* installScriptedDevice(int32_t answerTimeoutMs = 50) {
  theDevice = std::make_unique<OnlineFDev>(0);
  auto owned = std::make_unique<ScriptedTransport>();
  ScriptedTransport* transport = owned.get();
  theDevice->attachTransport(std::move(owned));
  theDevice->answerTimeoutMs = answerTimeoutMs;
  return transport;
}

// ESC P <body> ESC '\' as the printer frames an answer.
inline std::string answerFrame(const std::string& body) {
  return std::string("\x1bP") + body + "\x1b\\";
}

}  // namespace testing
}  // namespace tavo
