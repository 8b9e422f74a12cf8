#pragma once
// The few POSIX calls the server needs: loopback listeners and a
// pseudo-terminal.

#include <string>

namespace tavo_sim {

// A non-blocking TCP listener on 127.0.0.1; port 0 picks a free one.
// Returns the descriptor, or -1 with the reason in error.
int listenOnLoopback(int port, std::string& error);

// The port a listener is bound to.
int boundPort(int listener);

void setNonBlocking(int fd);

struct PseudoTerminal {
  int master = -1;
  // The printer keeps the device end open itself, so that the master end
  // stays usable while no program has the device open and a program that
  // closes it can open it again.
  int deviceKeeper = -1;
  std::string devicePath;
};

// A raw (no echo, no line editing, no character translation) pseudo-terminal.
// Returns false with the reason in error.
bool openPseudoTerminal(PseudoTerminal& terminal, std::string& error);

}  // namespace tavo_sim
