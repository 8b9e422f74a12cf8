#include "transport/byte_queue.h"

namespace tavo {

void ByteQueue::push(uint8_t byte) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.push_back(byte);
  }
  notEmpty_.notify_one();
}

uint8_t ByteQueue::pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  notEmpty_.wait(lock, [this] { return !bytes_.empty(); });
  const uint8_t byte = bytes_.front();
  bytes_.pop_front();
  return byte;
}

size_t ByteQueue::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

void ByteQueue::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  bytes_.clear();
}

}  // namespace tavo
