#include "transport/thread_rs232_comm.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "platform/clock.h"

namespace tavo {

ThreadRS232Comm::ThreadRS232Comm() = default;

// The threads use the queues and the port: they end before either goes.
ThreadRS232Comm::~ThreadRS232Comm() { close(); }

int32_t ThreadRS232Comm::open(const SerialSettings& settings) {
  stop_.store(0);
  logMessageLine("Open port");
  const std::string name = serial::portNameOf(settings);
  if (!port_.open(name)) {
    logMessageLine("Port Open ERROR");
    return 0;
  }
  logMessageLine("Port Open OK");

  char parameters[256];
  std::snprintf(parameters, sizeof parameters,
                "Params: portname: %s baudrate: %d flowcontrol:%s threaded:%d", name.c_str(),
                static_cast<int>(settings.baudRate),
                serial::flowControlName(serial::flowControlOf(settings.flowControl)),
                static_cast<int>(settings.threaded));
  const bool ready = serial::setUpPort(port_, settings, parameters,
                                       [this](const std::string& line) { logMessageLine(line); });
  if (!ready) return 0;
  if (!startThreads()) {
    port_.close();
    return 0;
  }
  return 1;
}

bool ThreadRS232Comm::startThreads() {
  try {
    writer_ = std::thread(&ThreadRS232Comm::writerLoop, this);
    reader_ = std::thread(&ThreadRS232Comm::readerLoop, this);
    return true;
  } catch (const std::system_error&) {
    stopThreads();
    return false;
  }
}

// Each thread sees the flag at its next step. A port read or write in
// progress would hold it for up to its time-out (over 100 s for a full
// batch the printer's handshake holds back), so the port's waits are ended
// first.
void ThreadRS232Comm::stopThreads() {
  stop_.store(1);
  port_.interrupt();
  if (writer_.joinable()) writer_.join();
  if (reader_.joinable()) reader_.join();
}

// The port is closed only after both threads have ended, so neither can
// reach a released handle. What the queues still hold belongs to this
// connection: the next open must not send a stale request or read a stale
// answer.
int32_t ThreadRS232Comm::close() {
  stopThreads();
  outputQueue.clear();
  inputQueue.clear();
  if (!port_.isOpen()) return 0;
  if (!port_.close()) return 0;
  log.logEnd();
  return 1;
}

int32_t ThreadRS232Comm::read(uint8_t* buffer, int32_t count) {
  if (!port_.isOpen() || count <= 0) return 0;
  int32_t taken = 0;
  // This thread is the queue's only consumer: after a nonzero size() the
  // pop() below never waits.
  while (taken < count && inputQueue.size() > 0) buffer[taken++] = inputQueue.pop();
  logData(buffer, taken, LogKind::received);
  return taken;
}

int32_t ThreadRS232Comm::write(const uint8_t* data, int32_t count) {
  if (!port_.isOpen() || count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) outputQueue.push(data[i]);
  logData(data, count, LogKind::sent);
  return count;
}

int32_t ThreadRS232Comm::purge() {
  if (!port_.isOpen()) return 0;
  const bool purged = port_.purgeInput();
  inputQueue.clear();
  return purged ? 1 : 0;
}

void ThreadRS232Comm::readerLoop() {
  while (!stopping()) {
    uint8_t byte = 0;
    if (port_.read(&byte, 1) == 1) {
      inputQueue.push(byte);
    } else {
      sleepMs(1);
    }
  }
}

// Bytes are gathered until the queue runs empty, so a frame the caller
// queued whole goes out in one port write. A batch that fills up is sent
// at once and gathering goes on: nothing queued is dropped.
void ThreadRS232Comm::writerLoop() {
  std::vector<uint8_t> batch;
  batch.reserve(kBatchCapacity);
  while (!stopping()) {
    if (batch.size() < kBatchCapacity && outputQueue.size() > 0) {
      batch.push_back(outputQueue.pop());
    } else if (!batch.empty()) {
      port_.write(batch.data(), static_cast<int32_t>(batch.size()));
      batch.clear();
    } else {
      sleepMs(1);
    }
  }
}

}  // namespace tavo
