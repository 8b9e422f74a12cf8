#pragma once
// Each test talks to the virtual printer through the real library, as a POS
// application would: tavo_init, tavo_open_tcpip_ex to the printer's port,
// commands through tavo_ioctrl, tavo_close. The printer is reset first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/sim_control.h"
#include "tavo.h"

namespace tavo {
namespace e2e {

class VirtualPrinterTest : public ::testing::Test {
 protected:
  // Short enough that silent-printer tests stay quick, long enough for a
  // busy machine.
  static constexpr int32_t kAnswerTimeoutMs = 1000;

  void SetUp() override {
    if (simPort() == 0 || !control.connected()) {
      GTEST_SKIP() << "no virtual printer: run through tests/support/with-sim.sh";
    }
    ASSERT_EQ(control.command("reset"), "ok");
    tavo_init(0);
    ASSERT_EQ(open(kAnswerTimeoutMs), 1);
    paperMark = printedSoFar();
  }

  void TearDown() override { tavo_close(); }

  int64_t printedSoFar() {
    const std::string reply = control.command("printed");
    return reply.rfind("printed=", 0) == 0 ? std::stoll(reply.substr(8)) : 0;
  }

  // The lines the printer printed since the test began (UTF-8); the control
  // channel sends them on one line with "\\n" between them.
  std::vector<std::string> paper() {
    const int64_t count = std::min<int64_t>(printedSoFar() - paperMark, 1000);
    if (count <= 0) return {};
    const std::string joined = control.command("paper " + std::to_string(count));
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < joined.size(); ++i) {
      if (joined[i] == '\\' && i + 1 < joined.size()) {
        if (joined[i + 1] == 'n') {
          lines.emplace_back();
        } else {
          lines.back() += joined[i + 1];
        }
        ++i;
      } else {
        lines.back() += joined[i];
      }
    }
    return lines;
  }

  bool printed(const std::string& line) {
    const std::vector<std::string> lines = paper();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::string totals() { return control.command("totals"); }

  // A receipt of one item of `value` grosze at rate A, closed with
  // `closingFlags`.
  void sellReceipt(const char* name, int64_t value, int32_t closingFlags = 0) {
    ReceiptBegin begin;
    std::memset(&begin, 0, sizeof begin);
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, 0), 0);
    ReceiptLine line;
    std::memset(&line, 0, sizeof line);
    line.param1 = 1;
    line.lineForm = 2;
    std::strcpy(line.name, name);
    std::strcpy(line.rateSymbol, "A");
    line.quantity = 100000000;
    line.price = value;
    line.value = value;
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0), 0);
    ReceiptEnd end;
    std::memset(&end, 0, sizeof end);
    end.total = value;
    ASSERT_EQ(tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, closingFlags), 0);
  }

  int32_t open(int32_t answerTimeoutMs) {
    TcpSettings settings;
    std::memset(&settings, 0, sizeof settings);
    std::strcpy(settings.host, "127.0.0.1");
    settings.port = simPort();
    settings.answerTimeoutMs = answerTimeoutMs;
    return tavo_open_tcpip_ex(&settings);
  }

  static LastError lastError() {
    LastError error;
    std::memset(&error, 0, sizeof error);
    tavo_get_last_error(&error);
    return error;
  }

  SimControl control;
  int64_t paperMark = 0;
};

// The same, with the communication log on in a folder of the test's own, so
// a test can read what the library logged.
class LoggedPrinterTest : public VirtualPrinterTest {
 protected:
  void SetUp() override {
    VirtualPrinterTest::SetUp();
    if (IsSkipped()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    logFolder = std::filesystem::temp_directory_path() /
                ("tavo-e2e-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(logFolder);
    std::filesystem::create_directories(logFolder);
    // The log starts with the next connection.
    tavo_close();
    ASSERT_EQ(tavo_enable_log(logFolder.string().c_str()), 1);
    ASSERT_EQ(open(kAnswerTimeoutMs), 1);
  }

  void TearDown() override {
    VirtualPrinterTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(logFolder, ignored);
  }

  std::string logText() {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(logFolder)) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << file.rdbuf();
      text += content.str();
    }
    return text;
  }

  std::filesystem::path logFolder;
};

}  // namespace e2e
}  // namespace tavo
