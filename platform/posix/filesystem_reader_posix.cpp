#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filesystem_reader.h"

namespace tavo {

bool FileReader::open(const std::string& path) {
  close();
  if (path.empty()) return false;
  // O_NONBLOCK keeps the open itself from waiting on a named pipe; the
  // check below then turns everything but a plain file away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = fd;
  size_ = static_cast<uint64_t>(info.st_size);
  return true;
}

void FileReader::close() {
  if (handle_ == kClosed) return;
  ::close(static_cast<int>(handle_));
  handle_ = kClosed;
  size_ = 0;
}

size_t FileReader::read(uint8_t* buffer, size_t count) {
  if (handle_ == kClosed) return 0;
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace tavo
