// tavo-line: the line between the library and the virtual printer, made to
// die at a chosen byte, as a pulled cable or a lost network does. The
// outcome tests put it between the two and cut it at every byte of a
// document, one run each.
//
//   tavo-line --tcp-to PORT [--control PORT]     listens on 127.0.0.1 (a free
//       port) and forwards each connection to 127.0.0.1:PORT; prints
//       "listening on 127.0.0.1:P"
//   tavo-line --pty-to DEVICE [--control PORT]   makes a pseudo-terminal for
//       the library and forwards to the printer's DEVICE; prints
//       "serial on /dev/pts/N"
// then "control on 127.0.0.1:C". Control commands, one per line, each
// answered with one line:
//   reset               the line alive, the counts 0, no cut armed
//   cut requests N      after N more bytes from the library the line dies
//   cut answers N       after N more bytes from the printer the line dies
//   lose answers N      after N more bytes from the printer its answers are
//                       lost while the library's bytes still reach it
//   counts              requests=R answers=A: the bytes passed since reset
//   state               alive, dead or losing
// A line that died or loses answers comes back when the library connects
// again: a new TCP connection, or the pseudo-terminal closed and opened.
// A dead TCP line closes both connections; a dead serial line takes
// nothing and gives nothing, and the printer keeps what it had received.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Cut { none, requests, answers, loseAnswers };
enum class LineState { alive, dead, losing };

struct Line {
  LineState state = LineState::alive;
  Cut cut = Cut::none;
  long remaining = 0;
  long requests = 0;
  long answers = 0;
};

void fail(const std::string& what) {
  std::fprintf(stderr, "tavo-line: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

void makeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;
  cfmakeraw(&settings);
  tcsetattr(fd, TCSANOW, &settings);
}

int listenLoopback(int port, int& chosen) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail("socket");
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("bind");
  if (listen(fd, SOMAXCONN) != 0) fail("listen");
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  chosen = ntohs(address.sin_port);
  return fd;
}

int connectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  setNonBlocking(fd);
  return fd;
}

// Writes everything, waiting on the descriptor while it is full; a peer
// that has gone takes nothing more.
void writeAll(int fd, const char* data, size_t size) {
  while (size > 0 && fd >= 0) {
    const ssize_t written = write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, 100);
    } else {
      return;
    }
  }
}

class Proxy {
 public:
  virtual ~Proxy() = default;
  Line line;

  // The library's bytes towards the printer, and the printer's back.
  void fromLibrary(const char* data, size_t size) {
    if (line.state == LineState::dead) return;
    size_t pass = size;
    const bool armed = line.cut == Cut::requests;
    if (armed) pass = std::min<size_t>(size, static_cast<size_t>(line.remaining));
    writeAll(printerSide(), data, pass);
    line.requests += static_cast<long>(pass);
    if (armed && (line.remaining -= static_cast<long>(pass)) == 0) die();
  }

  void fromPrinter(const char* data, size_t size) {
    if (line.state != LineState::alive) return;
    size_t pass = size;
    const bool armed = line.cut == Cut::answers || line.cut == Cut::loseAnswers;
    if (armed) pass = std::min<size_t>(size, static_cast<size_t>(line.remaining));
    writeAll(librarySide(), data, pass);
    line.answers += static_cast<long>(pass);
    if (!armed || (line.remaining -= static_cast<long>(pass)) != 0) return;
    if (line.cut == Cut::loseAnswers) {
      line.cut = Cut::none;
      line.state = LineState::losing;
    } else {
      die();
    }
  }

  // The library connected again: whatever happened to the line is over.
  void revive() {
    line.state = LineState::alive;
    if (line.cut != Cut::none && line.remaining == 0) line.cut = Cut::none;
  }

  void die() {
    line.cut = Cut::none;
    line.state = LineState::dead;
    onDeath();
  }

  virtual int librarySide() const = 0;
  virtual int printerSide() const = 0;
  virtual void onDeath() {}
  // Adds the descriptors to wait on and handles what they brought.
  virtual void addWaits(std::vector<pollfd>& fds) = 0;
  virtual void handle(const std::vector<pollfd>& fds, size_t first) = 0;
  virtual int waitMs() const { return 200; }
};

class TcpProxy : public Proxy {
 public:
  TcpProxy(int printerPort, int& listenPort)
      : printerPort_(printerPort), listen_(listenLoopback(0, listenPort)) {}

  int librarySide() const override { return client_; }
  int printerSide() const override { return printer_; }

  void onDeath() override { closeConnection(); }

  void addWaits(std::vector<pollfd>& fds) override {
    fds.push_back({listen_, POLLIN, 0});
    fds.push_back({client_, POLLIN, 0});
    fds.push_back({printer_, POLLIN, 0});
  }

  void handle(const std::vector<pollfd>& fds, size_t first) override {
    if (fds[first].revents & POLLIN) accept();
    char buffer[65536];
    if (client_ >= 0 && (fds[first + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = read(client_, buffer, sizeof buffer);
      if (got > 0) {
        fromLibrary(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        closeConnection();
      }
    }
    if (printer_ >= 0 && (fds[first + 2].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = read(printer_, buffer, sizeof buffer);
      if (got > 0) {
        fromPrinter(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        closeConnection();
      }
    }
  }

 private:
  void accept() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    closeConnection();
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    setNonBlocking(fd);
    client_ = fd;
    printer_ = connectLoopback(printerPort_);
    if (printer_ < 0) closeConnection();
    revive();
  }

  void closeConnection() {
    if (client_ >= 0) close(client_);
    if (printer_ >= 0) close(printer_);
    client_ = printer_ = -1;
  }

  int printerPort_;
  int listen_;
  int client_ = -1;
  int printer_ = -1;
};

class PtyProxy : public Proxy {
 public:
  PtyProxy(const std::string& printerDevice, std::string& libraryDevice) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* path = nullptr;
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        (path = ptsname(master_)) == nullptr) {
      fail("pseudo-terminal");
    }
    libraryDevice = path;
    // The line settings stay with the pair when no one holds the device,
    // and the library sets its own when it opens it.
    const int device = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (device < 0) fail(path);
    makeRaw(device);
    close(device);
    makeRaw(master_);
    setNonBlocking(master_);
    printer_ = open(printerDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (printer_ < 0) fail(printerDevice);
    makeRaw(printer_);
  }

  int librarySide() const override { return libraryAttached_ ? master_ : -1; }
  int printerSide() const override { return printer_; }

  void addWaits(std::vector<pollfd>& fds) override {
    fds.push_back({master_, POLLIN, 0});
    fds.push_back({printer_, POLLIN, 0});
  }

  // While nobody holds the library's device its master reports a hang-up
  // at once: look again every few milliseconds instead.
  int waitMs() const override { return libraryAttached_ ? 200 : 2; }

  void handle(const std::vector<pollfd>& fds, size_t first) override {
    char buffer[65536];
    const bool hungUp = (fds[first].revents & POLLHUP) != 0;
    if (hungUp) {
      libraryAttached_ = false;
    } else if (!libraryAttached_) {
      libraryAttached_ = true;
      revive();
    }
    if (libraryAttached_ && (fds[first].revents & POLLIN)) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) fromLibrary(buffer, static_cast<size_t>(got));
    }
    if (fds[first + 1].revents & POLLIN) {
      const ssize_t got = read(printer_, buffer, sizeof buffer);
      if (got > 0) fromPrinter(buffer, static_cast<size_t>(got));
    }
  }

 private:
  int master_ = -1;
  int printer_ = -1;
  bool libraryAttached_ = false;
};

std::string stateName(LineState state) {
  switch (state) {
    case LineState::alive:
      return "alive";
    case LineState::dead:
      return "dead";
    case LineState::losing:
      return "losing";
  }
  return "?";
}

std::string runCommand(Proxy& proxy, const std::string& command) {
  Line& line = proxy.line;
  char what[32] = {};
  char kind[32] = {};
  long count = -1;
  if (command == "reset") {
    line = Line();
    return "ok";
  }
  if (command == "counts") {
    return "requests=" + std::to_string(line.requests) + " answers=" + std::to_string(line.answers);
  }
  if (command == "state") return stateName(line.state);
  if (std::sscanf(command.c_str(), "%31s %31s %ld", what, kind, &count) == 3 && count >= 0) {
    const std::string verb = what;
    const std::string direction = kind;
    Cut cut = Cut::none;
    if (verb == "cut" && direction == "requests") cut = Cut::requests;
    if (verb == "cut" && direction == "answers") cut = Cut::answers;
    if (verb == "lose" && direction == "answers") cut = Cut::loseAnswers;
    if (cut != Cut::none) {
      line.cut = cut;
      line.remaining = count;
      if (count == 0) {
        if (cut == Cut::loseAnswers) {
          line.cut = Cut::none;
          line.state = LineState::losing;
        } else {
          proxy.die();
        }
      }
      return "ok";
    }
  }
  return "error: unknown command: " + command;
}

struct ControlClient {
  int fd;
  std::string pending;
};

int usage() {
  std::fprintf(stderr, "usage: tavo-line (--tcp-to PORT | --pty-to DEVICE) [--control PORT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  int printerPort = -1;
  std::string printerDevice;
  int controlPort = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--tcp-to") {
      printerPort = std::atoi(argv[i + 1]);
    } else if (option == "--pty-to") {
      printerDevice = argv[i + 1];
    } else if (option == "--control") {
      controlPort = std::atoi(argv[i + 1]);
    } else {
      return usage();
    }
  }
  if ((printerPort < 0) == printerDevice.empty()) return usage();

  Proxy* proxy = nullptr;
  if (printerPort >= 0) {
    int port = 0;
    proxy = new TcpProxy(printerPort, port);
    std::printf("listening on 127.0.0.1:%d\n", port);
  } else {
    std::string device;
    proxy = new PtyProxy(printerDevice, device);
    std::printf("serial on %s\n", device.c_str());
  }
  int chosenControl = 0;
  const int control = listenLoopback(controlPort, chosenControl);
  std::printf("control on 127.0.0.1:%d\n", chosenControl);
  std::fflush(stdout);

  std::vector<ControlClient> clients;
  for (;;) {
    std::vector<pollfd> fds{{control, POLLIN, 0}};
    for (const ControlClient& client : clients) fds.push_back({client.fd, POLLIN, 0});
    const size_t proxyFirst = fds.size();
    proxy->addWaits(fds);
    if (poll(fds.data(), fds.size(), proxy->waitMs()) < 0 && errno != EINTR) fail("poll");
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(control, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back({fd, std::string()});
    }
    for (size_t i = 0; i < clients.size(); ++i) {
      if (!(fds[1 + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = read(clients[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(clients[i].fd);
        clients[i].fd = -1;
        continue;
      }
      clients[i].pending.append(buffer, static_cast<size_t>(got));
      size_t end;
      while ((end = clients[i].pending.find('\n')) != std::string::npos) {
        std::string command = clients[i].pending.substr(0, end);
        clients[i].pending.erase(0, end + 1);
        if (!command.empty() && command.back() == '\r') command.pop_back();
        const std::string reply = runCommand(*proxy, command) + "\n";
        writeAll(clients[i].fd, reply.data(), reply.size());
      }
    }
    std::vector<ControlClient> open;
    for (ControlClient& client : clients) {
      if (client.fd >= 0) open.push_back(std::move(client));
    }
    clients.swap(open);
    proxy->handle(fds, proxyFirst);
  }
}
