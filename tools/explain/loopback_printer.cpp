#include "explain/loopback_printer.h"

#include <cstring>
#include <stdexcept>
#include <thread>

#include "tavo.h"

namespace tavo_cli {

namespace {

using loopback::kNoSocket;
using loopback::Socket;

// A read the script leaves unanswered ends after this; the scripts answer
// or close every read they expect.
constexpr int32_t kAnswerTimeoutMs = 2000;
constexpr int32_t kConnectTimeoutMs = 5000;
// The library writes what a call writes well within this.
constexpr int32_t kWriteTimeoutMs = 10000;

constexpr char kEsc = 0x1B;

bool isStatusRequest(char byte) { return byte == 0x10 || byte == 0x05 || byte == 0x1A; }

// The bytes the library writes, cut into its requests: a frame ESC 'P' ...
// ESC '\', or a status byte outside one.
class Requests {
 public:
  std::vector<std::string> take(const char* bytes, std::size_t count) {
    pending_.append(bytes, count);
    std::vector<std::string> requests;
    while (!pending_.empty()) {
      if (isStatusRequest(pending_[0])) {
        requests.push_back(pending_.substr(0, 1));
        pending_.erase(0, 1);
      } else if (pending_[0] == kEsc && pending_.size() < 2) {
        break;
      } else if (pending_.compare(0, 2, "\x1bP") == 0) {
        const std::size_t end = pending_.find("\x1b\\", 2);
        if (end == std::string::npos) break;
        requests.push_back(pending_.substr(0, end + 2));
        pending_.erase(0, end + 2);
      } else {
        pending_.erase(0, 1);
      }
    }
    return requests;
  }

 private:
  std::string pending_;
};

const std::string* answerTo(const PrinterScript& script, const std::string& request) {
  for (const auto& answer : script.answers) {
    if (answer.first == request) return &answer.second;
  }
  return nullptr;
}

// The printer's side of a scripted call: it says what the script says and
// keeps everything the library writes until the library closes the line.
void serve(Socket line, const PrinterScript& script, std::string& written) {
  loopback::sendAll(line, script.first);
  bool speaking = !script.last.empty();
  if (!speaking) loopback::endSending(line);
  Requests requests;
  char buffer[4096];
  for (;;) {
    const int32_t got = loopback::receiveWithin(line, buffer, sizeof buffer, kWriteTimeoutMs);
    if (got <= 0) return;
    written.append(buffer, static_cast<std::size_t>(got));
    if (!speaking) continue;
    for (const std::string& request : requests.take(buffer, static_cast<std::size_t>(got))) {
      if (const std::string* answer = answerTo(script, request)) loopback::sendAll(line, *answer);
      if (request == script.last) {
        loopback::endSending(line);
        speaking = false;
        break;
      }
    }
  }
}

}  // namespace

LoopbackPrinter& LoopbackPrinter::instance() {
  static LoopbackPrinter printer;
  return printer;
}

LoopbackPrinter::LoopbackPrinter() {
  tavo_init(0);
  listener_ = loopback::listenOnLoopback(port_);
  if (listener_ == kNoSocket) {
    throw std::runtime_error("the explainer found no free port on 127.0.0.1 for its printer");
  }
}

LoopbackPrinter::~LoopbackPrinter() {
  loopback::closeSocket(silentLine_);
  loopback::closeSocket(listener_);
}

Socket LoopbackPrinter::connectLibrary() {
  TcpSettings settings;
  std::memset(&settings, 0, sizeof settings);
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = port_;
  settings.answerTimeoutMs = kAnswerTimeoutMs;
  // A new connection takes the place of the one the silent calls share.
  const bool connected = tavo_open_tcpip_ex(&settings) == 1;
  dropSilentLine();
  const Socket line = connected ? loopback::acceptWithin(listener_, kConnectTimeoutMs) : kNoSocket;
  if (line == kNoSocket) {
    throw std::runtime_error("the library did not connect to the explainer's printer on 127.0.0.1");
  }
  return line;
}

void LoopbackPrinter::dropSilentLine() {
  loopback::closeSocket(silentLine_);
  silentLine_ = kNoSocket;
  received_.clear();
}

std::string LoopbackPrinter::readUpTo(const std::string& end) {
  char buffer[4096];
  std::size_t at;
  while ((at = received_.find(end)) == std::string::npos) {
    const int32_t got =
        loopback::receiveWithin(silentLine_, buffer, sizeof buffer, kWriteTimeoutMs);
    if (got <= 0) {
      dropSilentLine();
      throw std::runtime_error("the library stopped writing to the explainer's printer");
    }
    received_.append(buffer, static_cast<std::size_t>(got));
  }
  std::string written = received_.substr(0, at);
  received_.erase(0, at + end.size());
  return written;
}

std::string LoopbackPrinter::silent(const std::function<void()>& call) {
  if (silentLine_ == kNoSocket) {
    const Socket line = connectLibrary();
    loopback::endSending(line);
    silentLine_ = line;
  }
  call();
  // The call's bytes end where a frame of the explainer's own comes after
  // them; the texts of the next call are Windows-1250 again, whatever this
  // one chose.
  const std::string mark = "~tavo explain " + std::to_string(++calls_) + "~";
  static RawFrameRecord raw;
  std::memset(&raw, 0, sizeof raw);
  std::memcpy(raw.commandText, mark.data(), mark.size());
  tavo_ioctrl(TAVO_CODE_TEXT_CP1250, nullptr, 0, 0);
  tavo_ioctrl(TAVO_CODE_RAW_FRAME_SEND, &raw, 0, 0);
  return readUpTo("\x1bP" + mark + "\x1b\\");
}

std::string LoopbackPrinter::scripted(const PrinterScript& script,
                                      const std::function<void()>& call) {
  const Socket line = connectLibrary();
  std::string written;
  std::thread printer([&] { serve(line, script, written); });
  call();
  tavo_close();
  printer.join();
  loopback::closeSocket(line);
  return written;
}

}  // namespace tavo_cli
