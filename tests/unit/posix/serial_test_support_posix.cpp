// The Linux side of the serial test support: a pseudo-terminal as the
// printer's end, termios read back, a child process holding a port, and
// the threads of this process from /proc.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "tests/unit/serial_test_support.h"

namespace serialtest {

namespace {

int32_t baudRateOf(speed_t speed) {
  struct Entry {
    speed_t code;
    int32_t rate;
  };
  static constexpr Entry table[] = {{B2400, 2400},    {B4800, 4800},   {B9600, 9600},
                                    {B19200, 19200},  {B38400, 38400}, {B57600, 57600},
                                    {B115200, 115200}};
  for (const Entry& entry : table) {
    if (entry.code == speed) return entry.rate;
  }
  return -1;
}

// What tcgetattr says of a terminal, from either end of a pseudo-terminal.
bool observeTermios(int fd, ObservedFraming& framing) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return false;
  framing.oddParity = (line.c_cflag & PARODD) != 0;
  framing.stickParity = (line.c_cflag & CMSPAR) != 0;
  framing.twoStopBits = (line.c_cflag & CSTOPB) != 0;
  framing.baudRate = baudRateOf(cfgetospeed(&line));
  return true;
}

// The master side of a pseudo-terminal; the transport opens its slave.
class PtyPeer : public PeerLine {
 public:
  ~PtyPeer() override {
    if (master_ >= 0) ::close(master_);
  }

  bool open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) return false;
    path_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    return true;
  }

  // Closing the master hangs the line up for the transport's end.
  bool hangUp() override {
    if (master_ < 0) return false;
    ::close(master_);
    master_ = -1;
    return true;
  }

  // The framing the transport's end was set to, read on this end.
  bool observeFraming(ObservedFraming& framing) const override {
    return observeTermios(master_, framing);
  }

  // "pts/3": short enough for the nine characters tavo_open_serial keeps.
  std::string portName() const override { return path_.substr(std::strlen("/dev/")); }
  std::string devicePath() const override { return path_; }

  bool send(const Bytes& bytes) override {
    size_t sent = 0;
    const auto start = Clock::now();
    while (sent < bytes.size() && elapsedMs(start) < 5000) {
      const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else {
        pollfd entry{master_, POLLOUT, 0};
        poll(&entry, 1, 10);
      }
    }
    return sent == bytes.size();
  }

  Bytes receive(size_t count, int timeoutMs) override {
    Bytes got;
    const auto start = Clock::now();
    char buffer[4096];
    while (got.size() < count) {
      const int64_t left = timeoutMs - elapsedMs(start);
      if (left <= 0) break;
      pollfd entry{master_, POLLIN, 0};
      // Without an open slave the master reports a hang-up at once: wait
      // in small steps instead of spinning.
      if (poll(&entry, 1, static_cast<int>(std::min<int64_t>(left, 10))) <= 0) continue;
      if ((entry.revents & POLLIN) == 0) {
        sleepFor(5);
        continue;
      }
      const size_t want = std::min(sizeof buffer, count - got.size());
      const ssize_t n = ::read(master_, buffer, want);
      if (n > 0)
        got.append(buffer, static_cast<size_t>(n));
      else
        sleepFor(5);
    }
    return got;
  }

 private:
  int master_ = -1;
  std::string path_;
};

class ChildPortHolder : public PortHolder {
 public:
  ~ChildPortHolder() override {
    if (release_ >= 0) ::close(release_);  // the child sees EOF and ends
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }

  // The child opens the port, locks it and reports; it holds it until the
  // pipe closes. Only async-signal-safe calls run in the child.
  bool start(const std::string& path) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0) return false;
    if (pipe(release) != 0) return false;
    child_ = fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      const int port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char held = (port >= 0 && flock(port, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
      if (::write(ready[1], &held, 1) != 1) _exit(1);
      char ignored;
      while (::read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    if (child_ < 0) return false;
    pollfd entry{ready[0], POLLIN, 0};
    char held = 'n';
    const bool answered = poll(&entry, 1, 5000) > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return answered && held == 'y';
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
};

}  // namespace

bool observePortFraming(std::intptr_t handle, ObservedFraming& framing) {
  return observeTermios(static_cast<int>(handle), framing);
}

std::unique_ptr<PeerLine> openSystemPeerLine() {
  auto peer = std::make_unique<PtyPeer>();
  if (peer->open()) return peer;
  return nullptr;
}

bool underWine() { return false; }

const bool kOnlyStandardSpeeds = true;

std::unique_ptr<PortHolder> holdPortInAnotherProcess(const PeerLine& peer) {
  if (peer.devicePath().empty()) return nullptr;
  auto holder = std::make_unique<ChildPortHolder>();
  if (holder->start(peer.devicePath())) return holder;
  return nullptr;
}

int threadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(tasks);
  return count;
}

std::vector<long> threadIds() {
  std::vector<long> ids;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return ids;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') ids.push_back(std::strtol(entry->d_name, nullptr, 10));
  }
  closedir(tasks);
  std::sort(ids.begin(), ids.end());
  return ids;
}

long contextSwitches(long threadId) {
  std::ifstream status("/proc/self/task/" + std::to_string(threadId) + "/status");
  long total = -1;
  for (std::string line; std::getline(status, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    if (key == "voluntary_ctxt_switches" || key == "nonvoluntary_ctxt_switches") {
      total = (total < 0 ? 0 : total) + std::strtol(line.c_str() + colon + 1, nullptr, 10);
    }
  }
  return total;
}

int64_t processCpuMs() {
  timespec used{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return -1;
  return static_cast<int64_t>(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

const long kNoSuchPort = ENOENT;
const long kPortInUse = EBUSY;
const long kRefusedSetting = EINVAL;

}  // namespace serialtest
