#pragma once
// What the program needs of its process on each system: stopping cleanly on
// Ctrl-C or kill, and standard output whose lines end in a lone LF (the
// lines that tell the ports are read by scripts). posix/process_posix.cpp
// and win32/process_win32.cpp.

#include <atomic>

namespace tavo_sim {

// Sets *stop when the process is asked to end; a lost connection is no
// reason to end it (no SIGPIPE).
void installStopHandlers(std::atomic<bool>* stop);

void useBinaryStandardOutput();

}  // namespace tavo_sim
