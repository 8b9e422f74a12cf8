#pragma once
// Test helpers for talking to tavo-sim as a separate process: spawning it,
// loopback sockets, and reads that never wait longer than they are told.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace sim_test {

// The program under test: $TAVO_SIM_EXE, or the one this build made.
std::string simExecutable();

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts the program with the arguments; standard output is read through
  // a pipe, standard error is inherited.
  bool start(const std::vector<std::string>& arguments);

  // One line of standard output without its line end; empty after the
  // time-out or the end of the output.
  std::string readLine(int timeoutMs);

  // All of standard output up to its end (or the time-out).
  std::string readAll(int timeoutMs);

  // Starts with --tcp 0 --control 0 (and the extra arguments) and reads the
  // two ports.
  bool startTcp(const std::vector<std::string>& extra = {});

  // Waits for the program to end; returns its exit status, or -1 when it is
  // still running after the time-out.
  int waitForExit(int timeoutMs);

  void terminate();

  // Sends the signal to the program (SIGSTOP holds it still, SIGCONT lets
  // it go on); false when it is not running.
  bool signal(int number);

  int port = -1;
  int controlPort = -1;

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string buffered_;
  int exitStatus_ = -1;
};

// The port at the end of "PREFIX 127.0.0.1:PORT"; -1 when the line is not
// of that form.
int portFromLine(const std::string& line, const std::string& prefix);

// The pseudo-terminal's device opened as a serial transport opens a port:
// raw, no echo. -1 when it cannot be opened.
int openRawDevice(const std::string& path);

// A connected socket to 127.0.0.1:port, or -1.
int connectLoopback(int port);
void closeSocket(int& fd);

bool sendAll(int fd, std::string_view bytes);

// Reads until the bytes end with ESC '\' (an answer frame) or, for a
// status byte, until count bytes came; stops at the time-out or the end of
// the connection.
std::string readFrame(int fd, int timeoutMs);
std::string readCount(int fd, std::size_t count, int timeoutMs);

// Everything that arrives within the time; for asserting silence.
std::string readFor(int fd, int ms);

// True when the peer closed the connection within the time.
bool peerClosed(int fd, int timeoutMs);

// ESC 'P' content [checksum] ESC '\'.
std::string frame(std::string_view content, bool withChecksum = false);

// A control channel connection: one command, one reply line.
class ControlConnection {
 public:
  explicit ControlConnection(int port);
  ~ControlConnection();
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  std::string command(const std::string& line, int timeoutMs = 5000);

 private:
  int fd_ = -1;
  std::string buffered_;
};

}  // namespace sim_test
