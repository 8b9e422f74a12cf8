// How the serial transports read the caller's settings record, and the byte
// queue between the threaded transport's threads and the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/serial_test_support.h"
#include "transport/byte_queue.h"
#include "transport/serial_port.h"

namespace {

using tavo::ByteQueue;
using tavo::serial::FlowControl;

// One row drives both lookups. The name is checked with EXPECT_STREQ, so its text counts, not its
// address.
struct FlowCase {
  int32_t bits;
  FlowControl mode;
  const char* name;
};

class SerialFlowControl : public ::testing::TestWithParam<FlowCase> {};

// The name is looked up from the expected mode, not from what flowControlOf returned, so a wrong
// bit mapping and a wrong name fail separately.
TEST_P(SerialFlowControl, BitsSelectTheModeAndItsLogName) {
  const FlowCase& flow = GetParam();
  EXPECT_EQ(tavo::serial::flowControlOf(flow.bits), flow.mode);
  EXPECT_STREQ(tavo::serial::flowControlName(flow.mode), flow.name);
}

// Bit 0 wins over bit 1; higher bits mean nothing.
INSTANTIATE_TEST_SUITE_P(SerialBits, SerialFlowControl,
                         ::testing::Values(FlowCase{0, FlowControl::none, "Brak"},
                                           FlowCase{1, FlowControl::hardware, "Hardware"},
                                           FlowCase{2, FlowControl::xonXoff, "Xon/Xoff"},
                                           FlowCase{3, FlowControl::hardware, "Hardware"},
                                           FlowCase{4, FlowControl::none, "Brak"},
                                           FlowCase{6, FlowControl::xonXoff, "Xon/Xoff"}));

TEST(SerialSettings, FramingCodesUseTheirLowByteOnly) {
  SerialSettings settings = serialtest::defaultSettings("COM1");
  // The high bytes are set so that a reader taking the whole value would fail: 0x0107 must give 7,
  // 0x0202 gives 2 and 0x0300 gives 0. The baud rate must stay whole, since 115200 is 0x1C200 and
  // its low byte is 0.
  settings.byteSize = 0x0107;
  settings.parity = 0x0202;
  settings.stopBits = 0x0300;
  settings.baudRate = 115200;
  const tavo::serial::LineSettings line = tavo::serial::lineSettingsOf(settings);
  EXPECT_EQ(line.baudRate, 115200);
  EXPECT_EQ(line.byteSize, 7);
  EXPECT_EQ(line.parity, 2);
  EXPECT_EQ(line.stopBits, 0);
}

TEST(SerialSettings, TimeoutsAreTheCallersConstantsWithFixedIntervalAndPerByteParts) {
  SerialSettings settings = serialtest::defaultSettings("COM1");
  // Both values differ from those defaultSettings fills in (100 and 10000), so the checks show
  // that the record is really read. With them a one-byte read is bounded by 250 + 10 = 260 ms.
  settings.readTimeoutMs = 250;
  settings.writeTimeoutMs = 3000;
  const tavo::serial::PortTimeouts timeouts = tavo::serial::portTimeoutsOf(settings);
  EXPECT_EQ(timeouts.readIntervalMs, 50u);
  EXPECT_EQ(timeouts.readPerByteMs, 10u);
  EXPECT_EQ(timeouts.readConstantMs, 250u);
  EXPECT_EQ(timeouts.writePerByteMs, 10u);
  EXPECT_EQ(timeouts.writeConstantMs, 3000u);
}

// A negative constant must not become a wait of weeks.
TEST(SerialSettings, NegativeTimeoutsCountAsNone) {
  SerialSettings settings = serialtest::defaultSettings("COM1");
  // Taken as an unsigned 32-bit number, -1 would be 4294967295 ms, so negative values have to be
  // raised to 0 before the conversion.
  settings.readTimeoutMs = -1;
  settings.writeTimeoutMs = -100;
  const tavo::serial::PortTimeouts timeouts = tavo::serial::portTimeoutsOf(settings);
  EXPECT_EQ(timeouts.readConstantMs, 0u);
  EXPECT_EQ(timeouts.writeConstantMs, 0u);
}

TEST(SerialSettings, PortNameWithoutTerminatorStaysInsideItsField) {
  SerialSettings settings = serialtest::defaultSettings("");
  // Filling the whole field leaves no terminating zero. The name's length must therefore be
  // bounded by the field size, or the read would run on past the field.
  std::memset(settings.portName, 'X', sizeof settings.portName);
  EXPECT_EQ(tavo::serial::portNameOf(settings), std::string(sizeof settings.portName, 'X'));
}

// Windows reaches a port above COM9 only under its device path: "COM15"
// alone names no port there, though Wine opens both forms, so the path
// itself is what must be checked.
TEST(SerialSettings, WindowsOpensEveryPortByItsDevicePath) {
  EXPECT_EQ(tavo::serial::windowsDevicePathOf("COM1"), "\\\\.\\COM1");
  EXPECT_EQ(tavo::serial::windowsDevicePathOf("COM9"), "\\\\.\\COM9");
  EXPECT_EQ(tavo::serial::windowsDevicePathOf("COM15"), "\\\\.\\COM15");
  EXPECT_EQ(tavo::serial::windowsDevicePathOf("COM256"), "\\\\.\\COM256");
  EXPECT_EQ(tavo::serial::windowsDevicePathOf("COM15"), std::string("\x5C\x5C\x2E\x5C") + "COM15");
}

TEST(SerialByteQueue, KeepsOrderAndCountsBytes) {
  ByteQueue queue;
  EXPECT_EQ(queue.size(), 0u);
  // 0x00 must count as data and not as an end, and 0xFF must come back as 255, not as a negative
  // char.
  for (uint8_t byte : {0x00, 0x1B, 0xFF, 0x41}) queue.push(byte);
  EXPECT_EQ(queue.size(), 4u);
  EXPECT_EQ(queue.pop(), 0x00);
  EXPECT_EQ(queue.pop(), 0x1B);
  EXPECT_EQ(queue.pop(), 0xFF);
  EXPECT_EQ(queue.pop(), 0x41);
  EXPECT_EQ(queue.size(), 0u);
}

TEST(SerialByteQueue, ClearDropsEverything) {
  ByteQueue queue;
  for (int i = 0; i < 100; ++i) queue.push(static_cast<uint8_t>(i));
  queue.clear();
  EXPECT_EQ(queue.size(), 0u);
  // The first byte queued before the clear was 0, so popping 7 proves that no old byte is still at
  // the front.
  queue.push(7);
  EXPECT_EQ(queue.pop(), 7);
}

TEST(SerialByteQueue, PopWaitsForTheProducer) {
  ByteQueue queue;
  std::thread producer([&] {
    // The delay lets pop most likely start on an empty queue, where it has to block until the
    // push.
    serialtest::sleepFor(30);
    queue.push(0x5A);
  });
  EXPECT_EQ(queue.pop(), 0x5A);
  producer.join();
}

// A producer and a consumer at full speed, as the reader thread and the
// caller's read are: nothing lost, nothing reordered.
TEST(SerialByteQueue, ProducerAndConsumerAtOnceLoseNothing) {
  ByteQueue queue;
  const serialtest::Bytes sent = serialtest::patternBytes(100000);
  std::thread producer([&] {
    for (char byte : sent) queue.push(static_cast<uint8_t>(byte));
  });
  serialtest::Bytes received;
  const auto start = serialtest::Clock::now();
  // The size is checked first because pop blocks on an empty queue. This loop is the only
  // consumer, so a byte it has seen cannot vanish before the pop. If a byte were lost, the
  // 20-second limit ends the loop and the comparison fails instead of the test hanging.
  while (received.size() < sent.size() && serialtest::elapsedMs(start) < 20000) {
    if (queue.size() > 0) received.push_back(static_cast<char>(queue.pop()));
  }
  producer.join();
  EXPECT_EQ(received, sent);
}

// Blocks go in and come out in order, in pieces of any size.
TEST(SerialByteQueue, BlocksKeepTheirOrder) {
  ByteQueue queue;
  const serialtest::Bytes sent = serialtest::patternBytes(5000);
  queue.push(reinterpret_cast<const uint8_t*>(sent.data()), 3000);
  queue.push(reinterpret_cast<const uint8_t*>(sent.data()) + 3000, 2000);
  // An empty block may come with a null pointer and adds nothing: the pieces below still sum to 1
  // + 4000 + 999 = 5000.
  queue.push(nullptr, 0);
  serialtest::Bytes received(5000, '\0');
  uint8_t* out = reinterpret_cast<uint8_t*>(&received[0]);
  EXPECT_EQ(queue.popUpTo(out, 1), 1u);
  // This piece crosses the seam between the two pushed blocks at byte 3000.
  EXPECT_EQ(queue.popUpTo(out + 1, 4000), 4000u);
  // Only 999 bytes are left in both queue and buffer, so popUpTo must return short and not wait
  // for the 4000 asked for.
  EXPECT_EQ(queue.popUpTo(out + 4001, 4000), 999u);
  // An empty queue gives 0 at once and must leave the output alone, since out points at bytes
  // compared below.
  EXPECT_EQ(queue.popUpTo(out, 10), 0u);
  EXPECT_EQ(received, sent);
}

// A consumer sleeps until the producer queues bytes, says its source is
// gone, or the queue is shut; a shut queue lets no wait begin.
TEST(SerialByteQueue, AWaitEndsWithBytesWithTheSourceGoneOrShut) {
  ByteQueue queue;
  std::thread producer([&] {
    serialtest::sleepFor(30);
    queue.push(0x5A);
  });
  EXPECT_TRUE(queue.waitForBytes(tavo::Deadline::never()));
  producer.join();
  uint8_t byte = 0;
  ASSERT_EQ(queue.popUpTo(&byte, 1), 1u);

  std::thread ending([&] {
    serialtest::sleepFor(30);
    queue.setEnded(true);
  });
  const auto start = serialtest::Clock::now();
  EXPECT_FALSE(queue.waitForBytes(tavo::Deadline(20000)));
  EXPECT_LT(serialtest::elapsedMs(start), 10000);
  ending.join();
  EXPECT_TRUE(queue.ended());

  queue.reopen();
  EXPECT_FALSE(queue.ended());
  EXPECT_FALSE(queue.waitForBytes(tavo::Deadline(50)));  // nothing came in its time
  queue.shut();
  EXPECT_FALSE(queue.waitForBytes(tavo::Deadline::never()));
}

}  // namespace

// The queue hands its block over whole: the consumer's old block, emptied,
// becomes the queue's, and bytes queued after a partial take, or after a
// front large enough to be let go of, keep their order.
TEST(SerialByteQueue, HandsItsBlockOverWithoutACopy) {
  ByteQueue queue;
  std::vector<uint8_t> bytes(100000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  queue.push(bytes.data(), bytes.size());
  std::vector<uint8_t> taken = {1, 2, 3};
  EXPECT_EQ(queue.takeAll(taken), bytes.size());
  EXPECT_EQ(taken, bytes);
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_EQ(queue.takeAll(taken), 0u);
  EXPECT_TRUE(taken.empty());

  queue.push(bytes.data(), bytes.size());
  std::vector<uint8_t> first(70000);
  EXPECT_EQ(queue.popUpTo(first.data(), first.size()), first.size());
  queue.push(bytes.data(), 10);  // the taken front is let go of here
  std::vector<uint8_t> rest;
  EXPECT_EQ(queue.takeAll(rest), 30010u);
  EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 30000, bytes.begin() + 70000));
  EXPECT_TRUE(std::equal(rest.begin() + 30000, rest.end(), bytes.begin()));
}

// A wait ends with the bytes, with the deadline (in time, never sooner
// than it), or at once for a deadline of 0 ms; one without a limit waits
// for the producer.
TEST(SerialByteQueue, AWaitTakesItsDeadline) {
  ByteQueue queue;
  EXPECT_FALSE(queue.waitForBytes(tavo::Deadline(0)));
  const tavo::Deadline deadline(30);
  EXPECT_FALSE(queue.waitForBytes(deadline));
  EXPECT_TRUE(deadline.expired());
  std::thread producer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.push(0x42);
  });
  EXPECT_TRUE(queue.waitForBytes(tavo::Deadline::never()));
  producer.join();
  EXPECT_EQ(queue.pop(), 0x42);
}
