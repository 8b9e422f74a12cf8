#include "core/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavo_sim {

namespace {

// Reads errno, so it has to run before close or another call can overwrite it.
std::string systemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool makeRaw(int fd, std::string& error) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) {
    error = systemError("tcgetattr");
    return false;
  }
  cfmakeraw(&settings);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) {
    error = systemError("tcsetattr");
    return false;
  }
  return true;
}

}  // namespace

void setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  // The flag is added to those already set, so the other status flags survive.
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int listenOnLoopback(int port, std::string& error) {
  if (port < 0 || port > 65535) {
    error = "port out of range: " + std::to_string(port);
    return -1;
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) {
    error = systemError("socket");
    return -1;
  }
  const int yes = 1;
  // Lets a restarted server bind the port while old connections still linger in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0) {
    error = systemError(("127.0.0.1:" + std::to_string(port)).c_str());
    close(listener);
    return -1;
  }
  setNonBlocking(listener);
  return listener;
}

int boundPort(int listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return ntohs(address.sin_port);
}

bool openPseudoTerminal(PseudoTerminal& terminal, std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error = systemError("posix_openpt");
    return false;
  }
  const char* path = nullptr;
  // The order matters: the device end can be opened only after it is granted and unlocked. ptsname
  // returns a buffer it may reuse, hence the copy in devicePath.
  if (grantpt(master) != 0 || unlockpt(master) != 0 || (path = ptsname(master)) == nullptr) {
    error = systemError("grantpt/unlockpt/ptsname");
    close(master);
    return false;
  }
  terminal.devicePath = path;
  // O_NOCTTY keeps the device from becoming the controlling terminal of this process.
  terminal.deviceKeeper = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal.deviceKeeper < 0) {
    error = systemError(path);
    close(master);
    return false;
  }
  if (!makeRaw(terminal.deviceKeeper, error) || !makeRaw(master, error)) {
    close(terminal.deviceKeeper);
    close(master);
    return false;
  }
  setNonBlocking(master);
  terminal.master = master;
  return true;
}

}  // namespace tavo_sim
