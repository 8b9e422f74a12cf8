#pragma once
// The byte channel between the device and the printer. The protocol engine
// writes whole frames and reads answers; between reads it waits on the
// channel's input itself, for at most the time left of its answer
// time-out. Each transport receives in blocks and keeps what it received
// until a read hands it out or a purge discards it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "log/comm_log.h"
#include "platform/deadline.h"
#include "transport/input_buffer.h"

namespace tavo {

// What a wait for input found.
enum class InputWait : int32_t {
  ready,     // read has bytes to hand out, or should be asked again
  timedOut,  // nothing came in the time given
  closed,    // the connection is gone or never was: no read can deliver
};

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
  // Whether the line outlives a dying connection, so that the printer may
  // still hold the start of a frame that was cut (a serial line; a TCP
  // connection takes its half frame with it).
  virtual bool keepsHalfFrames() const { return false; }
  // Waits until the deadline at most for something to read; a transport
  // that receives in blocks holds what came when it answers ready. A
  // channel that cannot wait on its input pauses a few milliseconds and
  // answers ready.
  virtual InputWait waitForInput(const Deadline& deadline);

  // Bytes received and held, which the next reads hand out without a
  // system call or a wait. The engine takes answers from here in blocks.
  size_t heldInputSize() const { return input.size(); }
  const uint8_t* heldInput() const { return input.data(); }
  // Hands out the first `count` held bytes as read would, log included.
  void takeHeldInput(size_t count) {
    logData(input.data(), static_cast<int32_t>(count < input.size() ? count : input.size()),
            LogKind::received);
    input.skip(count);
  }

  CommLog log;

  // Why the last open failed, as its log line says it ("Connect ERROR
  // hostname:... error 111: Connection refused"); empty after a good open.
  const std::string& openFailure() const { return openFailure_; }

  // The line's speed in bits per second as the caller set it; 0 for a
  // channel that has none of its own (TCP).
  int32_t lineBaudRate() const { return lineBaudRate_; }

 protected:
  // Writes the line that says why an open failed and keeps it for the caller.
  void noteOpenFailure(const std::string& line) {
    openFailure_ = line;
    logMessageLine(line);
  }
  // Message lines of the transport itself, written only while its log is on.
  void logMessageLine(const std::string& text) {
    if (log.isOn()) log.logWrite(text, LogKind::message);
  }
  void logData(const uint8_t* data, int32_t count, LogKind kind) {
    if (log.isOn() && count > 0) log.logWrite(data, static_cast<size_t>(count), kind);
  }
  // A read served from what is held: the bytes handed out are logged as
  // received, exactly those and once.
  int32_t handOutHeld(uint8_t* buffer, int32_t count) {
    const size_t taken = input.take(buffer, count > 0 ? static_cast<size_t>(count) : 0);
    logData(buffer, static_cast<int32_t>(taken), LogKind::received);
    return static_cast<int32_t>(taken);
  }

  InputBuffer input;
  std::string openFailure_;
  int32_t lineBaudRate_ = 0;
};

}  // namespace tavo
