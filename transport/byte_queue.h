#pragma once
// A first-in first-out queue of bytes shared between the caller's thread and
// one of the threaded serial transport's threads. Every access takes the
// queue's own lock, so a producer and a consumer can use it at once; a
// consumer sleeps on it until bytes come and is woken once for each batch
// that finds the queue empty, never by looking again and again. The bytes
// lie in one block, so a consumer takes a whole batch with one copy, or
// with none by trading blocks (takeAll).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/deadline.h"

namespace tavo {

class ByteQueue {
 public:
  ByteQueue() = default;
  ByteQueue(const ByteQueue&) = delete;
  ByteQueue& operator=(const ByteQueue&) = delete;

  void push(uint8_t byte);
  // Appends the bytes in one step; wakes a waiter when the queue was empty.
  void push(const uint8_t* bytes, size_t count);
  // Waits while the queue is empty. Each queue has a single consumer that
  // checks size() first, so in practice it never waits.
  uint8_t pop();
  // Takes up to `count` bytes without waiting; how many it took.
  size_t popUpTo(uint8_t* out, size_t count);
  // Takes everything queued without waiting or copying: the queued block
  // becomes `out`'s contents, and `out`'s old storage, emptied, the
  // queue's. How many bytes it took.
  size_t takeAll(std::vector<uint8_t>& out);
  size_t size() const;
  // Drops everything queued, under the lock.
  void clear();

  // Sleeps until bytes are queued, the producer says its source has gone
  // (setEnded), the queue is shut, or the deadline passes. True when bytes
  // are queued.
  bool waitForBytes(const Deadline& deadline);
  // Ends every wait now, and every later one at once, until reopen().
  void shut();
  void reopen();
  // The producer's source is gone (true) or back (false); wakes waiters.
  void setEnded(bool ended);
  bool ended() const;

 private:
  bool emptyLocked() const { return head_ == bytes_.size(); }
  bool waitOver() const { return !emptyLocked() || shut_ || ended_; }
  // Lets go of the taken front once it is large, so the block does not
  // only grow while a consumer takes it in small pieces.
  void compactLocked();

  mutable std::mutex mutex_;
  std::condition_variable notEmpty_;
  // The queued bytes are bytes_[head_, end).
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;
  bool shut_ = false;
  bool ended_ = false;
};

}  // namespace tavo
