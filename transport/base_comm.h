#pragma once
// The byte channel between the device and the printer. The protocol engine
// writes whole frames and reads answers one byte at a time; every transport
// bounds its own read wait to a few milliseconds so the engine can keep the
// answer time-out itself.
#include <cstdint>
#include <string>

#include "log/comm_log.h"

namespace tavo {

class BaseComm {
 public:
  BaseComm() = default;
  BaseComm(const BaseComm&) = delete;
  BaseComm& operator=(const BaseComm&) = delete;
  virtual ~BaseComm() = default;

  virtual int32_t reservedOp() = 0;
  // 1 when the channel was closed now, 0 when there was nothing to close.
  virtual int32_t close() = 0;
  // Bytes placed in `buffer`; 0 or less when none arrived in the short wait.
  virtual int32_t read(uint8_t* buffer, int32_t count) = 0;
  // Bytes accepted for sending; 0 when nothing could be sent.
  virtual int32_t write(const uint8_t* data, int32_t count) = 0;
  // Nonzero when pending input was discarded.
  virtual int32_t purge() { return 0; }

  CommLog log;

 protected:
  // Message lines of the transport itself, written only while its log is on.
  void logMessageLine(const std::string& text) {
    if (log.isOn()) log.logWrite(text, LogKind::message);
  }
  void logData(const uint8_t* data, int32_t count, LogKind kind) {
    if (log.isOn() && count > 0) log.logWrite(data, static_cast<size_t>(count), kind);
  }
};

}  // namespace tavo
