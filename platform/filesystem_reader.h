#pragma once
// A file on the caller's disk opened for reading its bytes as they are: no
// text translation, no shell, the name taken as given. Only plain files
// open; a folder, a device or a pipe is refused, so a command that reads a
// file never blocks on something that is not one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system_error.h"

namespace tavo {

// Why a path did not open, the same on every system.
enum class FileProblem {
  none,
  noPath,        // the path is empty
  missing,       // nothing by that name, or a folder on its way that is not there
  folder,        // a folder
  notPlainFile,  // a device, a pipe or a socket
  unreadable,    // there, but the system refused to open it (no permission, ...)
};

class FileReader {
 public:
  FileReader() = default;
  ~FileReader() { close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // False when the path names nothing, a folder or anything but a plain file;
  // problem() then says which.
  bool open(const std::string& path);
  FileProblem problem() const { return problem_; }
  // The problem in words: "no such file", "a folder, not a file", ...
  std::string problemText() const {
    switch (problem_) {
      case FileProblem::none:
        return std::string();
      case FileProblem::noPath:
        return "no path given";
      case FileProblem::missing:
        return "no such file";
      case FileProblem::folder:
        return "a folder, not a file";
      case FileProblem::notPlainFile:
        return "not a plain file (a device, a pipe or a socket)";
      case FileProblem::unreadable:
        break;
    }
    return "cannot be opened: " + systemErrorText(systemError_);
  }
  void close();
  bool isOpen() const { return handle_ != kClosed; }
  // The size the file had when it was opened.
  uint64_t size() const { return size_; }
  // Up to `count` bytes from where the last read ended; fewer at the end of
  // the file or after a read error.
  size_t read(uint8_t* buffer, size_t count);

 private:
  bool refuse(FileProblem problem, long systemError = 0) {
    problem_ = problem;
    systemError_ = systemError;
    return false;
  }

  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
  uint64_t size_ = 0;
  FileProblem problem_ = FileProblem::none;
  long systemError_ = 0;
};

}  // namespace tavo
