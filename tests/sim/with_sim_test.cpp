// Runs when with-sim.sh started a virtual printer beside this program (the
// same way the library's tests find it, natively or under Wine).

#include <gtest/gtest.h>

#include <cstdlib>

#include "sim_process.h"

namespace sim_test {
namespace {

int portFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : 0;
}

TEST(WithSim, TheWrapperExportsBothPorts) {
  const int port = portFromEnvironment("TAVO_SIM_PORT");
  const int controlPort = portFromEnvironment("TAVO_SIM_CONTROL_PORT");
  if (port <= 0) GTEST_SKIP() << "not run by with-sim.sh";
  ASSERT_GT(controlPort, 0);

  int printer = connectLoopback(port);
  ASSERT_GE(printer, 0);
  sendAll(printer, frame("#v"));
  EXPECT_EQ(readFrame(printer, 5000), "\x1bP1#RTAVO SIM;1.0.0\x1b\\");
  closeSocket(printer);

  ControlConnection control(controlPort);
  EXPECT_EQ(control.command("totals").substr(0, 8), "receipt=");
}

}  // namespace
}  // namespace sim_test
