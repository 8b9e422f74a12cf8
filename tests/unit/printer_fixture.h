#pragma once
// A scripted printer installed as the process's device, with its
// communication log written to a temporary file so a test can read back the
// library's message lines as an installer would find them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "commands/sales/amount_check.h"
#include "tests/support/log_files.h"
#include "tests/support/loopback_peer.h"
#include "tests/unit/scripted_transport.h"

namespace tavo {
namespace testing {

class CapturedLog {
 public:
  // Opens a fresh file as the transport's log and switches the log on. The
  // transport's log owns the file from then on and closes it when the
  // transport goes; remove the transport before this object.
  explicit CapturedLog(BaseComm& transport) {
    static unsigned serial = 0;
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tavo-log-" + std::to_string(random()) + "-" + std::to_string(++serial) + ".txt");
    transport.log.file = std::fopen(path_.string().c_str(), "w");
    transport.log.state = CommLog::on;
  }
  ~CapturedLog() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  // The texts of the message lines, in order, without the time stamp and
  // the "MSG " prefix, rendered as the log renders them. The byte reader's
  // own traces ("READ 1", "READ TIMEOUT! ...") are left out.
  std::vector<std::string> messages() const {
    std::ifstream in(path_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end + 1;
      const size_t prefix = line.find("]MSG ");
      if (prefix == std::string::npos) continue;
      std::string message = line.substr(prefix + 5);
      if (message.compare(0, 5, "READ ") == 0) continue;
      found.push_back(message);
    }
    return found;
  }

  size_t count(const std::string& message) const {
    size_t n = 0;
    for (const std::string& line : messages()) n += line == message ? 1 : 0;
    return n;
  }

 private:
  std::filesystem::path path_;
};

// Every test starts with a fresh scripted device and a cleared transaction
// state, and leaves neither behind for the next suite.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearTransactionState();
    transport = installScriptedDevice();
    log = std::make_unique<CapturedLog>(*transport);
  }
  void TearDown() override {
    theDevice.reset();
    log.reset();
    clearTransactionState();
  }

  OnlineFDev& device() { return *theDevice; }
  LastError& lastError() { return theTransactionState.lastError; }
  std::vector<std::string> writes() const { return transport->writes(); }

  ScriptedTransport* transport = nullptr;
  std::unique_ptr<CapturedLog> log;
};

// A printer on 127.0.0.1 reached the way a till reaches it: tavo_init, the
// log switched on in a fresh folder, then tavo_open_tcpip. The stand-in
// answers each request frame with the next scripted answer and each status
// request with the next scripted status answer, after the request came: a
// purge before every request discards whatever was sent before it.
class TcpPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearTransactionState();
    ASSERT_TRUE(peer.listening());
    ASSERT_EQ(tavo_init(0), 1);
    ASSERT_EQ(tavo_enable_log(logs.text().c_str()), 1);
    ASSERT_EQ(tavo_open_tcpip("127.0.0.1", peer.port()), 1);
    ASSERT_TRUE(peer.waitForConnections(1, 5000));
  }
  void TearDown() override {
    tavo_close();
    theDevice.reset();
    clearTransactionState();
  }

  // The message lines of the connection's log; closes the connection so
  // the log is complete.
  std::vector<std::string> loggedMessages() {
    tavo_close();
    std::vector<std::string> messages;
    for (const std::string& body : onlyLogBodies(logs.path())) {
      if (body.compare(0, 4, "MSG ") == 0) messages.push_back(body.substr(4));
    }
    return messages;
  }

  TempFolder logs{"status"};
  LoopbackPeer peer;
};

// The frame of the printer's error query "#n".
inline std::string errorQueryFrame() { return std::string("\x1b\x50\x23\x6e\x1b\x5c", 6); }

}  // namespace testing
}  // namespace tavo
