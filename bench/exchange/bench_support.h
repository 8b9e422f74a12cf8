#pragma once
// What the exchange benchmark needs besides the library: a minimal raw
// client for each kind of line (a plain socket, a pseudo-terminal or a COM
// port, opened and read with the system's own calls in the plainest way: a
// blocking receive into one buffer), a proxy that records what the library
// and the printer say to each other so the raw client can say exactly the
// same, the printer's control channel, the processor time the process has
// used, and what the machine is doing. Each platform's calls are in posix/
// and win32/.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// One request the library sent and the printer's whole reply to it.
struct Step {
  std::string sent;
  std::string reply;
};
using Conversation = std::vector<Step>;

// A conversation made ready for the raw client before any clock starts:
// the requests split as the library wrote them (each frame and each status
// byte on its own), and what makes each reply complete.
struct PreparedStep {
  std::vector<std::string> requests;
  size_t frameEnds;   // '\' bytes in the reply; 0 for status bytes only
  size_t replyBytes;  // the reply's length, for status bytes
};
struct Prepared {
  std::vector<PreparedStep> steps;
  size_t longestReply = 0;
};
Prepared prepare(const Conversation& conversation);

// A line the raw client talks over, with the system's calls and nothing
// between them and the client.
class RawLine {
 public:
  virtual ~RawLine() = default;
  virtual bool send(const std::string& bytes) = 0;
  // One blocking receive of whatever has arrived, at most `capacity`
  // bytes, waiting for the first one (bounded by a long time-out of the
  // line's own, set when it was opened); the bytes received, 0 or less
  // when the line is gone or stayed silent.
  virtual long receive(char* buffer, size_t capacity) = 0;
  // Throws away what has arrived and not been read, as cheaply as the line
  // allows, as the library does before every request.
  virtual void purge() = 0;
};

std::unique_ptr<RawLine> rawTcp(uint16_t port);
// The serial line by the name the system knows it: a device path on
// Linux, "COM5" on Windows.
std::unique_ptr<RawLine> rawSerial(const std::string& name);
// The same line served as the threaded transport serves it, in a bare
// program: a reader thread that makes the transport's own port reads (on
// Windows overlapped ones) and hands them over through a queue with one
// wake, and a writer thread that sends what the caller queued. What it
// costs beyond rawSerial is the threads' and the system's, not the
// library's.
std::unique_ptr<RawLine> rawThreadedSerial(const std::string& name);

// The handover of the bare threaded line: bytes queued by one thread,
// waited for by another.
class HandOver {
 public:
  void put(const char* data, size_t size);
  // Waits until something is queued or `stop` is set; takes all of it, at
  // most `capacity` bytes. The bytes taken, 0 when stopped.
  size_t take(char* buffer, size_t capacity, int waitMs);
  void clear();
  void stop();
  bool stopped() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string bytes_;
  bool stop_ = false;
};

// Says every step of the conversation over `line`: sends its requests and
// receives into one buffer until the reply is complete. With `purging`,
// the line is purged before every request, as the library does: the raw
// client then pays what the library must.
class RawClient {
 public:
  RawClient(std::unique_ptr<RawLine> line, const Prepared& prepared);
  bool replay(bool purging);

 private:
  std::unique_ptr<RawLine> line_;
  const Prepared& prepared_;
  std::vector<char> buffer_;
};

// A TCP proxy on 127.0.0.1 between one client and the printer at
// `printerPort`, recording the conversation.
class RecordingProxy {
 public:
  explicit RecordingProxy(uint16_t printerPort);
  ~RecordingProxy();
  RecordingProxy(const RecordingProxy&) = delete;
  RecordingProxy& operator=(const RecordingProxy&) = delete;

  uint16_t port() const { return port_; }
  // The conversation so far; call after the client has closed.
  Conversation finish();

 private:
  void run();

  std::intptr_t listener_ = -1;
  uint16_t port_ = 0;
  uint16_t printerPort_;
  Conversation conversation_;
  std::thread thread_;
};

// The virtual printer's control channel at 127.0.0.1:port.
class Control {
 public:
  explicit Control(uint16_t port);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  bool connected() const;
  // One command, its one reply line.
  std::string command(const std::string& line);

 private:
  std::intptr_t socket_;
  std::string pending_;
};

// Processor time this process has used so far, in microseconds.
int64_t processCpuMicros();
// The name of the system the benchmark runs on ("Linux", "Wine 8.0").
std::string systemName();
// The machine as the figures saw it: the cores it has, the cores this
// process may run on, and the load average.
std::string machineState();

}  // namespace bench
