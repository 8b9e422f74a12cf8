/*
 * Runs the simulator as a child process and talks to it over its output pipe, sockets or a
 * pseudo-terminal. The timed reads work alike: a deadline is fixed once, and readSome is called
 * until the wanted bytes are there, the peer is gone or the time is up. Line readers keep surplus
 * bytes in buffered_ for the next call, while the frame and count readers return everything they
 * received. In SimProcess, start sets pid_ and the pipe, waitForExit clears pid_ once the child is
 * collected, and terminate relies on both.
 */
#include "sim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace sim_test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll would take that as waiting without limit. Fractions of a millisecond
// are cut off, so 0.6 ms left counts as time up.
int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// One read of what is there, waiting at most until the deadline; 0 bytes
// with closed set when the peer is gone.
std::string readSome(int fd, Clock::time_point deadline, bool& closed) {
  pollfd wanted{fd, POLLIN, 0};
  // A time-out and an interrupted poll look the same: nothing read and closed untouched, so the
  // caller's loop decides by its deadline.
  if (poll(&wanted, 1, remainingMs(deadline)) <= 0) return {};
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  // Read errors count as closed too, such as a reset connection or a pseudo-terminal whose other
  // side is gone.
  if (got <= 0) {
    closed = true;
    return {};
  }
  return std::string(buffer, static_cast<std::size_t>(got));
}

}  // namespace

std::string simExecutable() {
  const char* fromEnvironment = std::getenv("TAVO_SIM_EXE");
  // A variable that is set but empty counts as unset. The name in quotes is the environment
  // variable, the bare one below a macro with the built path.
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return TAVO_SIM_EXE;
}

// Keeps a test that fails halfway from leaving its simulator running.
SimProcess::~SimProcess() { terminate(); }

bool SimProcess::start(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy dup2 makes as standard
  // output does not inherit the flag and stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const std::string program = simExecutable();
  // The pointers refer to program and the caller's strings, which outlive the execv call. They are
  // collected before fork, so the child allocates nothing.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and buffered output copied from the test program. A failed
    // exec thus shows as exit status 127.
    _exit(127);
  }
  // While the parent held the writing end, reading the pipe would never reach its end.
  close(pipeFds[1]);
  if (pid_ < 0) {
    close(pipeFds[0]);
    return false;
  }
  stdoutFd_ = pipeFds[0];
  return true;
}

std::string SimProcess::readLine(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool closed = false;
  // One read may bring both address lines; the second then waits in buffered_. An incomplete line
  // also stays there after a time-out.
  while (buffered_.find('\n') == std::string::npos && !closed && remainingMs(deadline) > 0) {
    buffered_ += readSome(stdoutFd_, deadline, closed);
  }
  const std::size_t end = buffered_.find('\n');
  if (end == std::string::npos) return {};
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

std::string SimProcess::readAll(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool closed = false;
  while (!closed && remainingMs(deadline) > 0) buffered_ += readSome(stdoutFd_, deadline, closed);
  std::string all;
  all.swap(buffered_);
  return all;
}

bool SimProcess::startTcp(const std::vector<std::string>& extra) {
  // Port 0 lets the system pick free ports, so simulators can run side by side.
  std::vector<std::string> arguments = {"--tcp", "0", "--control", "0"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  if (!start(arguments)) return false;
  // The order is fixed: printer address first, control address second. A missing line comes back
  // empty and turns into port -1.
  port = portFromLine(readLine(5000), "listening on");
  controlPort = portFromLine(readLine(5000), "control on");
  return port > 0 && controlPort > 0;
}

int SimProcess::waitForExit(int timeoutMs) {
  // Already collected: the stored status is returned again, or -1 if nothing was ever started.
  if (pid_ <= 0) return exitStatus_;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A collected process number may be given to another process, so it must not be signalled
      // again.
      pid_ = -1;
      // Death by a signal is reported as a shell does: SIGKILL, number 9, gives 137.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitStatus_;
    }
    // Checked after waitpid, so a time-out of 0 still looks once.
    if (remainingMs(deadline) == 0) return -1;
    usleep(10000);
  }
}

void SimProcess::terminate() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Three seconds for an orderly end, then SIGKILL; the second wait collects the child. Calling
    // terminate again does nothing.
    if (waitForExit(3000) < 0) {
      kill(pid_, SIGKILL);
      waitForExit(3000);
    }
  }
  if (stdoutFd_ >= 0) close(stdoutFd_);
  stdoutFd_ = -1;
}

bool SimProcess::signal(int number) { return pid_ > 0 && kill(pid_, number) == 0; }

int portFromLine(const std::string& line, const std::string& prefix) {
  const std::string start = prefix + " 127.0.0.1:";
  if (line.compare(0, start.size(), start) != 0) return -1;
  const std::string digits = line.substr(start.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(digits.c_str());
}

int openRawDevice(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios settings{};
  tcgetattr(fd, &settings);
  // Without raw mode the terminal layer could echo bytes, translate the '\r' inside frames and act
  // on control characters.
  cfmakeraw(&settings);
  tcsetattr(fd, TCSANOW, &settings);
  return fd;
}

int connectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Resetting the caller's variable makes a second close harmless; the old number might by then
// belong to another descriptor.
void closeSocket(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

namespace {

ssize_t writeSome(int fd, std::string_view bytes) {
  // MSG_NOSIGNAL turns writing to a closed connection into an error; SIGPIPE would end the whole
  // test program.
  const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // A pseudo-terminal is not a socket.
  if (sent < 0 && errno == ENOTSOCK) return write(fd, bytes.data(), bytes.size());
  return sent;
}

}  // namespace

bool sendAll(int fd, std::string_view bytes) {
  // Bounded: every round either writes something or gives up.
  while (!bytes.empty()) {
    const ssize_t written = writeSome(fd, bytes);
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string readFrame(int fd, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  bool closed = false;
  while (!closed && remainingMs(deadline) > 0) {
    received += readSome(fd, deadline, closed);
    // Only the end of all received bytes is tested, so two frames that arrive in one read are
    // returned together.
    if (received.size() >= 2 && received.compare(received.size() - 2, 2, "\x1b\\") == 0) break;
  }
  return received;
}

// May return more than count bytes, as each read takes all there is; exact comparisons then reveal
// the surplus.
std::string readCount(int fd, std::size_t count, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  bool closed = false;
  while (received.size() < count && !closed && remainingMs(deadline) > 0) {
    received += readSome(fd, deadline, closed);
  }
  return received;
}

std::string readFor(int fd, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  std::string received;
  bool closed = false;
  while (!closed && remainingMs(deadline) > 0) received += readSome(fd, deadline, closed);
  return received;
}

// Pending bytes are read and discarded, because the close shows only after them.
bool peerClosed(int fd, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool closed = false;
  while (!closed && remainingMs(deadline) > 0) readSome(fd, deadline, closed);
  return closed;
}

std::string frame(std::string_view content, bool withChecksum) {
  std::string bytes = "\x1bP";
  bytes += content;
  if (withChecksum) {
    // XOR over the content alone, starting from 0xFF: for "#v", 0xFF ^ 0x23 ^ 0x76 = 0xAA, sent as
    // "aa".
    unsigned value = 0xFF;
    for (char c : content) value ^= static_cast<unsigned char>(c);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", value & 0xFF);
    bytes += digits;
  }
  bytes += "\x1b\\";
  return bytes;
}

ControlConnection::ControlConnection(int port) : fd_(connectLoopback(port)) {}

ControlConnection::~ControlConnection() { closeSocket(fd_); }

std::string ControlConnection::command(const std::string& line, int timeoutMs) {
  // A failed connect in the constructor shows up here as a text that equals no real reply.
  if (fd_ < 0 || !sendAll(fd_, line + "\n")) return "(not connected)";
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool closed = false;
  while (buffered_.find('\n') == std::string::npos && !closed && remainingMs(deadline) > 0) {
    buffered_ += readSome(fd_, deadline, closed);
  }
  const std::size_t end = buffered_.find('\n');
  if (end == std::string::npos) return "(no reply)";
  std::string reply = buffered_.substr(0, end);
  // Bytes after the line end are kept, so a reply that comes after its time-out is taken for the
  // next command's.
  buffered_.erase(0, end + 1);
  return reply;
}

}  // namespace sim_test
