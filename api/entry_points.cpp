// The exported functions of the library, apart from tavo_ioctrl and
// tavo_auto_test.
#include <cstdio>
#include <cstring>
#include <memory>

#include "api/command_table.h"
#include "api/guard.h"
#include "commands/device/identification.h"
#include "commands/sales/amount_check.h"
#include "common/bounded_text.h"
#include "common/dotted_quad.h"
#include "device/device.h"
#include "tavo.h"
#include "transport/rs232_comm.h"
#include "transport/socket_api.h"
#include "transport/tcpip_comm.h"
#include "transport/thread_rs232_comm.h"

using namespace tavo;

namespace {

constexpr size_t kSerialPortNameLimit = 9;
constexpr int32_t kThreadedSerial = 1;

template <typename Transport, typename Settings>
int32_t openTransport(OnlineFDev& device, const Settings& settings) {
  device.answerTimeoutMs = settings.answerTimeoutMs;
  // The old connection goes before the new one opens: a serial port can be
  // held by one handle only.
  device.detachTransport();
  auto transport = std::make_unique<Transport>();
  device.startLogOf(transport->log);
  const int32_t opened = transport->open(settings);
  if (opened != 1) decideReason(TAVO_REASON_CONNECT_FAILED, transport->openFailure());
  device.attachTransport(std::move(transport));
  device.transportOpened = opened == 1;
  return opened == 1 ? 1 : 0;
}

// Functions that need the device and find none fail with this reason.
int32_t noDevice(int32_t failure) {
  decideReason(TAVO_REASON_NO_DEVICE, "no device: tavo_init was not called");
  return failure;
}

int32_t nullArgument(const char* what) {
  decideReason(TAVO_REASON_BAD_ARGUMENT, std::string(what) + " is NULL");
  return 0;
}

int32_t openSerial(const SerialSettings& settings) {
  if (!theDevice) return noDevice(0);
  if (settings.threaded == kThreadedSerial) {
    return openTransport<ThreadRS232Comm>(*theDevice, settings);
  }
  return openTransport<RS232Comm>(*theDevice, settings);
}

int32_t openTcp(const TcpSettings& settings) {
  if (!theDevice) return noDevice(0);
  const int32_t opened = openTransport<TCPIPComm>(*theDevice, settings);
  // A host that is no address was never tried: the caller's argument is wrong.
  const std::string host = boundedText(settings.host, sizeof settings.host);
  uint8_t octets[4];
  if (opened == 0 && !net::parseDottedQuad(host.c_str(), octets)) {
    decideReason(TAVO_REASON_BAD_ARGUMENT,
                 "host \"" + host + "\" is not a dotted IPv4 address (such as 192.168.1.50)");
  }
  return opened;
}

const CallReport kPlainCall{};

}  // namespace

extern "C" {

TAVO_API int32_t TAVO_CALL tavo_init(int32_t value) {
  return exportedCall(0, kPlainCall, [&] {
    theDevice.reset();
    theDevice = std::make_unique<OnlineFDev>(value);
    net::startup();
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_open_serial(const char* portName, int32_t baudRate,
                                            int32_t threaded) {
  return exportedCall(0, kPlainCall, [&] {
    if (portName == nullptr) return nullArgument("portName");
    SerialSettings settings;
    std::memset(&settings, 0, sizeof settings);
    const std::string name = boundedText(portName, kSerialPortNameLimit);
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
  return exportedCall(0, kPlainCall,
                      [&] { return settings ? openSerial(*settings) : nullArgument("settings"); });
}

TAVO_API int32_t TAVO_CALL tavo_open_tcpip_ex(const TcpSettings* settings) {
  return exportedCall(0, kPlainCall,
                      [&] { return settings ? openTcp(*settings) : nullArgument("settings"); });
}

TAVO_API int32_t TAVO_CALL tavo_open_tcpip(const char* host, int32_t port) {
  return exportedCall(0, kPlainCall, [&] {
    if (host == nullptr) return nullArgument("host");
    TcpSettings settings;
    std::memset(&settings, 0, sizeof settings);
    copyToField(settings.host, boundedText(host, sizeof settings.host - 1));
    settings.port = port;
    settings.answerTimeoutMs = OnlineFDev::kDefaultAnswerTimeoutMs;
    return openTcp(settings);
  });
}

TAVO_API int32_t TAVO_CALL tavo_close(void) {
  return exportedCall(0, kPlainCall, [&] {
    if (!theDevice) return noDevice(0);
    theDevice->detachTransport();
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_drv_version(DriverVersion* record) {
  // Needs nothing and keeps the reason of the call before it.
  return guarded(0, [&] {
    std::lock_guard<std::recursive_mutex> hold(libraryLock());
    if (record == nullptr) return 0;
    copyToField(record->name, kLogBannerName);
    record->version = TAVO_DRIVER_VERSION;
    copyToField(record->versionText, driverVersionText());
    return 0;
  });
}

// tavo_prn_version returns 1 whatever happened; the reason tells why its
// texts are empty.
int32_t printerVersionInto(PrinterVersion& record) {
  PrinterVersion local;
  std::memset(&local, 0, sizeof local);
  if (!theDevice) {
    noDevice(0);
  } else if (sendIdentificationRequest(*theDevice) == 0) {
    if (theDevice->noted.empty()) {
      noteReason(*theDevice, TAVO_REASON_NO_CONNECTION, "no connection");
    }
    theDevice->noted.standsOnSuccess = true;
  } else if (readIdentification(*theDevice, local) != 1) {
    theDevice->noted.standsOnSuccess = true;
  }
  copyToField(record.name, boundedText(local.name));
  copyToField(record.version, boundedText(local.version));
  return 1;
}

TAVO_API int32_t TAVO_CALL tavo_prn_version(PrinterVersion* record) {
  return exportedCall(
      0, kPlainCall, [&] { return record ? printerVersionInto(*record) : nullArgument("record"); });
}

TAVO_API int32_t TAVO_CALL tavo_enable_log(const char* folder) {
  return exportedCall(0, kPlainCall, [&] {
    if (!theDevice) return noDevice(0);
    if (folder == nullptr) return nullArgument("folder");
    theDevice->enableLog(folder, theDevice->transport ? &theDevice->transport->log : nullptr);
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_disable_log(void) {
  return exportedCall(0, kPlainCall, [&] {
    if (!theDevice) return noDevice(0);
    theDevice->disableLog(theDevice->transport ? &theDevice->transport->log : nullptr);
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_log_msg(const char* text) {
  return exportedCall(0, kPlainCall, [&] {
    if (!theDevice) return noDevice(0);
    if (text == nullptr) return nullArgument("text");
    return logMessage(*theDevice, text);
  });
}

TAVO_API int32_t TAVO_CALL tavo_get_last_error(LastError* record) {
  // Reads what the calls before it left: it keeps their reason.
  return guarded(0, [&] {
    std::lock_guard<std::recursive_mutex> hold(libraryLock());
    if (record == nullptr) return 0;
    std::memcpy(record, &theTransactionState.lastError, sizeof(LastError));
    return 1;
  });
}

TAVO_API int32_t TAVO_CALL tavo_save_verification(VerificationState* state, int32_t closingCode,
                                                  const void* closingRecord) {
  return exportedCall(0, kPlainCall, [&] {
    if (state == nullptr) return nullArgument("state");
    const CommandRow* closing = closingCode != 0 ? findCommand(closingCode) : nullptr;
    if (closingCode != 0 && (closing == nullptr || !isClosing(closing->role))) {
      saveVerificationState(*state, nullptr, nullptr);
      decideReason(TAVO_REASON_BAD_ARGUMENT,
                   "code " + std::to_string(closingCode) + " is not a closing");
      return 0;
    }
    const Reason problem = saveVerificationState(
        *state, closing != nullptr ? closing->closingAmount : nullptr, closingRecord);
    if (problem.empty()) return 1;
    decideReason(problem.number, problem.text);
    return 0;
  });
}

TAVO_API int32_t TAVO_CALL tavo_restore_verification(const VerificationState* state) {
  return exportedCall(0, kPlainCall, [&] {
    if (state == nullptr) return nullArgument("state");
    const Reason problem = restoreVerificationState(*state);
    if (problem.empty()) return 1;
    decideReason(problem.number, problem.text);
    return 0;
  });
}

TAVO_API int32_t TAVO_CALL tavo_get_last_reason(LastReason* record) {
  return guarded(TAVO_REASON_NONE, [&] {
    std::lock_guard<std::recursive_mutex> hold(libraryLock());
    if (record != nullptr) std::memcpy(record, &theLastReason, sizeof(LastReason));
    return theLastReason.reason;
  });
}

}  // extern "C"
