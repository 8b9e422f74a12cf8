/*
 * Turns a connection from the command line or a saved record into an open line to the printer, and
 * failures of the library into a CliError with an exit code. Connection::check must pass before
 * opening, since Printer::open copies names into fixed fields without measuring them. Printer
 * opens the library in its constructor and closes it in its destructor. The library's calls take
 * no handle, so the connection and the last reason and error are state of the library: run and
 * failure read them right after a call, before another can replace them.
 */
#include "printer.h"

#include <cstring>

#include "shared/text.h"
#include "system.h"

namespace tavo_cli {

namespace {

// Splits at the last colon: "till:6001" gives host till and port 6001. An empty host, port 0 or a
// port above 65535 gives false; host may already be set by then.
bool splitHostPort(const std::string& text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  const auto value = parseDecimal(text.substr(colon + 1), 0);
  if (!value || *value <= 0 || *value > 65535) return false;
  port = static_cast<int>(*value);
  return true;
}

// The first match wins, so a printer both offline and out of paper is reported as out of paper.
// Empty when none of the three applies.
std::string notReadyReason(const DleStatus& dle) {
  if (dle.isPrinterErr) return "the printer reports a printer error";
  if (dle.isPaperOut) return "the printer is out of paper";
  if (!dle.IsOnline) return "the printer is offline";
  return "";
}

constexpr const char* kTcpForm = "--tcp wants HOST:PORT, e.g. 192.168.1.50:6001";
// SerialSettings.portName holds this many characters before its terminator.
constexpr std::size_t kPortNameLimit = sizeof(SerialSettings{}.portName) - 1;

// Four numbers 0 to 255 written plainly, as the library takes them; anything
// else ("localhost", "127.1", "010.0.0.1") is a name the system looks up.
bool isDottedQuad(const std::string& host) {
  int parts = 0;
  std::size_t at = 0;
  while (parts < 4) {
    std::size_t end = at;
    while (end < host.size() && host[end] >= '0' && host[end] <= '9') ++end;
    const std::size_t digits = end - at;
    if (digits == 0 || digits > 3 || (digits > 1 && host[at] == '0')) return false;
    // At most three digits get this far, so stoi cannot overflow.
    if (std::stoi(host.substr(at, digits)) > 255) return false;
    ++parts;
    if (parts < 4 && (end >= host.size() || host[end] != '.')) return false;
    at = end + 1;
    if (parts == 4) return end == host.size();
  }
  return false;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Takes off the device prefix: /dev/ttyUSB0 becomes ttyUSB0 and \\.\COM12 becomes COM12. A prefix
// with nothing behind it stays as given, and so does any other name.
std::string libraryPortName(const std::string& given) {
  if (startsWith(given, "/dev/") && given.size() > 5) return given.substr(5);
  if (startsWith(given, "\\\\.\\") && given.size() > 4) return given.substr(4);
  return given;
}

// The reasons that mean a dead line rather than a refusal; failure turns them into exit code 5.
bool isLineReason(int32_t reason) {
  switch (reason) {
    case TAVO_REASON_NO_CONNECTION:
    case TAVO_REASON_CONNECT_FAILED:
    case TAVO_REASON_CONNECTION_CLOSED:
    case TAVO_REASON_SEND_FAILED:
    case TAVO_REASON_ANSWER_TIMEOUT:
    case TAVO_REASON_ANSWER_CUT:
    case TAVO_REASON_ANSWER_TOO_LONG:
      return true;
    default:
      return false;
  }
}

std::string reasonText(const LastReason& reason) {
  std::string text = cp1250FieldToUtf8(reason.text);
  // Drops the name of the library call up to the first ": ", which tells the tool's user nothing.
  if (startsWith(text, "tavo_ioctrl ")) {
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos) text.erase(0, colon + 2);
  }
  return text;
}

void Connection::check() const {
  if (!given()) throw usageError("give --tcp HOST:PORT or --serial PORT");
  if (!tcp.empty() && !serialPort.empty()) {
    throw usageError("give either --tcp or --serial, not both");
  }
  if (!tcp.empty()) {
    std::string host;
    int port = 0;
    if (!splitHostPort(tcp, host, port)) throw usageError(std::string(kTcpForm) + ", not " + tcp);
    // A host as long as the field is refused too: the last byte must stay zero as the terminator.
    if (host.size() >= sizeof(TcpSettings{}.host)) throw usageError("--tcp: the host is too long");
    return;
  }
  if (libraryPortName(serialPort).size() > kPortNameLimit) {
    throw usageError("--serial: the library takes a port name of at most " +
                     std::to_string(kPortNameLimit) +
                     " characters (a device under /dev/ is named without /dev/): " + serialPort +
                     " is longer; give the device a shorter link");
  }
}

std::string Connection::describe() const {
  if (!tcp.empty()) return tcp;
  return serialPort + " at " + std::to_string(baud) + " baud";
}

// The connection as command line options that name it again; the time-out and the log folder are
// not included.
std::string Connection::options() const {
  if (!tcp.empty()) return "--tcp " + tcp;
  return "--serial " + serialPort + " --baud " + std::to_string(baud) +
         (threaded ? " --threaded" : "");
}

nlohmann::json Connection::toJson() const {
  nlohmann::json record;
  if (!tcp.empty()) {
    record["tcp"] = tcp;
  } else {
    record["serial"] = serialPort;
    record["baud"] = baud;
    record["threaded"] = threaded;
  }
  record["timeoutMs"] = timeoutMs;
  return record;
}

// Reads back what toJson wrote. tcp wins when both kinds are there. A missing or mistyped baud or
// timeoutMs leaves the default, and threaded becomes false. The log folder is not part of the
// record. A record that names no usable connection throws a usage error.
Connection Connection::fromJson(const nlohmann::json& record) {
  Connection connection;
  if (!record.is_object()) throw usageError("the connection is not an object");
  if (record.contains("tcp") && record["tcp"].is_string()) {
    connection.tcp = record["tcp"].get<std::string>();
  } else if (record.contains("serial") && record["serial"].is_string()) {
    connection.serialPort = record["serial"].get<std::string>();
    if (record.contains("baud") && record["baud"].is_number_integer()) {
      connection.baud = record["baud"].get<int>();
    }
    connection.threaded = record.contains("threaded") && record["threaded"].is_boolean() &&
                          record["threaded"].get<bool>();
  } else {
    throw usageError("the connection names neither tcp nor serial");
  }
  if (record.contains("timeoutMs") && record["timeoutMs"].is_number_integer()) {
    connection.timeoutMs = record["timeoutMs"].get<int>();
  }
  connection.check();
  return connection;
}

Printer::Printer(const Connection& connection) : connection_(connection) {
  connection_.check();
  tavo_init(0);
  if (!connection_.logFolder.empty()) tavo_enable_log(connection_.logFolder.c_str());
  std::string why;
  // A constructor that throws gets no destructor call, so the library has to be closed here.
  if (!open(why)) {
    tavo_close();  // the library keeps a failed connection until it is closed
    throw CliError(kNoConnection,
                   "no connection to the printer at " + connection_.describe() + ": " + why);
  }
}

Printer::~Printer() { tavo_close(); }

bool Printer::open(std::string& failure) {
  int32_t opened = 0;
  if (!connection_.tcp.empty()) {
    TcpSettings settings{};
    std::string host;
    int port = 0;
    // The result can go unread: check has already split the same text with success.
    splitHostPort(connection_.tcp, host, port);
    // The library takes a dotted IPv4 address only: a name is looked up here.
    const std::string address = isDottedQuad(host) ? host : lookUpIpv4(host, failure);
    if (address.empty()) return false;
    std::memcpy(settings.host, address.data(), address.size());
    settings.port = port;
    settings.answerTimeoutMs = connection_.timeoutMs;
    opened = tavo_open_tcpip_ex(&settings);
  } else {
    SerialSettings settings{};
    const std::string name = libraryPortName(connection_.serialPort);
    std::memcpy(settings.portName, name.data(), name.size());
    settings.baudRate = connection_.baud;
    settings.byteSize = 8;
    settings.readTimeoutMs = 100;
    settings.writeTimeoutMs = 10000;
    settings.threaded = connection_.threaded ? 1 : 0;
    settings.answerTimeoutMs = connection_.timeoutMs;
    opened = tavo_open_serial_ex(&settings);
  }
  if (opened == 1) return true;
  failure = reasonText(reason());
  if (failure.empty()) failure = "the connection was not opened";
  return false;
}

// After false the library is left closed, and reconnect may be called again.
bool Printer::reconnect() {
  tavo_close();
  std::string why;
  if (open(why)) return true;
  tavo_close();
  return false;
}

int32_t Printer::ioctrl(int32_t code, void* record, int32_t flags) {
  return tavo_ioctrl(code, record, 0, flags);
}

void Printer::run(int32_t code, void* record, int32_t flags, const std::string& what) {
  const int32_t result = ioctrl(code, record, flags);
  // A line reason counts as a failure even beside TAVO_OK; otherwise a lost answer would pass as
  // success.
  if (result != TAVO_OK || isLineReason(reason().reason)) throw failure(what, result);
}

LastReason Printer::reason() const {
  LastReason reason{};
  tavo_get_last_reason(&reason);
  return reason;
}

LastError Printer::lastError() const {
  LastError error{};
  tavo_get_last_error(&error);
  return error;
}

// Uses ioctrl and not run, because failure calls this method and run would call failure again.
// Silence gives false, not an exception.
bool Printer::answers() {
  DleStatus status{};
  return ioctrl(TAVO_CODE_DLE_SEND, nullptr, 0) == TAVO_OK &&
         ioctrl(TAVO_CODE_DLE_READ, &status, 0) == TAVO_OK && status.statusValid == 1;
}

DleStatus Printer::dle() {
  DleStatus status{};
  run(TAVO_CODE_DLE_SEND, nullptr, 0, "DLE status");
  // A request that was sent does not mean that an answer came; statusValid tells.
  if (ioctrl(TAVO_CODE_DLE_READ, &status, 0) != TAVO_OK || status.statusValid != 1) {
    throw CliError(kNoConnection, "the printer did not answer DLE");
  }
  return status;
}

EnqStatus Printer::enq() {
  // -1 marks a field not filled in: if lastCommandOK still holds it after the read, no answer
  // came.
  EnqStatus status{-1, -1, -1, -1};
  run(TAVO_CODE_ENQ_SEND, nullptr, 0, "ENQ status");
  if (ioctrl(TAVO_CODE_ENQ_READ, &status, 0) != TAVO_OK || status.lastCommandOK == -1) {
    throw CliError(kNoConnection, "the printer did not answer ENQ");
  }
  return status;
}

// The reason and the error are read first because answers() further down makes new library calls,
// which may replace them. A positive result is the printer's error number: 4 gives exit code 3
// with printerCode 4. With a result of 0 or less and the printer-error reason, the number comes
// from lastError.
CliError Printer::failure(const std::string& what, int32_t result) {
  const LastReason why = reason();
  const LastError error = lastError();
  const std::string text = reasonText(why);
  if (result > 0 || why.reason == TAVO_REASON_PRINTER_ERROR) {
    const int32_t code = result > 0 ? result : error.code;
    const std::string message = cp1250FieldToUtf8(error.message);
    if (code > 0) {
      return CliError(kRefused,
                      what + ": the printer refused it with error " + std::to_string(code) +
                          (message.empty() ? std::string() : ": " + message),
                      code, message);
    }
    // A refusal without a number keeps printerCode at 0, so the JSON output has no printerError.
    return CliError(kRefused, what + ": the printer did not execute it");
  }
  switch (why.reason) {
    case TAVO_REASON_NOT_READY: {
      const std::string ready = notReadyReason(error.dle);
      return CliError(kFailed, what + ": " + (ready.empty() ? text : ready + " (" + text + ")"));
    }
    case TAVO_REASON_FILE:
    case TAVO_REASON_BEYOND_FIELD:
    case TAVO_REASON_BAD_ARGUMENT:
      return CliError(kUsage, what + ": " + text + "; nothing was sent");
    case TAVO_REASON_NONE:
      break;
    default:
      if (isLineReason(why.reason)) return CliError(kNoConnection, what + ": " + text);
      return CliError(kFailed, what + ": " + text);
  }
  // A failure the library gave no reason for: whether the printer still
  // answers tells a dead line from anything else.
  if (!answers()) {
    return CliError(kNoConnection, what + ": the printer did not answer (time-out or lost line)");
  }
  return CliError(kFailed, what + " failed");
}

}  // namespace tavo_cli
