/*
 * Carries a printer's traffic over one serial port and reports its opening and what was sent to
 * the log. Incoming bytes go from the port into `input` a block at a time, and read hands them out
 * from there, so a later read may not touch the port at all. Reads, writes and waits do nothing
 * useful until open has succeeded; close and purge also drop the held bytes.
 */
#include "transport/rs232_comm.h"

#include <cstdio>
#include <string>

namespace tavo {

RS232Comm::RS232Comm() = default;

// Closes here so that log.logEnd() is still reached; the port's own destructor does not call it.
RS232Comm::~RS232Comm() {
  if (port_.isOpen()) close();
}

int32_t RS232Comm::open(const SerialSettings& settings) {
  logMessageLine("Open port");
  const std::string name = serial::portNameOf(settings);
  lineBaudRate_ = settings.baudRate;
  if (!port_.open(name)) {
    logMessageLine("Port open ERROR");
    noteOpenFailure(serial::refusalLine("Open", name, port_.lastError()));
    return 0;
  }
  logMessageLine("Port open OK");

  char parameters[256];
  std::snprintf(parameters, sizeof parameters, "Params: portname: %s baudrate: %d flowcontrol:%s",
                name.c_str(), static_cast<int>(settings.baudRate),
                serial::flowControlName(serial::flowControlOf(settings.flowControl)));
  std::string lastLine;
  const bool ready = serial::setUpPort(port_, settings, parameters, [&](const std::string& line) {
    lastLine = line;
    logMessageLine(line);
  });
  // The last line logged is the "Setup ERROR" one, and setUpPort has already closed the port.
  if (!ready) openFailure_ = lastLine;
  return ready ? 1 : 0;
}

int32_t RS232Comm::close() {
  if (!port_.isOpen()) return 0;
  input.clear();
  if (!port_.close()) return 0;
  log.logEnd();
  return 1;
}

// A read with nothing held waits for the first byte as long as the port's
// time-outs let a read of `count` bytes wait, then takes everything the
// port holds at once.
int32_t RS232Comm::read(uint8_t* buffer, int32_t count) {
  if (!port_.isOpen() || count <= 0) return 0;
  // With a read constant of 500 ms and a count of 4 this waits at most 540 ms. Silence and a lost
  // line both give 0.
  if (input.empty() && receiveBlock(Deadline(port_.readWaitMs(count))) <= 0) return 0;
  return handOutHeld(buffer, count);
}

InputWait RS232Comm::waitForInput(const Deadline& deadline) {
  if (!input.empty()) return InputWait::ready;
  if (!port_.isOpen()) return InputWait::closed;
  const int32_t received = receiveBlock(deadline);
  if (received > 0) return InputWait::ready;
  return received < 0 ? InputWait::closed : InputWait::timedOut;
}

int32_t RS232Comm::receiveBlock(const Deadline& deadline) {
  const int32_t received =
      port_.readAvailable(input.space(), static_cast<int32_t>(InputBuffer::kBlockBytes), deadline);
  if (received > 0) input.received(static_cast<size_t>(received));
  return received;
}

int32_t RS232Comm::write(const uint8_t* data, int32_t count) {
  if (!port_.isOpen()) return 0;
  const int32_t sent = port_.write(data, count);
  // Logs only what the port took, which may be less than `count`.
  logData(data, sent, LogKind::sent);
  return sent;
}

int32_t RS232Comm::purge() {
  input.clear();
  return port_.isOpen() && port_.purgeInput() ? 1 : 0;
}

}  // namespace tavo
