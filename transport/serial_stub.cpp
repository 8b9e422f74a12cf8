// Serial transports: the ports open nowhere until the serial code lands.
#include "transport/rs232_comm.h"
#include "transport/thread_rs232_comm.h"

namespace tavo {

RS232Comm::RS232Comm() = default;
RS232Comm::~RS232Comm() = default;
// Refuses every port whatever the settings say: it writes one log line and returns 0.
int32_t RS232Comm::open(const SerialSettings&) {
  logMessageLine("Port open ERROR");
  return 0;
}
int32_t RS232Comm::close() { return 0; }
// Leaves the buffer untouched and returns at once, so a caller must go by the 0 and not look at
// the bytes.
int32_t RS232Comm::read(uint8_t*, int32_t) { return 0; }
int32_t RS232Comm::write(const uint8_t*, int32_t) { return 0; }
int32_t RS232Comm::purge() { return 0; }

ThreadRS232Comm::ThreadRS232Comm() = default;
// No member here starts a thread, so there is nothing to join before the members go.
ThreadRS232Comm::~ThreadRS232Comm() = default;
int32_t ThreadRS232Comm::open(const SerialSettings&) {
  logMessageLine("Port open ERROR");
  return 0;
}
int32_t ThreadRS232Comm::close() { return 0; }
int32_t ThreadRS232Comm::read(uint8_t*, int32_t) { return 0; }
// Nothing is queued or logged as sent; 0 tells the caller that no byte was taken.
int32_t ThreadRS232Comm::write(const uint8_t*, int32_t) { return 0; }
int32_t ThreadRS232Comm::purge() { return 0; }

}  // namespace tavo
