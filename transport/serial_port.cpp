// What both platforms' serial ports share: the reading of the caller's
// settings record and the order of the port's set-up.
#include "transport/serial_port.h"

#include <cstdint>
#include <cstdio>

#include "common/bounded_text.h"
#include "platform/system_error.h"

namespace tavo {
namespace serial {

FlowControl flowControlOf(int32_t flowControlBits) {
  if (flowControlBits & 1) return FlowControl::hardware;
  if (flowControlBits & 2) return FlowControl::xonXoff;
  return FlowControl::none;
}

const char* flowControlName(FlowControl mode) {
  switch (mode) {
    case FlowControl::hardware:
      return "Hardware";
    case FlowControl::xonXoff:
      return "Xon/Xoff";
    default:
      return "Brak";
  }
}

// Only the low byte of size, parity and stop bits counts: 0x0102 becomes 2. Codes are not checked
// here; configure does the refusing.
LineSettings lineSettingsOf(const SerialSettings& settings) {
  LineSettings line;
  line.baudRate = settings.baudRate;
  line.byteSize = static_cast<uint8_t>(settings.byteSize & 0xFF);
  line.parity = static_cast<uint8_t>(settings.parity & 0xFF);
  line.stopBits = static_cast<uint8_t>(settings.stopBits & 0xFF);
  line.flowControl = flowControlOf(settings.flowControl);
  return line;
}

namespace {

// A negative time-out would read as some 49 days to the port: it counts as
// none, leaving only the per-byte part.
uint32_t milliseconds(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

}  // namespace

// Only the two constants come from the caller. The 50 ms interval and the 10 ms per byte keep
// their defaults, so with a read time-out of 0 a 4-byte read still waits up to 40 ms.
PortTimeouts portTimeoutsOf(const SerialSettings& settings) {
  PortTimeouts timeouts;
  timeouts.readConstantMs = milliseconds(settings.readTimeoutMs);
  timeouts.writeConstantMs = milliseconds(settings.writeTimeoutMs);
  return timeouts;
}

std::string portNameOf(const SerialSettings& settings) {
  return boundedText(settings.portName, sizeof settings.portName);
}

std::string windowsDevicePathOf(const std::string& portName) { return "\\\\.\\" + portName; }

SerialPort::~SerialPort() {
  if (isOpen()) close();
}

// Worked out in 64 bits because the product can outgrow 32: 500,000,000 bytes at 10 ms make
// 5,000,000,000, which would wrap to 705,032,704. Such totals are held at UINT32_MAX, and a
// negative count adds nothing instead of turning into a huge unsigned number.
uint32_t SerialPort::readWaitMs(int32_t count) const {
  const uint64_t perBytes =
      static_cast<uint64_t>(timeouts_.readPerByteMs) * static_cast<uint64_t>(count > 0 ? count : 0);
  const uint64_t total = timeouts_.readConstantMs + perBytes;
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// snprintf cuts a longer line at 1023 characters.
std::string refusalLine(const char* step, const std::string& portName, long error) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s ERROR portname: %s error %ld: %s", step, portName.c_str(),
                error, systemErrorText(error).c_str());
  return text;
}

namespace {

// Logs before closing, so the line carries the failed step's error. It must stay the last line
// logged: RS232Comm::open keeps that one as the reason for the failure.
bool refuseSetUp(SerialPort& port, const SerialSettings& settings, const MessageLog& logMessage) {
  logMessage(refusalLine("Setup", portNameOf(settings), port.lastError()));
  port.close();
  return false;
}

}  // namespace

bool setUpPort(SerialPort& port, const SerialSettings& settings, const std::string& parameterLine,
               const MessageLog& logMessage) {
  if (!port.configure(lineSettingsOf(settings))) return refuseSetUp(port, settings, logMessage);
  logMessage(parameterLine);
  // A refusal here follows a parameter line that is already in the log.
  if (!port.setTimeouts(portTimeoutsOf(settings))) return refuseSetUp(port, settings, logMessage);
  return true;
}

}  // namespace serial
}  // namespace tavo
