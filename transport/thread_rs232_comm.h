#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tavo.h"
#include "transport/base_comm.h"
#include "transport/byte_queue.h"
#include "transport/serial_port.h"

namespace tavo {

// A printer on a serial port served by a reader and a writer thread of its own.
class ThreadRS232Comm : public BaseComm {
 public:
  // The writer sends at most this many bytes in one port write.
  static constexpr size_t kBatchCapacity = 10240;

  ThreadRS232Comm();
  ~ThreadRS232Comm() override;

  int32_t open(const SerialSettings& settings);

  int32_t reservedOp() override { return 0; }
  int32_t close() override;
  int32_t read(uint8_t* buffer, int32_t count) override;
  int32_t write(const uint8_t* data, int32_t count) override;
  // Discards what the port, the input queue and the bytes already taken
  // from it hold and was not read yet.
  bool keepsHalfFrames() const override { return true; }
  int32_t purge() override;
  // Sleeps on the input queue until the reader thread queues bytes, and
  // holds them.
  InputWait waitForInput(const Deadline& deadline) override;

 private:
  bool startThreads();
  void stopThreads();
  void readerLoop();
  void writerLoop();
  // After a failed port read the reader waits as long as a silent read
  // would, unless the transport stops first.
  void pauseAfterFailedRead();
  bool stopping() const { return stop_.load() == 1; }
  // Sends what the port takes at once, on the caller's thread, when the
  // writer is idle and nothing queued waits before it; how many bytes.
  size_t writeThrough(const uint8_t* data, int32_t count);
  // Holds everything the reader queued, handed over without a copy.
  void holdQueuedInput();

  ByteQueue inputQueue;
  ByteQueue outputQueue;
  // The block that changes places with the queue's and the held input's.
  std::vector<uint8_t> spareBlock_;
  serial::SerialPort port_;
  // Written by the caller's thread, polled by both port threads.
  std::atomic<int32_t> stop_{1};
  std::mutex stopMutex_;
  // Held by whoever writes to the port: the writer from taking a batch
  // until it is written, the caller while it writes through.
  std::mutex portWrite_;
  std::condition_variable stopped_;
  std::thread writer_;
  std::thread reader_;
};

}  // namespace tavo
