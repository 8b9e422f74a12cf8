#include "transport/thread_rs232_comm.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace tavo {

ThreadRS232Comm::ThreadRS232Comm() = default;

// The threads use the queues and the port: they end before either goes.
ThreadRS232Comm::~ThreadRS232Comm() { close(); }

int32_t ThreadRS232Comm::open(const SerialSettings& settings) {
  stop_.store(0);
  logMessageLine("Open port");
  const std::string name = serial::portNameOf(settings);
  lineBaudRate_ = settings.baudRate;
  if (!port_.open(name, serial::SerialPort::Use::readerAndWriterThreads)) {
    logMessageLine("Port Open ERROR");
    noteOpenFailure(serial::refusalLine("Open", name, port_.lastError()));
    return 0;
  }
  logMessageLine("Port Open OK");

  char parameters[256];
  std::snprintf(parameters, sizeof parameters,
                "Params: portname: %s baudrate: %d flowcontrol:%s threaded:%d", name.c_str(),
                static_cast<int>(settings.baudRate),
                serial::flowControlName(serial::flowControlOf(settings.flowControl)),
                static_cast<int>(settings.threaded));
  std::string lastLine;
  const bool ready = serial::setUpPort(port_, settings, parameters, [&](const std::string& line) {
    lastLine = line;
    logMessageLine(line);
  });
  if (!ready) openFailure_ = lastLine;
  if (!ready) return 0;
  if (!startThreads()) {
    port_.close();
    noteOpenFailure("Open ERROR portname: " + name +
                    ": its reader and writer threads did not start");
    return 0;
  }
  return 1;
}

bool ThreadRS232Comm::startThreads() {
  inputQueue.reopen();
  outputQueue.reopen();
  try {
    writer_ = std::thread(&ThreadRS232Comm::writerLoop, this);
    reader_ = std::thread(&ThreadRS232Comm::readerLoop, this);
    return true;
  } catch (const std::system_error&) {
    stopThreads();
    return false;
  }
}

// Each thread sees the flag as soon as its wait ends: the writer's on the
// queue, the reader's on the port, or a port write in progress, which would
// otherwise hold it for up to its time-out (over 100 s for a full batch
// the printer's handshake holds back). All of them are ended here.
void ThreadRS232Comm::stopThreads() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stop_.store(1);
  }
  stopped_.notify_all();
  outputQueue.shut();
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

// What the reader queued is taken in one step; reads hand it out from
// there, so a long answer costs one lock per batch, not one per byte.
int32_t ThreadRS232Comm::read(uint8_t* buffer, int32_t count) {
  if (!port_.isOpen() || count <= 0) return 0;
  if (input.empty()) holdQueuedInput();
  return handOutHeld(buffer, count);
}

void ThreadRS232Comm::holdQueuedInput() {
  if (inputQueue.takeAll(spareBlock_) > 0) input.adopt(spareBlock_);
}

// The caller sleeps on the input queue; the reader thread wakes it once
// for each batch that finds the queue empty.
InputWait ThreadRS232Comm::waitForInput(const Deadline& deadline) {
  if (!input.empty()) return InputWait::ready;
  if (!port_.isOpen()) return InputWait::closed;
  if (inputQueue.waitForBytes(deadline)) {
    holdQueuedInput();
    return InputWait::ready;
  }
  return inputQueue.ended() ? InputWait::closed : InputWait::timedOut;
}

// A frame goes out at once when the writer is idle: waking the writer
// would cost more than the frame takes to write, and a write that finds
// no room returns at once. What the port does not take now goes into the
// queue in one step, so the writer finds it whole and sends it in one
// port write; the caller never waits for the port.
int32_t ThreadRS232Comm::write(const uint8_t* data, int32_t count) {
  if (!port_.isOpen() || count <= 0) return 0;
  const size_t sent = writeThrough(data, count);
  if (sent < static_cast<size_t>(count)) outputQueue.push(data + sent, count - sent);
  logData(data, count, LogKind::sent);
  return count;
}

size_t ThreadRS232Comm::writeThrough(const uint8_t* data, int32_t count) {
  std::unique_lock<std::mutex> writing(portWrite_, std::try_to_lock);
  if (!writing.owns_lock() || outputQueue.size() > 0) return 0;
  const int32_t sent = port_.writeNow(data, count);
  return sent > 0 ? static_cast<size_t>(sent) : 0;
}

int32_t ThreadRS232Comm::purge() {
  if (!port_.isOpen()) return 0;
  const bool purged = port_.purgeInput();
  inputQueue.clear();
  input.clear();
  return purged ? 1 : 0;
}

// Waits on the port for the first byte as a one-byte read would, then
// queues everything the port holds in one step. A line that hung up or
// failed is reported to the queue, so that the caller does not wait for
// an answer that cannot come.
void ThreadRS232Comm::readerLoop() {
  std::vector<uint8_t> block(InputBuffer::kBlockBytes);
  bool lineGone = false;
  while (!stopping()) {
    const int32_t got = port_.readAvailable(block.data(), static_cast<int32_t>(block.size()),
                                            Deadline(port_.readWaitMs(1)));
    if (got > 0) inputQueue.push(block.data(), static_cast<size_t>(got));
    if ((got < 0) != lineGone) {
      lineGone = got < 0;
      inputQueue.setEnded(lineGone);
    }
    if (got < 0) pauseAfterFailedRead();
  }
}

void ThreadRS232Comm::pauseAfterFailedRead() {
  std::unique_lock<std::mutex> lock(stopMutex_);
  waitUntil(stopped_, lock, Deadline(port_.readWaitMs(1)), [this] { return stopping(); });
}

// The writer sleeps on the queue until the caller queues a frame, takes
// everything queued (up to a batch) and sends it in one port write. A
// batch that fills up is sent at once and gathering goes on: nothing
// queued is dropped.
void ThreadRS232Comm::writerLoop() {
  std::vector<uint8_t> batch(kBatchCapacity);
  while (!stopping()) {
    if (!outputQueue.waitForBytes(Deadline::never())) continue;
    // Taken and written under portWrite_, so that a frame the caller writes
    // through can never overtake a batch already taken.
    std::lock_guard<std::mutex> writing(portWrite_);
    const size_t taken = outputQueue.popUpTo(batch.data(), batch.size());
    if (taken > 0 && !stopping()) port_.write(batch.data(), static_cast<int32_t>(taken));
  }
}

}  // namespace tavo
