#include "transport/rs232_comm.h"

#include <cstdio>
#include <string>

namespace tavo {

RS232Comm::RS232Comm() = default;

RS232Comm::~RS232Comm() {
  if (port_.isOpen()) close();
}

int32_t RS232Comm::open(const SerialSettings& settings) {
  logMessageLine("Open port");
  const std::string name = serial::portNameOf(settings);
  if (!port_.open(name)) {
    logMessageLine("Port open ERROR");
    return 0;
  }
  logMessageLine("Port open OK");

  char parameters[256];
  std::snprintf(parameters, sizeof parameters, "Params: portname: %s baudrate: %d flowcontrol:%s",
                name.c_str(), static_cast<int>(settings.baudRate),
                serial::flowControlName(serial::flowControlOf(settings.flowControl)));
  const bool ready = serial::setUpPort(port_, settings, parameters,
                                       [this](const std::string& line) { logMessageLine(line); });
  return ready ? 1 : 0;
}

int32_t RS232Comm::close() {
  if (!port_.isOpen()) return 0;
  if (!port_.close()) return 0;
  log.logEnd();
  return 1;
}

int32_t RS232Comm::read(uint8_t* buffer, int32_t count) {
  if (!port_.isOpen()) return 0;
  const int32_t got = port_.read(buffer, count);
  logData(buffer, got, LogKind::received);
  return got;
}

int32_t RS232Comm::write(const uint8_t* data, int32_t count) {
  if (!port_.isOpen()) return 0;
  const int32_t sent = port_.write(data, count);
  logData(data, sent, LogKind::sent);
  return sent;
}

int32_t RS232Comm::purge() { return port_.isOpen() && port_.purgeInput() ? 1 : 0; }

}  // namespace tavo
