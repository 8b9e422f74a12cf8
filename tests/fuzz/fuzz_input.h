#pragma once
// Takes a fuzz input apart field by field, front to back. A field the input
// ends before reads as zero or as the bytes that are left, so every input,
// however short, means something.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {
namespace fuzzing {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }
  size_t left() const { return size_ - position_; }

  uint8_t byte() { return empty() ? 0 : data_[position_++]; }

  // Two bytes, the first one the low one.
  uint16_t word() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }

  // Four bytes, then eight, the lowest first.
  int32_t int32() {
    const uint32_t low = word();
    return static_cast<int32_t>(low | static_cast<uint32_t>(word()) << 16);
  }
  int64_t int64() {
    const uint64_t low = static_cast<uint32_t>(int32());
    return static_cast<int64_t>(low | static_cast<uint64_t>(static_cast<uint32_t>(int32())) << 32);
  }

  // Up to `count` bytes, fewer when the input ends first.
  std::string bytes(size_t count) {
    const size_t taken = count < left() ? count : left();
    std::string piece(reinterpret_cast<const char*>(data_ + position_), taken);
    position_ += taken;
    return piece;
  }

  // The bytes up to the next `separator` (which is skipped), or up to the end.
  std::string until(char separator) {
    std::string piece;
    while (!empty()) {
      const char c = static_cast<char>(data_[position_++]);
      if (c == separator) break;
      piece.push_back(c);
    }
    return piece;
  }

  std::string rest() { return bytes(left()); }

  // A text of at most `longest` bytes, none of them one of `excluded`
  // (which may hold NUL). A first byte below 0xF0 is the length, the text
  // follows; from 0xF0 on the text is long, its length in that byte's low
  // bits and the next word, made of a piece (a length byte and its bytes)
  // said again and again. An excluded byte becomes '#' or 'Z', so that
  // "#Z" comes easily.
  std::string text(size_t longest, const std::string& excluded) {
    const uint8_t head = byte();
    std::string made;
    if (head < 0xF0) {
      made = bytes(head);
    } else {
      const size_t length = (static_cast<size_t>(head & 0x0F) << 16) | word();
      std::string piece = bytes(byte());
      if (piece.empty()) piece = "#Z";
      made.reserve(length);
      while (made.size() < length) made += piece;
      made.resize(length);
    }
    if (made.size() > longest) made.resize(longest);
    for (char& c : made) {
      if (excluded.find(c) != std::string::npos) c = (static_cast<uint8_t>(c) & 1) ? 'Z' : '#';
    }
    return made;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace fuzzing
}  // namespace tavo
