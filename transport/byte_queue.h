#pragma once
// A first-in first-out queue of bytes shared between the caller's thread and
// one of the threaded serial transport's threads. Every access takes the
// queue's own lock, so a producer and a consumer can use it at once.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace tavo {

class ByteQueue {
 public:
  ByteQueue() = default;
  ByteQueue(const ByteQueue&) = delete;
  ByteQueue& operator=(const ByteQueue&) = delete;

  void push(uint8_t byte);
  // Waits while the queue is empty. Each queue has a single consumer that
  // checks size() first, so in practice it never waits.
  uint8_t pop();
  size_t size() const;
  // Drops everything queued, under the lock.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::condition_variable notEmpty_;
  std::deque<uint8_t> bytes_;
};

}  // namespace tavo
