#pragma once
// What a transport has received and not handed out yet. One receive takes
// everything the system holds, up to a block, in one call; reads then hand
// it out in whatever pieces the engine asks for, and a purge throws it
// away together with the system's own input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavo {

class InputBuffer {
 public:
  // The most one receive takes: room for the longest answer kept (1 MiB),
  // so that the largest documented one (256 KiB) costs as few receives as
  // the line hands it over in, which under Wine is what an answer costs.
  static constexpr size_t kBlockBytes = 1024 * 1024;

  bool empty() const { return next_ == end_; }
  size_t size() const { return end_ - next_; }
  const uint8_t* data() const { return bytes_.data() + next_; }

  // Room for one block to receive into. Only an empty buffer receives, so
  // nothing held is lost.
  uint8_t* space() {
    if (bytes_.size() < kBlockBytes) bytes_.resize(kBlockBytes);
    next_ = end_ = 0;
    return bytes_.data();
  }
  // What the receive into space() placed there.
  void received(size_t count) { end_ = std::min(count, bytes_.size()); }

  // Copies up to `count` held bytes out and lets them go.
  size_t take(uint8_t* out, size_t count) {
    const size_t taken = std::min(count, size());
    if (taken > 0) std::memcpy(out, data(), taken);
    next_ += taken;
    return taken;
  }
  void skip(size_t count) { next_ += std::min(count, size()); }
  // Holds all of `bytes` without copying them, and hands the storage it
  // had back in `bytes`. Only an empty buffer adopts, so nothing held is
  // lost.
  void adopt(std::vector<uint8_t>& bytes) {
    bytes_.swap(bytes);
    next_ = 0;
    end_ = bytes_.size();
  }
  void clear() { next_ = end_ = 0; }

 private:
  std::vector<uint8_t> bytes_;
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace tavo
