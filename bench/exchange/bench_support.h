#pragma once
// What the exchange benchmark needs besides the library: a minimal raw
// client for each kind of line (a plain socket, a pseudo-terminal or a COM
// port opened and read the plainest way), a proxy that records what the
// library and the printer say to each other so the raw client can say
// exactly the same, the printer's control channel, and the processor time
// the process has used. Each platform's calls are in posix/ and win32/.
#include <cstdint>
#include <memory>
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

// A line the raw client talks over.
class RawLine {
 public:
  virtual ~RawLine() = default;
  virtual bool send(const std::string& bytes) = 0;
  // Everything that arrives within `waitMs`, appended to `into`; false
  // when the line is gone.
  virtual bool receiveSome(std::string& into, int waitMs) = 0;
  // Throws away what has arrived and not been read, the plainest way the
  // line allows, as the library does before every request.
  virtual void purge() = 0;
};

std::unique_ptr<RawLine> rawTcp(uint16_t port);
// The serial line by the name the system knows it: a device path on
// Linux, "COM5" on Windows.
std::unique_ptr<RawLine> rawSerial(const std::string& name);

// Says every step of the conversation over `line`: sends its bytes and
// reads until the reply is complete (as many frame ends as the recorded
// reply had, or as many bytes when it was status bytes only).
// With `purging`, the line is purged before every request, as the library
// does: the raw client then pays what the library must.
bool replay(RawLine& line, const Conversation& conversation, bool purging = false);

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

}  // namespace bench
