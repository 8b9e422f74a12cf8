#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filesystem_reader.h"

namespace tavo {

namespace {

FileProblem problemOfNonRegular(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? FileProblem::folder : FileProblem::notPlainFile;
}

}  // namespace

bool FileReader::open(const std::string& path) {
  close();
  problem_ = FileProblem::none;
  if (path.empty()) return refuse(FileProblem::noPath);
  // O_NONBLOCK keeps the open itself from waiting on a named pipe; the
  // check below then turns everything but a plain file away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return refuse(FileProblem::missing);
    // A socket cannot be opened at all; say what it is rather than why.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      return refuse(problemOfNonRegular(info));
    }
    return refuse(FileProblem::unreadable, error);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return refuse(FileProblem::unreadable, error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return refuse(problemOfNonRegular(info));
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
