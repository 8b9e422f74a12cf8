// The direct serial transport's reads wait on the port itself, bounded by
// the port's time-outs.
#include <gtest/gtest.h>

#include "tests/unit/serial_test_support.h"
#include "transport/rs232_comm.h"

namespace {

using namespace serialtest;

struct SilentReadCase {
  int32_t readTimeoutMs;
  int64_t atLeastMs;
  int64_t belowMs;
};

class SerialDirectSilentRead : public ::testing::TestWithParam<SilentReadCase> {};

// A one-byte read from a silent printer returns nothing after the read
// constant plus one byte's 10 ms: about 110 ms with the defaults.
TEST_P(SerialDirectSilentRead, ReturnsNothingAfterTheReadTimeout) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::RS232Comm transport;
  SerialSettings settings = defaultSettings(peer->portName());
  settings.readTimeoutMs = GetParam().readTimeoutMs;
  ASSERT_EQ(transport.open(settings), 1);

  uint8_t byte = 0;
  const auto start = Clock::now();
  EXPECT_EQ(transport.read(&byte, 1), 0);
  const int64_t waited = elapsedMs(start);
  EXPECT_GE(waited, GetParam().atLeastMs);
  EXPECT_LT(waited, GetParam().belowMs);
}

INSTANTIATE_TEST_SUITE_P(SerialTimeouts, SerialDirectSilentRead,
                         ::testing::Values(SilentReadCase{100, 80, 1000},
                                           SilentReadCase{400, 350, 2000}));

// Once bytes flow, a pause of the 50 ms interval ends the read with what
// came, long before the total for the whole buffer (100 + 10 per byte).
TEST(SerialDirect, ReadEndsAtAPauseAfterTheFirstBytes) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::RS232Comm transport;
  ASSERT_EQ(transport.open(defaultSettings(peer->portName())), 1);
  ASSERT_TRUE(peer->send("abc"));
  sleepFor(100);

  uint8_t buffer[400] = {};
  const auto start = Clock::now();
  EXPECT_EQ(transport.read(buffer, sizeof buffer), 3);
  EXPECT_LT(elapsedMs(start), 3000);  // the total would be 4100 ms
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(buffer), 3), "abc");
}

// A read that returns bytes logs exactly those bytes, once.
TEST(SerialDirect, ReadLogsTheBytesItReturnsAsOneLine) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  LogFolder folder;
  {
    tavo::RS232Comm transport;
    startLog(transport, folder);
    ASSERT_EQ(transport.open(defaultSettings(peer->portName())), 1);
    ASSERT_TRUE(peer->send(Bytes("\x1bP1#R\x00\xb9\x0d\x0a", 9)));
    sleepFor(100);
    uint8_t buffer[64] = {};
    EXPECT_EQ(transport.read(buffer, sizeof buffer), 9);
    EXPECT_EQ(transport.read(buffer, sizeof buffer), 0);  // nothing more: no line
  }
  const std::vector<std::string> lines = folder.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "PC <- <ESC>P1#R<00>\xb9<CR><LF>");
  EXPECT_EQ(lines[5], "MSG Close port");
}

}  // namespace
