/*
 * Keeps the queued bytes in one vector behind a moving head index: pushes append, pops advance
 * head_, and the taken front is erased later in bulk. One mutex guards the bytes, the index and
 * both flags, and methods ending in Locked expect it to be held. shut_ and ended_ end the wait in
 * waitForBytes but drop nothing, so queued bytes can still be taken.
 */
#include "transport/byte_queue.h"

#include <algorithm>
#include <cstring>

namespace tavo {

namespace {

// A taken front this large is let go of at the next push.
constexpr size_t kCompactAfterBytes = 64 * 1024;

}  // namespace

void ByteQueue::push(uint8_t byte) { push(&byte, 1); }

void ByteQueue::push(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  bool wasEmpty;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Must be read before the insert, which would make the queue look non-empty and leave a
    // sleeping consumer without its wake-up.
    wasEmpty = emptyLocked();
    compactLocked();
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  }
  // A consumer only ever sleeps on an empty queue: a batch that finds
  // bytes waiting wakes no one.
  if (wasEmpty) notEmpty_.notify_one();
}

uint8_t ByteQueue::pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntil(notEmpty_, lock, Deadline::never(), [this] { return !emptyLocked(); });
  const uint8_t byte = bytes_[head_++];
  compactLocked();
  return byte;
}

size_t ByteQueue::popUpTo(uint8_t* out, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t taken = std::min(count, bytes_.size() - head_);
  if (taken > 0) std::memcpy(out, bytes_.data() + head_, taken);
  head_ += taken;
  if (emptyLocked()) compactLocked();
  return taken;
}

size_t ByteQueue::takeAll(std::vector<uint8_t>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The whole vector is about to be handed over, so bytes already taken must go first: with head_
  // at 3 of 10 bytes, `out` gets the last 7.
  if (head_ > 0) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  out.clear();
  out.swap(bytes_);
  return out.size();
}

size_t ByteQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size() - head_;
}

void ByteQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.clear();
  head_ = 0;
}

void ByteQueue::compactLocked() {
  if (emptyLocked()) {
    bytes_.clear();
    head_ = 0;
  } else if (head_ >= kCompactAfterBytes) {
    // Erasing moves the remaining bytes down, so it waits for a large front instead of running at
    // each small pop.
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
}

bool ByteQueue::waitForBytes(const Deadline& deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  waitUntil(notEmpty_, lock, deadline, [this] { return waitOver(); });
  // Reports the queue and not the reason for waking: after a shut or a timeout it is still true if
  // bytes are there.
  return !emptyLocked();
}

void ByteQueue::shut() {
  {
    // Set under the lock so that a waiter between testing its condition and falling asleep cannot
    // miss the change.
    std::lock_guard<std::mutex> lock(mutex_);
    shut_ = true;
  }
  notEmpty_.notify_all();
}

// Resets both flags but keeps queued bytes; dropping those takes a separate clear().
void ByteQueue::reopen() {
  std::lock_guard<std::mutex> lock(mutex_);
  shut_ = false;
  ended_ = false;
}

void ByteQueue::setEnded(bool ended) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = ended;
  }
  notEmpty_.notify_all();
}

bool ByteQueue::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

}  // namespace tavo
