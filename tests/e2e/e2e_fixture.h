#pragma once
// Each test talks to the virtual printer through the real library, as a POS
// application would: tavo_init, tavo_open_tcpip_ex to the printer's port,
// commands through tavo_ioctrl, tavo_close. The printer is reset first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
  }

  void TearDown() override { tavo_close(); }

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
};

}  // namespace e2e
}  // namespace tavo
