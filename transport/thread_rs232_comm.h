#pragma once
#include "tavo.h"
#include "transport/base_comm.h"

namespace tavo {

// A printer on a serial port served by a reader and a writer thread of its own.
class ThreadRS232Comm : public BaseComm {
 public:
  ThreadRS232Comm();
  ~ThreadRS232Comm() override;

  int32_t open(const SerialSettings& settings);

  int32_t reservedOp() override { return 0; }
  int32_t close() override;
  int32_t read(uint8_t* buffer, int32_t count) override;
  int32_t write(const uint8_t* data, int32_t count) override;
  int32_t purge() override;
};

}  // namespace tavo
