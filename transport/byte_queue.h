#pragma once
// A first-in first-out queue of bytes shared between the caller's thread and
// one of the threaded serial transport's threads. Every access takes the
// queue's own lock, so a producer and a consumer can use it at once, and a
// consumer can sleep on it until bytes come instead of looking again and
// again.
#include <atomic>
#include <chrono>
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
  // Appends the bytes in one step and wakes a waiter once.
  void push(const uint8_t* bytes, size_t count);
  // Waits while the queue is empty. Each queue has a single consumer that
  // checks size() first, so in practice it never waits.
  uint8_t pop();
  // Takes up to `count` bytes without waiting; how many it took.
  size_t popUpTo(uint8_t* out, size_t count);
  size_t size() const;
  // Drops everything queued, under the lock.
  void clear();

  // Sleeps until bytes are queued, the producer says its source has gone
  // (setEnded), or the queue is shut; at most `timeoutMs`, or without a
  // limit when it is negative. True when bytes are queued.
  bool waitForBytes(int32_t timeoutMs);
  // Watches the queue without sleeping for at most `limit`: true as soon as
  // bytes are queued, false when the time passed or the wait is over for
  // another reason. A sleeping thread takes tens of microseconds to wake,
  // longer than a printer on a fast line needs to answer.
  bool watchForBytes(std::chrono::microseconds limit) const;
  // Ends every wait now, and every later one at once, until reopen().
  void shut();
  void reopen();
  // The producer's source is gone (true) or back (false); wakes waiters.
  void setEnded(bool ended);
  bool ended() const;

 private:
  bool waitOver() const { return !bytes_.empty() || shut_ || ended_; }
  // Called under the lock after every change.
  void updateWatched() { watched_.store(bytes_.size() + (shut_ || ended_ ? 1 : 0)); }

  mutable std::mutex mutex_;
  std::condition_variable notEmpty_;
  std::deque<uint8_t> bytes_;
  bool shut_ = false;
  bool ended_ = false;
  // The number of bytes queued, or anything nonzero when the wait is over:
  // read without the lock by watchForBytes.
  std::atomic<size_t> watched_{0};
};

}  // namespace tavo
