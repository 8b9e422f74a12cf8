/*
 * Opens the library's one device over TCP or a serial line, runs commands on it and turns bad
 * results into CliErrors with a fitting exit code. Commands pass through ioctrl, which hands back
 * the raw result, or through run, which throws what failure makes of it. The diagnosis starts from
 * the library's last-error record, and failure sends a DLE probe when that record does not settle
 * the matter. Closings are judged by closingFailure, since there the document may already have
 * been booked.
 */
#include "printer.h"

#include <cstring>

#include "text.h"

namespace tavo_cli {

namespace {

bool splitHostPort(const std::string& text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  const auto value = parseDecimal(text.substr(colon + 1), 0);
  if (!value || *value <= 0 || *value > 65535) return false;
  port = static_cast<int>(*value);
  return true;
}

// An empty text means ready. The first match wins: a printer both out of paper and offline is
// reported as out of paper.
std::string notReadyReason(const DleStatus& dle) {
  if (dle.isPrinterErr) return "the printer reports a printer error";
  if (dle.isPaperOut) return "the printer is out of paper";
  if (!dle.IsOnline) return "the printer is offline";
  return "";
}

}  // namespace

// Prefers tcp as the constructor does, so the message names the connection that was tried.
std::string Connection::describe() const {
  if (!tcp.empty()) return tcp;
  return serialPort + " at " + std::to_string(baud) + " baud";
}

Printer::Printer(const Connection& connection) {
  tavo_init(0);
  if (!connection.logFolder.empty()) tavo_enable_log(connection.logFolder.c_str());
  int32_t opened = 0;
  if (!connection.tcp.empty()) {
    TcpSettings settings{};
    int port = 0;
    std::string host;
    // The host must be shorter than its field: the record starts zeroed, so the byte after the
    // copied text ends the string.
    if (!splitHostPort(connection.tcp, host, port) || host.size() >= sizeof settings.host) {
      throw usageError("--tcp wants HOST:PORT with a dotted IPv4 address, e.g. 192.168.1.50:6001");
    }
    std::memcpy(settings.host, host.data(), host.size());
    settings.port = port;
    settings.answerTimeoutMs = connection.timeoutMs;
    opened = tavo_open_tcpip_ex(&settings);
  } else {
    // Fields not set below stay zero. The length check leaves room for the terminator, as for the
    // TCP host.
    SerialSettings settings{};
    if (connection.serialPort.size() >= sizeof settings.portName) {
      throw usageError("--serial: a port name has at most 11 characters (" + connection.serialPort +
                       ")");
    }
    std::memcpy(settings.portName, connection.serialPort.data(), connection.serialPort.size());
    settings.baudRate = connection.baud;
    settings.byteSize = 8;
    settings.readTimeoutMs = 100;
    settings.writeTimeoutMs = 10000;
    settings.threaded = connection.threaded ? 1 : 0;
    settings.answerTimeoutMs = connection.timeoutMs;
    opened = tavo_open_serial_ex(&settings);
  }
  // The destructor does not run when a constructor throws, so the connection has to be closed
  // here.
  if (opened != 1) {
    tavo_close();  // the library keeps a failed connection until it is closed
    throw CliError(kNoConnection, "no connection to the printer at " + connection.describe());
  }
}

Printer::~Printer() { tavo_close(); }

int32_t Printer::ioctrl(int32_t code, void* record, int32_t flags) {
  return tavo_ioctrl(code, record, 0, flags);
}

void Printer::run(int32_t code, void* record, int32_t flags, const std::string& what) {
  const int32_t result = ioctrl(code, record, flags);
  if (result != TAVO_OK) throw failure(what, result, flags);
}

LastError Printer::lastError() const {
  LastError error{};
  tavo_get_last_error(&error);
  return error;
}

// Uses ioctrl and not run: run would call failure on an error, and failure calls this method, so a
// silent printer would lead to endless recursion.
bool Printer::answers() {
  DleStatus status{};
  return ioctrl(TAVO_CODE_DLE_SEND, nullptr, 0) == TAVO_OK &&
         ioctrl(TAVO_CODE_DLE_READ, &status, 0) == TAVO_OK && status.statusValid == 1;
}

DleStatus Printer::dle() {
  DleStatus status{};
  run(TAVO_CODE_DLE_SEND, nullptr, 0, "DLE status");
  // A read that succeeds is not enough; the record must also be marked valid.
  if (ioctrl(TAVO_CODE_DLE_READ, &status, 0) != TAVO_OK || status.statusValid != 1) {
    throw CliError(kNoConnection, "the printer did not answer DLE");
  }
  return status;
}

EnqStatus Printer::enq() {
  EnqStatus status{};
  run(TAVO_CODE_ENQ_SEND, nullptr, 0, "ENQ status");
  if (ioctrl(TAVO_CODE_ENQ_READ, &status, 0) != TAVO_OK) {
    throw CliError(kNoConnection, "the printer did not answer ENQ");
  }
  return status;
}

// An error number from the printer outranks its state: with a code above 0 the result is kRefused
// even if paper is out. Without a code the first not-ready reason is given, or else a plain
// failure.
CliError Printer::refusalOrNotReady(const std::string& what, const LastError& error) {
  if (error.code > 0) {
    const std::string message = cp1250FieldToUtf8(error.message);
    return CliError(kRefused,
                    what + ": the printer refused it with error " + std::to_string(error.code) +
                        (message.empty() ? std::string() : ": " + message),
                    error.code, message);
  }
  const std::string reason = notReadyReason(error.dle);
  if (!reason.empty()) return CliError(kFailed, what + ": " + reason);
  return CliError(kFailed, what + " failed");
}

// Goes from the surest evidence to the weakest: the printer's refusal, a status check made by this
// call, and last a new probe. The record is read first, before the probe sends commands of its
// own.
CliError Printer::failure(const std::string& what, int32_t result, int32_t flags) {
  const LastError error = lastError();
  if (result > 0 && (flags & TAVO_ERROR_QUERY) != 0) return refusalOrNotReady(what, error);
  // Only a status check made by this call wrote the record.
  const bool checked = (flags & TAVO_STATUS_CHECK) != 0 && error.dle.statusValid == 1;
  if (checked && (error.code > 0 || !notReadyReason(error.dle).empty())) {
    return refusalOrNotReady(what, error);
  }
  if (!answers()) {
    return CliError(kNoConnection, what + ": the printer did not answer (time-out or lost line)");
  }
  return CliError(kFailed, what + " failed");
}

CliError Printer::closingFailure(const std::string& what, int32_t result) {
  const LastError error = lastError();
  const bool ready = error.dle.statusValid == 1 && notReadyReason(error.dle).empty();
  // Printer ready and last command accepted, yet the library reports failure: what remains is the
  // comparison of totals.
  if (result == TAVO_FAILED && ready && error.enq.lastCommandOK == 1) {
    return CliError(kAmountCheck,
                    what +
                        ": the printer executed it, but its totals did not grow by exactly "
                        "the document's amount (amount check failed)");
  }
  // Without a valid status nobody can tell whether the document was printed, so the message must
  // not suggest simply sending it again.
  if (error.dle.statusValid != 1 && result == TAVO_FAILED) {
    return CliError(kNoConnection,
                    what +
                        ": no answer after the closing; whether it printed is unknown "
                        "(connect again and verify the amounts, code 215)");
  }
  return refusalOrNotReady(what, error);
}

}  // namespace tavo_cli
