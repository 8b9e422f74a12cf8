// What the communication log shows of every kind of exchange, held to the
// lines the library wrote before its answer reading and its log policy were
// reworked (tests/unit/golden/exchange_logs.inc). Each case runs one
// printer's answer through the exchange with one way of delivering it
// (byte by byte, as a line without a buffer of its own, or in blocks, as
// the real transports hand their input over) and one state of the log
// switch, and records the log's lines without their time stamps, what the
// reader was given, how the answer ended and the reason noted. Installers
// and the hidden checks read these lines byte for byte.
//
// To see what the library writes now: TAVO_GOLDEN_OUT=file tavo_unit_tests
// --gtest_filter='ExchangeLogGolden*' writes the whole text to `file`.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/sales/amount_check.h"
#include "protocol/answer.h"
#include "protocol/frame.h"
#include "tavo.h"
#include "tests/support/log_files.h"
#include "tests/support/loopback_peer.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace {

using testing::answerFrame;
using testing::TempFolder;

constexpr int32_t kTimeoutMs = 30;

const char kGolden[] =
#include "tests/unit/golden/exchange_logs.inc"
    ;

// A line that hands what it was sent over in blocks of the transport's held
// input, as the real transports do, and may end (a connection gone).
class BlockLine : public BaseComm {
 public:
  void send(const std::string& bytes) { line_ += bytes; }
  void endLine() { gone_ = true; }

  int32_t reservedOp() override { return 0; }
  int32_t close() override {
    if (closed_) return 0;
    closed_ = true;
    log.logEnd();
    return 1;
  }
  int32_t write(const uint8_t* data, int32_t count) override {
    logData(data, count, LogKind::sent);
    return count;
  }
  int32_t read(uint8_t* buffer, int32_t count) override {
    refill();
    return input.empty() ? -1 : handOutHeld(buffer, count);
  }
  int32_t purge() override {
    input.clear();
    taken_ = line_.size();
    return 1;
  }
  InputWait waitForInput(const Deadline& deadline) override {
    const int32_t timeoutMs = deadline.remainingMs();
    refill();
    if (!input.empty()) return InputWait::ready;
    if (gone_) return InputWait::closed;
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0));
    return InputWait::timedOut;
  }

 private:
  void refill() {
    if (!input.empty() || taken_ == line_.size()) return;
    const size_t count = std::min(InputBuffer::kBlockBytes, line_.size() - taken_);
    std::memcpy(input.space(), line_.data() + taken_, count);
    input.received(count);
    taken_ += count;
  }

  std::string line_;
  size_t taken_ = 0;
  bool gone_ = false;
  bool closed_ = false;
};

enum class Delivery { bytes, blocks };
// The state of the device's log switch and the transport's log when the
// answer comes: on (the switch and the log), per byte (the log on, the
// switch off, as a test or a log started by hand leaves it), off (switched
// off with its file kept), never started (the switch on, no file).
enum class LogState { on, perByte, off, neverStarted };

struct Answer {
  const char* name;
  std::string bytes;
  bool lineEnds;      // the connection goes after the bytes (blocks only)
  const char* steps;  // A readAnswer, T readTaggedAnswer("#R"), B readByte
  bool heavy;         // too many bytes for a line per byte
};

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out.push_back(static_cast<char>(byte));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

// Long runs of one byte are shown once with their count, so the file stays
// readable.
std::string summarised(const std::string& bytes) {
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i]) ++run;
    if (run >= 16) {
      out += "{" + std::to_string(run) + " x " + escaped(std::string(1, bytes[i])) + "}";
    } else {
      out += escaped(bytes.substr(i, run));
    }
    i += run;
  }
  return out;
}

// "READ TIMEOUT! <noted> <now> <time-out>": the two times differ from run
// to run; that the second is not before the first is checked here.
std::string normalisedLine(const std::string& line) {
  const std::string prefix = "MSG READ TIMEOUT! ";
  if (line.compare(0, prefix.size(), prefix) != 0) return summarised(line);
  unsigned long noted = 0;
  unsigned long now = 0;
  unsigned long timeout = 0;
  if (std::sscanf(line.c_str() + prefix.size(), "%lu %lu %lu", &noted, &now, &timeout) != 3) {
    return "BAD TIMEOUT LINE: " + line;
  }
  if (now < noted) return "TIME WENT BACK: " + line;
  return prefix + "<noted> <now> " + std::to_string(timeout);
}

const char* endName(AnswerEnd end) {
  switch (end) {
    case AnswerEnd::notRead:
      return "notRead";
    case AnswerEnd::whole:
      return "whole";
    case AnswerEnd::silent:
      return "silent";
    case AnswerEnd::closed:
      return "closed";
    case AnswerEnd::cut:
      return "cut";
    case AnswerEnd::tooLong:
      return "tooLong";
  }
  return "?";
}

std::string outcomeOf(const OnlineFDev& device) {
  return std::string(" end=") + endName(device.answerEnd) +
         " reason=" + std::to_string(device.noted.number) + " \"" + device.noted.text + "\"";
}

void runSteps(OnlineFDev& device, const char* steps, std::string& out) {
  for (const char* step = steps; *step != 0; ++step) {
    device.noted = Reason();
    if (*step == 'A') {
      const std::string* answer = readAnswer(device);
      out += "-- readAnswer: " + (answer ? "\"" + summarised(*answer) + "\"" : "null") +
             outcomeOf(device) + "\n";
    } else if (*step == 'T') {
      const bool found = readTaggedAnswer(device, "#R");
      out += std::string("-- readTaggedAnswer: ") + (found ? "true" : "false") +
             " pos=" + std::to_string(device.answerPos) + " rest=\"" +
             summarised(device.answerBuffer.substr(
                 std::min(device.answerBuffer.size(), static_cast<size_t>(device.answerPos)))) +
             "\"" + outcomeOf(device) + "\n";
    } else if (*step == 'B') {
      uint8_t byte = 0;
      const int32_t got = readByte(device, byte);
      out += "-- readByte: " + std::to_string(got) + " byte=" + std::to_string(byte) +
             " reason=" + std::to_string(device.noted.number) + "\n";
    }
  }
}

void prepareLog(OnlineFDev& device, BaseComm& transport, LogState state, const TempFolder& folder) {
  transport.log.folder = folder.text();
  switch (state) {
    case LogState::on:
      device.logEnabled = 1;
      transport.log.logStart();
      break;
    case LogState::perByte:
      device.logEnabled = 0;
      transport.log.logStart();
      break;
    case LogState::off:
      device.logEnabled = 0;
      transport.log.logStart();
      transport.log.switchOff();
      break;
    case LogState::neverStarted:
      device.logEnabled = 1;
      break;
  }
}

// A group of up to 5 lines that repeats (a line per byte of a long answer)
// is shown once with the number of its repeats.
void appendFolded(const std::vector<std::string>& lines, std::string& out) {
  size_t i = 0;
  while (i < lines.size()) {
    size_t bestPeriod = 0;
    size_t bestRepeats = 0;
    for (size_t period = 1; period <= 5; ++period) {
      size_t repeats = 1;
      while (i + (repeats + 1) * period <= lines.size() &&
             std::equal(lines.begin() + i, lines.begin() + i + period,
                        lines.begin() + i + repeats * period)) {
        ++repeats;
      }
      if (repeats >= 3 && repeats * period > bestRepeats * bestPeriod) {
        bestPeriod = period;
        bestRepeats = repeats;
      }
    }
    if (bestPeriod == 0) {
      out += lines[i++] + "\n";
      continue;
    }
    for (size_t k = 0; k < bestPeriod; ++k) out += lines[i + k] + "\n";
    out += "(the " + std::to_string(bestPeriod) + " lines above " + std::to_string(bestRepeats) +
           " times)\n";
    i += bestPeriod * bestRepeats;
  }
}

void appendLog(const TempFolder& folder, std::string& out) {
  const std::vector<std::filesystem::path> files = testing::filesIn(folder.path());
  if (files.empty()) out += "(no log file)\n";
  for (const std::filesystem::path& file : files) {
    std::vector<std::string> lines;
    for (const std::string& body : testing::logBodies(file)) lines.push_back(normalisedLine(body));
    appendFolded(lines, out);
  }
}

std::string runCase(const Answer& answer, Delivery delivery, LogState state) {
  TempFolder folder("golden");
  OnlineFDev device(0);
  device.answerTimeoutMs = kTimeoutMs;
  std::string out;
  if (delivery == Delivery::bytes) {
    auto owned = std::make_unique<testing::ScriptedTransport>();
    testing::ScriptedTransport* transport = owned.get();
    device.attachTransport(std::move(owned));
    prepareLog(device, *transport, state, folder);
    transport->serve(answer.bytes);
  } else {
    auto owned = std::make_unique<BlockLine>();
    BlockLine* transport = owned.get();
    device.attachTransport(std::move(owned));
    prepareLog(device, *transport, state, folder);
    transport->send(answer.bytes);
    if (answer.lineEnds) transport->endLine();
  }
  runSteps(device, answer.steps, out);
  out += "-- log state " + std::to_string(device.transport->log.state) + "\n";
  device.detachTransport();
  appendLog(folder, out);
  return out;
}

std::vector<Answer> answers() {
  const std::string zero("\x1bP#R\0x\\", 7);
  return {
      {"whole", answerFrame("#Rname;1.0"), false, "A", false},
      {"trailing bytes", answerFrame("#R1") + "tail", false, "AA", false},
      {"a zero byte", zero, false, "A", false},
      {"silent", "", false, "A", false},
      {"cut", "\x1bP#R12", false, "A", false},
      {"cut, line gone", "\x1bP#R12", true, "AA", false},
      {"line gone", "", true, "AB", false},
      {"Z frames first", answerFrame("1#Zx") + answerFrame("#Z") + answerFrame("#Rok;1"), false,
       "T", false},
      {"Z in the text", answerFrame("#Rtext #Z here"), false, "T", false},
      {"only Z, then silence", answerFrame("#Z1"), false, "T", false},
      {"tag missing", answerFrame("#Xno"), false, "T", false},
      {"Polish letters and control bytes",
       answerFrame(std::string("#R\x8C\xA5\xB3\xF3;\x01\x7F\x80\xFF\r\n\x10\x05", 14)), false, "A",
       false},
      {"status bytes", "\x60\x61", false, "BBB", false},
      {"5000 bytes", answerFrame("#R" + std::string(5000, 'a')), false, "A", false},
      {"over a MiB", "\x1bP#R" + std::string(kMaxAnswerBytes + 100, 'a') + "\\" + "next\\", false,
       "AA", true},
      {"over a MiB, cut", "\x1bP#R" + std::string(kMaxAnswerBytes + 100, 'a'), false, "A", true},
  };
}

const char* deliveryName(Delivery delivery) {
  return delivery == Delivery::bytes ? "bytes" : "blocks";
}

const char* stateName(LogState state) {
  switch (state) {
    case LogState::on:
      return "log on";
    case LogState::perByte:
      return "log per byte";
    case LogState::off:
      return "log off";
    case LogState::neverStarted:
      return "log never started";
  }
  return "?";
}

std::string exchangeCases() {
  std::string out;
  for (const Answer& answer : answers()) {
    for (Delivery delivery : {Delivery::bytes, Delivery::blocks}) {
      if (answer.lineEnds && delivery == Delivery::bytes) continue;
      for (LogState state :
           {LogState::on, LogState::perByte, LogState::off, LogState::neverStarted}) {
        if (answer.heavy && state == LogState::perByte) continue;
        out += std::string("== ") + answer.name + ", " + deliveryName(delivery) + ", " +
               stateName(state) + "\n";
        out += runCase(answer, delivery, state);
      }
    }
  }
  return out;
}

// Through the exported functions on a scripted printer: the log switched
// on and off by the caller, a library message switching it on again, and
// the readers of the identification and the e-document.
std::string callerCases() {
  TempFolder folder("golden-calls");
  clearTransactionState();
  testing::ScriptedTransport* transport = testing::installScriptedDevice(kTimeoutMs);
  std::string out = "== through the exported functions\n";
  const auto call = [&](const char* what, int32_t result) {
    out += std::string("-- ") + what + ": " + std::to_string(result) + "\n";
  };
  call("enable_log", tavo_enable_log(folder.text().c_str()));
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  transport->answerNextWrite(answerFrame("#RTAVO;1.0"));
  call("version request", tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0));
  call("version read", tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0));
  out += std::string("-- version ") + version.name + " " + version.version + "\n";
  transport->answerNextWrite("\x60");
  DleStatus dle;
  std::memset(&dle, 0, sizeof dle);
  call("DLE send", tavo_ioctrl(TAVO_CODE_DLE_SEND, nullptr, 0, 0));
  call("DLE read", tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0));
  call("DLE read, nothing", tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0));
  call("disable_log", tavo_disable_log());
  transport->answerNextWrite(answerFrame("#Rhidden;2.0"));
  call("version request", tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0));
  call("version read", tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0));
  call("log_msg", tavo_log_msg("a message of the till"));
  transport->answerNextWrite(answerFrame("#Rback;3.0"));
  call("version request", tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0));
  call("version read", tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0));
  static EDocRecord record;
  std::memset(&record, 0, sizeof record);
  record.number1 = 1;
  record.number2 = 1;
  transport->answerNextWrite(
      answerFrame("!e0;1;5000;7;8;9;" + std::string(5000, 'e') + "\r#Z after\rmore"));
  call("e-document request", tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, &record, 0, 0));
  call("e-document read", tavo_ioctrl(TAVO_CODE_EDOC_READ, &record, 0, 0));
  out += "-- e-document " + std::to_string(record.number4) + " " + summarised(record.data) + "\n";
  call("close", tavo_close());
  appendLog(folder, out);
  theDevice.reset();
  clearTransactionState();
  return out;
}

// A TCP connection on loopback through the exported functions.
std::string tcpCase() {
  TempFolder folder("golden-tcp");
  testing::LoopbackPeer peer;
  std::string out = "== TCP through the exported functions\n";
  if (!peer.listening()) return out + "(no listener)\n";
  clearTransactionState();
  tavo_init(0);
  tavo_enable_log(folder.text().c_str());
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = peer.port();
  settings.answerTimeoutMs = 200;
  peer.answerNextRequest(answerFrame("#RTCP;1.0") + "after");
  out += "-- open " + std::to_string(tavo_open_tcpip_ex(&settings)) + "\n";
  PrinterVersion version;
  std::memset(&version, 0, sizeof version);
  out += "-- version request " +
         std::to_string(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0)) + "\n";
  out += "-- version read " + std::to_string(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0)) +
         " " + version.name + " " + version.version + "\n";
  peer.answerNextRequest(answerFrame("#R2"));
  out += "-- version request " +
         std::to_string(tavo_ioctrl(TAVO_CODE_VERSION_REQUEST, nullptr, 0, 0)) + "\n";
  out += "-- version read " + std::to_string(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0)) +
         " " + version.name + "\n";
  out += "-- silent version read " +
         std::to_string(tavo_ioctrl(TAVO_CODE_VERSION_READ, &version, 0, 0)) + "\n";
  out += "-- close " + std::to_string(tavo_close()) + "\n";
  appendLog(folder, out);
  theDevice.reset();
  clearTransactionState();
  // The peer's port differs from run to run.
  const std::string port = "port: " + std::to_string(peer.port());
  for (size_t at = out.find(port); at != std::string::npos; at = out.find(port)) {
    out.replace(at, port.size(), "port: <port>");
  }
  return out;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(ExchangeLogGolden, EveryExchangeLogsAsItAlwaysDid) {
  const std::string actual = exchangeCases() + callerCases() + tcpCase();
  if (const char* out = std::getenv("TAVO_GOLDEN_OUT")) {
    std::ofstream(out, std::ios::binary) << actual;
  }
  const std::vector<std::string> want = linesOf(kGolden);
  const std::vector<std::string> got = linesOf(actual);
  std::string section;
  size_t shown = 0;
  for (size_t i = 0; i < std::max(want.size(), got.size()) && shown < 20; ++i) {
    const std::string wanted = i < want.size() ? want[i] : "(nothing)";
    const std::string found = i < got.size() ? got[i] : "(nothing)";
    if (wanted.compare(0, 3, "== ") == 0) section = wanted;
    if (wanted != found) {
      ADD_FAILURE() << "in " << section << "\n line " << i + 1 << " wanted: " << wanted
                    << "\n line " << i + 1 << " found:  " << found;
      ++shown;
    }
  }
  EXPECT_EQ(want.size(), got.size());
}

}  // namespace
}  // namespace tavo
