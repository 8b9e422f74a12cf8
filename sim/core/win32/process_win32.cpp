/*
 * Turns termination signals and console events into one atomic flag, which the caller owns and
 * must keep alive while the handlers are installed.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>

#include "core/process.h"

namespace tavo_sim {

namespace {

std::atomic<bool>* stopFlag = nullptr;

void requestStop(int) {
  if (stopFlag != nullptr) stopFlag->store(true);
}

// Windows calls this on a separate thread; TRUE keeps the default handler from running.
BOOL WINAPI onConsoleEvent(DWORD) {
  requestStop(0);
  return TRUE;
}

}  // namespace

void installStopHandlers(std::atomic<bool>* stop) {
  stopFlag = stop;
  std::signal(SIGTERM, requestStop);
  std::signal(SIGINT, requestStop);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// Text mode would turn every "\n" into "\r\n".
void useBinaryStandardOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tavo_sim
