/*
 * Turns SIGTERM and SIGINT into a true in the caller's flag, which must outlive the handlers, and
 * ignores SIGPIPE.
 */
#include <csignal>

#include "core/process.h"

namespace tavo_sim {

namespace {

std::atomic<bool>* stopFlag = nullptr;

void requestStop(int) {
  if (stopFlag != nullptr) stopFlag->store(true);
}

}  // namespace

void installStopHandlers(std::atomic<bool>* stop) {
  stopFlag = stop;
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGTERM, requestStop);
  std::signal(SIGINT, requestStop);
}

void useBinaryStandardOutput() {}

}  // namespace tavo_sim
