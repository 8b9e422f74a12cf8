/*
 * Guards a deque and two flags with one mutex, and copies their state into watched_ after each
 * change so watchForBytes can spin without locking. Bytes enter through push and leave through pop
 * or popUpTo, while a consumer sleeps on notEmpty_, which push, shut and setEnded signal. Shutting
 * or ending leaves queued bytes in place, and they can still be taken.
 */
#include "transport/byte_queue.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tavo {

void ByteQueue::push(uint8_t byte) { push(&byte, 1); }

void ByteQueue::push(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    updateWatched();
  }
  // Signalled after the lock is released, so the woken consumer need not wait for the mutex.
  notEmpty_.notify_one();
}

uint8_t ByteQueue::pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only bytes end this wait, not shut() or setEnded(), hence the size() check beforehand.
  notEmpty_.wait(lock, [this] { return !bytes_.empty(); });
  const uint8_t byte = bytes_.front();
  bytes_.pop_front();
  updateWatched();
  return byte;
}

size_t ByteQueue::popUpTo(uint8_t* out, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With 5 bytes queued and count 3, the oldest 3 leave in order and watched_ becomes 2.
  const size_t taken = std::min(count, bytes_.size());
  const auto end = bytes_.begin() + static_cast<std::ptrdiff_t>(taken);
  std::copy(bytes_.begin(), end, out);
  bytes_.erase(bytes_.begin(), end);
  updateWatched();
  return taken;
}

size_t ByteQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

void ByteQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.clear();
  updateWatched();
}

bool ByteQueue::waitForBytes(int32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs < 0) {
    notEmpty_.wait(lock, [this] { return waitOver(); });
  } else {
    notEmpty_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return waitOver(); });
  }
  // Bytes still queued after a shut give true.
  return !bytes_.empty();
}

void ByteQueue::shut() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shut_ = true;
    updateWatched();
  }
  notEmpty_.notify_all();
}

void ByteQueue::reopen() {
  std::lock_guard<std::mutex> lock(mutex_);
  shut_ = false;
  ended_ = false;
  updateWatched();
}

void ByteQueue::setEnded(bool ended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = ended;
    updateWatched();
  }
  notEmpty_.notify_all();
}

bool ByteQueue::watchForBytes(std::chrono::microseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (watched_.load() == 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::yield();
  }
  // A nonzero watched_ may stem from a flag alone, so the deque itself decides.
  std::lock_guard<std::mutex> lock(mutex_);
  return !bytes_.empty();
}

bool ByteQueue::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

}  // namespace tavo
