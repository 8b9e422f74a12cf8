#pragma once
// A file on the caller's disk opened for reading its bytes as they are: no
// text translation, no shell, the name taken as given. Only plain files
// open; a folder, a device or a pipe is refused, so a command that reads a
// file never blocks on something that is not one.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader() { close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // False when the path names nothing, a folder or anything but a plain file.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return handle_ != kClosed; }
  // The size the file had when it was opened.
  uint64_t size() const { return size_; }
  // Up to `count` bytes from where the last read ended; fewer at the end of
  // the file or after a read error.
  size_t read(uint8_t* buffer, size_t count);

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
  uint64_t size_ = 0;
};

}  // namespace tavo
