// The exported functions of the library, apart from tavo_ioctrl and
// tavo_auto_test.
#include <cstdio>
#include <cstring>
#include <memory>

#include "api/guard.h"
#include "api/transaction_state.h"
#include "commands/device/identification.h"
#include "device/device.h"
#include "protocol/bounded_text.h"
#include "tavo.h"
#include "transport/rs232_comm.h"
#include "transport/socket_api.h"
#include "transport/tcpip_comm.h"
#include "transport/thread_rs232_comm.h"

using namespace tavo;

namespace {

// Comes to 65936: 1 in the upper sixteen bits, 400 in the lower.
constexpr int32_t kDriverVersion = 1 * 65536 + 400;
constexpr size_t kSerialPortNameLimit = 9;
constexpr int32_t kThreadedSerial = 1;

// Starts the log of a transport that is about to open, when the device's
// log switch is on, so "Open port" follows the banner in a new file.
void prepareLog(OnlineFDev& device, BaseComm& transport) {
  if (device.logEnabled == 0) return;
  transport.log.folder = device.logFolder;
  transport.log.logStart();
}

// Replaces the device's connection and returns 1 only when the new one opened. By then the old
// connection is gone, so a failed open does not bring it back.
template <typename Transport, typename Settings>
int32_t openTransport(OnlineFDev& device, const Settings& settings) {
  device.answerTimeoutMs = settings.answerTimeoutMs;
  // The old connection goes before the new one opens: a serial port can be
  // held by one handle only.
  device.detachTransport();
  auto transport = std::make_unique<Transport>();
  prepareLog(device, *transport);
  const int32_t opened = transport->open(settings);
  // The transport is attached even when it failed to open, so its log can still take the reason of
  // later failures; transportOpened tells the two cases apart.
  device.attachTransport(std::move(transport));
  device.transportOpened = opened == 1;
  return opened == 1 ? 1 : 0;
}

int32_t openSerial(const SerialSettings& settings) {
  if (!theDevice) return 0;
  // Only 1 selects the threaded transport; other values get the plain one.
  if (settings.threaded == kThreadedSerial) {
    return openTransport<ThreadRS232Comm>(*theDevice, settings);
  }
  return openTransport<RS232Comm>(*theDevice, settings);
}

}  // namespace

extern "C" {

TAVO_API int32_t TAVO_CALL tavo_init(int32_t value) {
  return guarded(0, [&] {
    // Releasing the old device first keeps the two from existing together: the assignment alone
    // would build the new one before destroying the old, which may still hold the port.
    theDevice.reset();
    theDevice = std::make_unique<OnlineFDev>(value);
    net::startup();
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_open_serial(const char* portName, int32_t baudRate,
                                            int32_t threaded) {
  return guarded(0, [&] {
    SerialSettings settings;
    std::memset(&settings, 0, sizeof settings);
    const std::string name = boundedText(portName, kSerialPortNameLimit);
    // No terminator is copied; the zeros from memset end the name.
    std::memcpy(settings.portName, name.data(), name.size());
    settings.baudRate = baudRate;
    settings.byteSize = 8;
    settings.stopBits = 0;
    settings.parity = 0;
    settings.readTimeoutMs = 100;
    settings.writeTimeoutMs = 10000;
    settings.flowControl = 0;
    settings.threaded = threaded;
    settings.answerTimeoutMs = OnlineFDev::kDefaultAnswerTimeoutMs;
    return openSerial(settings);
  });
}

TAVO_API int32_t TAVO_CALL tavo_open_serial_ex(const SerialSettings* settings) {
  return guarded(0, [&] { return settings ? openSerial(*settings) : 0; });
}

TAVO_API int32_t TAVO_CALL tavo_open_tcpip_ex(const TcpSettings* settings) {
  return guarded(0, [&] {
    if (!theDevice || settings == nullptr) return 0;
    return openTransport<TCPIPComm>(*theDevice, *settings);
  });
}

TAVO_API int32_t TAVO_CALL tavo_open_tcpip(const char* host, int32_t port) {
  return guarded(0, [&] {
    TcpSettings settings;
    std::memset(&settings, 0, sizeof settings);
    // One byte is held back so that a host name filling the field still ends in zero.
    copyToField(settings.host, boundedText(host, sizeof settings.host - 1));
    settings.port = port;
    settings.answerTimeoutMs = OnlineFDev::kDefaultAnswerTimeoutMs;
    return tavo_open_tcpip_ex(&settings);
  });
}

// Drops only the connection. The device stays with its log settings, so a new open needs no
// tavo_init, and closing without a connection also returns 1.
TAVO_API int32_t TAVO_CALL tavo_close(void) {
  return guarded(0, [&] {
    if (!theDevice) return 0;
    theDevice->detachTransport();
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_drv_version(DriverVersion* record) {
  return guarded(0, [&] {
    if (record == nullptr) return 0;
    copyToField(record->name, kLogBannerName);
    record->version = kDriverVersion;
    copyToField(record->versionText, driverVersionText());
    return 0;
  });
}

TAVO_API int32_t TAVO_CALL tavo_prn_version(PrinterVersion* record) {
  return guarded(0, [&] {
    if (record == nullptr) return 0;
    PrinterVersion local;
    std::memset(&local, 0, sizeof local);
    // Without a device, or when the request wrote nothing, local stays zeroed: the caller gets
    // empty texts and still 1.
    if (theDevice && sendIdentificationRequest(*theDevice) != 0) {
      readIdentification(*theDevice, local);
    }
    copyToField(record->name, boundedText(local.name));
    copyToField(record->version, boundedText(local.version));
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_enable_log(const char* folder) {
  return guarded(0, [&] {
    if (!theDevice || folder == nullptr) return 0;
    // The switch and folder are kept on the device so that transports opened later pick them up in
    // prepareLog; one already attached is started here.
    theDevice->logEnabled = 1;
    theDevice->logFolder = folder;
    if (theDevice->transport) {
      theDevice->transport->log.folder = theDevice->logFolder;
      theDevice->transport->log.logStart();
    }
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_disable_log(void) {
  return guarded(0, [&] {
    if (!theDevice) return 0;
    // Clearing the switch keeps later opens from starting a log; the present one is turned off
    // separately.
    theDevice->logEnabled = 0;
    if (theDevice->transport) theDevice->transport->log.switchOff();
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_log_msg(const char* text) {
  return guarded(0, [&] {
    // A null text must stop here, since building a std::string from null is undefined.
    if (!theDevice || text == nullptr) return 0;
    return logMessage(*theDevice, text);
  });
}

// Copies the stored error state as the latest command left it, without asking the printer or
// needing a device.
TAVO_API int32_t TAVO_CALL tavo_get_last_error(LastError* record) {
  return guarded(0, [&] {
    if (record == nullptr) return 0;
    std::memcpy(record, &theTransactionState.lastError, sizeof(LastError));
    return 1;
  });
}

}  // extern "C"
