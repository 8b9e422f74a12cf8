#pragma once
#include "tavo.h"
#include "transport/base_comm.h"
#include "transport/serial_port.h"

namespace tavo {

// A printer on a serial port, read and written directly on the caller's thread.
class RS232Comm : public BaseComm {
 public:
  RS232Comm();
  ~RS232Comm() override;

  int32_t open(const SerialSettings& settings);

  int32_t reservedOp() override { return 0; }
  int32_t close() override;
  int32_t read(uint8_t* buffer, int32_t count) override;
  int32_t write(const uint8_t* data, int32_t count) override;
  // Discards what the port and the transport hold and was not read yet.
  bool keepsHalfFrames() const override { return true; }
  int32_t purge() override;
  InputWait waitForInput(const Deadline& deadline) override;

 private:
  // One read of everything the port holds, waiting until the deadline at
  // most for the first byte: the bytes now held, 0 none, -1 the line is
  // gone.
  int32_t receiveBlock(const Deadline& deadline);

  serial::SerialPort port_;
};

}  // namespace tavo
