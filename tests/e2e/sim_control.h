#pragma once
// The test side of the virtual printer's control channel: one text command
// per line, one reply line each. The printer runs as a separate process
// started by tests/support/with-sim.sh, which exports its two ports.
#include <cstdint>
#include <string>

namespace tavo {
namespace e2e {

// The printer's TCP port from TAVO_SIM_PORT; 0 when not set.
int32_t simPort();

class SimControl {
 public:
  SimControl();
  // The control channel whose TCP port the environment variable names.
  explicit SimControl(const char* portVariable);
  ~SimControl();
  SimControl(const SimControl&) = delete;
  SimControl& operator=(const SimControl&) = delete;

  bool connected() const;
  // Sends one command and returns the reply line without its line break.
  std::string command(const std::string& line);

 private:
  std::intptr_t socket_;
  std::string pending_;
};

// A reply of lines joined by the two characters \n (a backslash doubled),
// as "paper" and "edoc-text" send them, with its line ends back.
std::string unescapeReply(const std::string& reply);

}  // namespace e2e
}  // namespace tavo
