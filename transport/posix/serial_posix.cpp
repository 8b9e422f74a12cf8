// Serial ports through termios. The port behaves as a Windows comm port
// does: raw bytes, no line discipline, reads and writes bounded by the same
// time-outs, and one user at a time.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/deadline.h"
#include "transport/serial_port.h"

namespace tavo {
namespace serial {

namespace {

constexpr unsigned char kXon = 0x11;
constexpr unsigned char kXoff = 0x13;
constexpr unsigned char kNoFlowCharacter = 0xFF;

int fd(std::intptr_t handle) { return static_cast<int>(handle); }

// "ttyUSB0" and "pts/3" live under /dev; a full path is taken as it is.
std::string devicePath(const std::string& portName) {
  if (!portName.empty() && portName[0] == '/') return portName;
  return "/dev/" + portName;
}

bool speedOf(int32_t baudRate, speed_t& speed) {
  struct Entry {
    int32_t rate;
    speed_t code;
  };
  static constexpr Entry table[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  };
  for (const Entry& entry : table) {
    if (entry.rate == baudRate) {
      speed = entry.code;
      return true;
    }
  }
  return false;
}

bool setByteSize(termios& port, uint8_t byteSize) {
  tcflag_t size;
  switch (byteSize) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return false;
  }
  port.c_cflag = (port.c_cflag & ~CSIZE) | size;
  return true;
}

bool setParity(termios& port, uint8_t parity) {
  port.c_cflag &= ~(PARENB | PARODD | CMSPAR);
  switch (parity) {
    case 0:
      return true;  // none
    case 1:
      port.c_cflag |= PARENB | PARODD;
      return true;  // odd
    case 2:
      port.c_cflag |= PARENB;
      return true;  // even
    case 3:
      port.c_cflag |= PARENB | PARODD | CMSPAR;
      return true;  // mark
    case 4:
      port.c_cflag |= PARENB | CMSPAR;
      return true;  // space
    default:
      return false;
  }
}

// termios knows one or two stop bits; a UART set to two with five data bits
// sends one and a half, which is where Windows allows that code.
bool setStopBits(termios& port, uint8_t stopBits) {
  switch (stopBits) {
    case 0:
      port.c_cflag &= ~CSTOPB;
      return true;
    case 1:
    case 2:
      port.c_cflag |= CSTOPB;
      return true;
    default:
      return false;
  }
}

// termios has RTS/CTS handshaking but no DSR/DTR one; DTR is raised for the
// hardware mode and dropped with the others, as Windows does with its
// "handshake" and "disabled" DTR control. Pseudo-terminals have no modem
// lines, so their refusal is ignored.
void setModemLines(int port, FlowControl mode) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(port, mode == FlowControl::hardware ? TIOCMBIS : TIOCMBIC, &lines);
}

void setFlowControl(termios& port, FlowControl mode) {
  port.c_iflag &= ~(IXON | IXOFF | IXANY);
  port.c_cflag &= ~CRTSCTS;
  switch (mode) {
    case FlowControl::hardware:
      port.c_cflag |= CRTSCTS;
      break;
    case FlowControl::xonXoff:
      port.c_iflag |= IXON | IXOFF;
      port.c_cc[VSTART] = kXon;
      port.c_cc[VSTOP] = kXoff;
      break;
    case FlowControl::none:
      port.c_cc[VSTART] = kNoFlowCharacter;
      port.c_cc[VSTOP] = kNoFlowCharacter;
      break;
  }
}

// A Windows port has no line discipline: no echo, no line editing, no
// translation of line ends, no signals. Reads never block in the kernel;
// the time-outs below do the waiting.
void makeRaw(termios& port) {
  cfmakeraw(&port);
  port.c_cflag |= CLOCAL | CREAD;
  port.c_cc[VMIN] = 0;
  port.c_cc[VTIME] = 0;
}

// Waits for the port to become ready; false on time-out, hang-up, error,
// or a wake-up through `wake`.
bool waitReady(int port, int wake, short events, const Deadline& deadline) {
  pollfd entries[2] = {{port, events, 0}, {wake, POLLIN, 0}};
  int ready;
  do {
    ready = poll(entries, 2, deadline.remainingMs());
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && entries[1].revents == 0 && (entries[0].revents & events) != 0;
}

}  // namespace

// Every wait also watches the wake-up counter, so any port can be shared
// by threads; `use` changes nothing here.
bool SerialPort::open(const std::string& portName, Use) {
  if (isOpen()) return failWith(EBUSY);
  const int port = ::open(devicePath(portName).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (port < 0) return failWith(errno);
  // "In use" means what it means on Windows: another handle holds the port,
  // in this process or another. flock covers every program that locks the
  // same way; TIOCEXCL keeps out others that do not (root excepted).
  if (flock(port, LOCK_EX | LOCK_NB) != 0) {
    ::close(port);
    return failWith(EBUSY);
  }
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    const long error = errno;
    ::close(port);
    return failWith(error);
  }
  ioctl(port, TIOCEXCL);
  handle_ = port;
  wake_ = wake;
  interrupted_.store(false);
  midAnswer_.store(false);
  return true;
}

bool SerialPort::configure(const LineSettings& line) {
  if (!isOpen()) return failWith(EBADF);
  termios port{};
  if (tcgetattr(fd(handle_), &port) != 0) return failWith(errno);
  speed_t speed;
  makeRaw(port);
  // termios has no code for such a speed or framing: refused as the
  // system refuses an invalid argument.
  if (!speedOf(line.baudRate, speed) || cfsetispeed(&port, speed) != 0 ||
      cfsetospeed(&port, speed) != 0) {
    return failWith(EINVAL);
  }
  if (!setByteSize(port, line.byteSize) || !setParity(port, line.parity) ||
      !setStopBits(port, line.stopBits)) {
    return failWith(EINVAL);
  }
  setFlowControl(port, line.flowControl);
  if (tcsetattr(fd(handle_), TCSANOW, &port) != 0) return failWith(errno);
  setModemLines(fd(handle_), line.flowControl);
  return true;
}

bool SerialPort::setTimeouts(const PortTimeouts& timeouts) {
  if (!isOpen()) return failWith(EBADF);
  timeouts_ = timeouts;
  return true;
}

int32_t SerialPort::read(uint8_t* buffer, int32_t count) {
  if (!isOpen() || count <= 0) return 0;
  const Deadline deadline(readWaitMs(count));
  int32_t got = 0;
  const uint32_t interval = timeouts_.readIntervalMs;
  while (got < count && !interrupted_.load() && !deadline.expired()) {
    // Once bytes came, a pause longer than the interval ends the read.
    const bool byInterval =
        got > 0 && interval > 0 && static_cast<uint32_t>(deadline.remainingMs()) > interval;
    if (!waitReady(fd(handle_), fd(wake_), POLLIN, byInterval ? Deadline(interval) : deadline)) {
      break;
    }
    const ssize_t received = ::read(fd(handle_), buffer + got, static_cast<size_t>(count - got));
    if (received > 0) {
      got += static_cast<int32_t>(received);
    } else if (received == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // the other end hung up, or the port failed
    }
  }
  return got;
}

// In the middle of an answer the next bytes are usually there already,
// and one read finds them without the poll before it; after a request the
// answer has not come yet, and the poll comes first.
int32_t SerialPort::readAvailable(uint8_t* buffer, int32_t capacity, const Deadline& deadline) {
  if (!isOpen() || capacity <= 0) return -1;
  if (midAnswer_.load(std::memory_order_relaxed) && !interrupted_.load()) {
    const ssize_t received = ::read(fd(handle_), buffer, static_cast<size_t>(capacity));
    if (received > 0) return static_cast<int32_t>(received);
    midAnswer_.store(false, std::memory_order_relaxed);
  }
  pollfd entries[2] = {{fd(handle_), POLLIN, 0}, {fd(wake_), POLLIN, 0}};
  int ready;
  do {
    if (interrupted_.load()) return 0;
    ready = poll(entries, 2, deadline.remainingMs());
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return -1;
  if (ready == 0 || entries[1].revents != 0) return 0;
  // A hang-up or an error without data to read: the line is gone, and
  // every later wait would end at once with the same news.
  if ((entries[0].revents & POLLIN) == 0) return -1;
  const ssize_t received = ::read(fd(handle_), buffer, static_cast<size_t>(capacity));
  if (received > 0) {
    midAnswer_.store(true, std::memory_order_relaxed);
    return static_cast<int32_t>(received);
  }
  if (received < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // With VMIN and VTIME at 0 a terminal read that finds nothing returns 0,
  // not EAGAIN: what woke the poll was discarded by a purge on the
  // caller's thread in between. Only a hang-up or an error flag means the
  // line is gone.
  if (received == 0 && (entries[0].revents & (POLLHUP | POLLERR)) == 0) return 0;
  return -1;
}

int32_t SerialPort::write(const uint8_t* data, int32_t count) {
  if (!isOpen() || count <= 0) return 0;
  midAnswer_.store(false, std::memory_order_relaxed);
  const Deadline deadline(timeouts_.writeConstantMs +
                          static_cast<int64_t>(timeouts_.writePerByteMs) *
                              static_cast<int64_t>(count));
  int32_t sent = 0;
  while (sent < count && !interrupted_.load()) {
    const ssize_t written = ::write(fd(handle_), data + sent, static_cast<size_t>(count - sent));
    if (written > 0) {
      sent += static_cast<int32_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) break;
    if (deadline.expired() || !waitReady(fd(handle_), fd(wake_), POLLOUT, deadline)) break;
  }
  return sent;
}

int32_t SerialPort::writeNow(const uint8_t* data, int32_t count) {
  if (!isOpen() || count <= 0 || interrupted_.load()) return 0;
  midAnswer_.store(false, std::memory_order_relaxed);
  // The port is opened non-blocking: a write that finds no room returns
  // at once with what fitted.
  const ssize_t written = ::write(fd(handle_), data, static_cast<size_t>(count));
  return written > 0 ? static_cast<int32_t>(written) : 0;
}

bool SerialPort::purgeInput() {
  midAnswer_.store(false, std::memory_order_relaxed);
  return isOpen() && tcflush(fd(handle_), TCIFLUSH) == 0;
}

bool SerialPort::close() {
  if (!isOpen()) return false;
  const int port = fd(handle_);
  handle_ = kClosed;
  ::close(fd(wake_));
  wake_ = kClosed;
  ioctl(port, TIOCNXCL);
  return ::close(port) == 0;
}

void SerialPort::interrupt() {
  if (!isOpen()) return;
  interrupted_.store(true);
  const uint64_t one = 1;
  // The counter stays readable until the port closes: every later wait
  // ends at once too. A full counter is just as readable, so a failed
  // write changes nothing.
  const ssize_t written = ::write(fd(wake_), &one, sizeof one);
  (void)written;
}

}  // namespace serial
}  // namespace tavo
