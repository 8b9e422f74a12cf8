// The threaded serial transport: the caller only touches in-memory queues,
// a reader and a writer thread move the bytes, and every open starts two
// threads that every close ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/unit/serial_test_support.h"
#include "transport/thread_rs232_comm.h"

namespace {

using namespace serialtest;

SerialSettings threadedSettings(const PeerLine& peer) {
  return defaultSettings(peer.portName(), 1);
}

// The result of write says nothing about the port: with nobody reading,
// it still takes everything at once.
TEST(SerialThreaded, WriteTakesEverythingAtOnceWhenNobodyReads) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  const Bytes block = patternBytes(200000);
  const auto start = Clock::now();
  EXPECT_EQ(writeBytes(transport, block), static_cast<int32_t>(block.size()));
  EXPECT_LT(elapsedMs(start), 5000);
  sleepFor(200);  // the writer is now held in a port write the line cannot take
  // Closing with bytes still queued does not wait for them to go out, nor
  // for the port write's time-out (over 100 s for a full batch).
  const auto closing = Clock::now();
  EXPECT_EQ(transport.close(), 1);
  EXPECT_LT(elapsedMs(closing), 5000);
}

// While the line is held up, far more than one 10,240-byte batch piles up
// in the queue; every full batch goes out and gathering goes on, so the
// printer gets every byte, in order, once the line moves again.
TEST(SerialThreaded, FullBatchesAreSentWhole) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  const Bytes block = patternBytes(10 * tavo::ThreadRS232Comm::kBatchCapacity + 77);
  ASSERT_EQ(writeBytes(transport, block), static_cast<int32_t>(block.size()));
  sleepFor(300);  // the printer reads nothing yet
  const Bytes received = peer->receive(block.size(), 30000);
  EXPECT_EQ(received.size(), block.size());
  EXPECT_TRUE(received == block);
}

// Bytes a closed connection never sent, or never handed to the caller,
// are gone: a new open starts with empty queues.
TEST(SerialThreaded, ReopenStartsWithNothingLeftFromTheLastConnection) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  ASSERT_EQ(writeBytes(transport, patternBytes(200000)), 200000);  // more than the line holds
  ASSERT_TRUE(peer->send("stale answer"));
  sleepFor(300);
  EXPECT_EQ(transport.close(), 1);
  peer->receiveAll(100);

  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  ASSERT_EQ(writeBytes(transport, "fresh"), 5);
  EXPECT_EQ(peer->receiveAll(300), "fresh");
  uint8_t byte = 0;
  EXPECT_EQ(transport.read(&byte, 1), 0);
}

TEST(SerialThreaded, ReadReturnsNothingBeforeBytesArriveAndNeverWaits) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  uint8_t buffer[16] = {};
  const auto start = Clock::now();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(transport.read(buffer, sizeof buffer), 0);
  EXPECT_LT(elapsedMs(start), 500);  // twenty port reads would take over 2 s
  EXPECT_EQ(transport.read(buffer, 0), 0);
  EXPECT_EQ(transport.read(buffer, -1), 0);
}

TEST(SerialThreaded, ReadTakesWhatTheReaderQueuedUpToTheBufferSize) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  ASSERT_TRUE(peer->send("0123456789"));
  sleepFor(300);
  uint8_t buffer[4] = {};
  EXPECT_EQ(transport.read(buffer, 4), 4);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(buffer), 4), "0123");
  EXPECT_EQ(readBytes(transport, 6, 3000), "456789");
}

// A write of n bytes is logged as one sent line, whenever the bytes reach
// the port; zero or negative counts write nothing.
TEST(SerialThreaded, WriteLogsWhatItQueuedAndRefusesEmptyWrites) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  LogFolder folder;
  {
    tavo::ThreadRS232Comm transport;
    startLog(transport, folder);
    ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
    const uint8_t frame[] = {0x10};
    EXPECT_EQ(transport.write(frame, 0), 0);
    EXPECT_EQ(transport.write(frame, -5), 0);
    EXPECT_EQ(transport.write(frame, 1), 1);
    EXPECT_EQ(peer->receive(1, 3000), "\x10");
  }
  const std::vector<std::string> lines = folder.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "PC -> <DLE>");
}

// Many opens and closes in a row: each open runs exactly two threads of
// its own, each close ends them, and the line works every time.
TEST(SerialThreaded, ManyOpensAndClosesLeaveNoThreadBehind) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  const int before = threadCount();
  tavo::ThreadRS232Comm transport;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
    if (before >= 0) {
      EXPECT_EQ(threadCount(), before + 2);
    }
    const Bytes request = "round " + std::to_string(round);
    ASSERT_EQ(writeBytes(transport, request), static_cast<int32_t>(request.size()));
    EXPECT_EQ(peer->receive(request.size(), 3000), request);
    ASSERT_TRUE(peer->send("ok"));
    EXPECT_EQ(readBytes(transport, 2, 3000), "ok");
    EXPECT_EQ(transport.close(), 1);
    if (before >= 0) {
      EXPECT_EQ(threadCountSettledTo(before), before);
    }
  }
}

// Transports destroyed while open, with bytes queued both ways, join their
// threads before the queues go.
TEST(SerialThreaded, DestroyingOpenTransportsEndsTheirThreads) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  const int before = threadCount();
  for (int round = 0; round < 10; ++round) {
    auto transport = std::make_unique<tavo::ThreadRS232Comm>();
    ASSERT_EQ(transport->open(threadedSettings(*peer)), 1);
    ASSERT_EQ(writeBytes(*transport, patternBytes(3000)), 3000);
    ASSERT_TRUE(peer->send(patternBytes(100)));
    transport.reset();
    peer->receiveAll(20);
  }
  if (before >= 0) {
    EXPECT_EQ(threadCountSettledTo(before), before);
  }
}

// With the port open and nothing to move, the reader sleeps on the port
// (waking once per read time-out) and the writer on its queue: no thread
// wakes up a thousand times a second, and the process stays idle.
TEST(SerialThreaded, ThreadsSleepWhileThePortIsIdle) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  const std::vector<long> before = threadIds();
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  std::vector<long> own;
  for (long id : threadIds()) {
    if (!std::binary_search(before.begin(), before.end(), id)) own.push_back(id);
  }
  std::vector<long> switchesBefore;
  for (long id : own) switchesBefore.push_back(contextSwitches(id));
  const int64_t cpuBefore = processCpuMs();

  sleepFor(1000);

  const int64_t cpuUsed = processCpuMs() - cpuBefore;
  if (cpuBefore >= 0) {
    EXPECT_LT(cpuUsed, 250);  // a thread that never sleeps would use about 1000
  }
  for (size_t i = 0; i < own.size(); ++i) {
    if (switchesBefore[i] < 0) continue;
    EXPECT_LT(contextSwitches(own[i]) - switchesBefore[i], 100) << "thread " << own[i];
  }
  EXPECT_EQ(transport.close(), 1);
}

// A close ends both threads at once, whatever they are waiting on: the
// reader on a silent port, the writer on an empty queue.
TEST(SerialThreaded, CloseEndsWaitingThreadsAtOnce) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  const int before = threadCount();
  SerialSettings settings = threadedSettings(*peer);
  settings.readTimeoutMs = 20000;  // the reader's port wait would last 20 s
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(settings), 1);
  sleepFor(200);
  const auto closing = Clock::now();
  EXPECT_EQ(transport.close(), 1);
  EXPECT_LT(elapsedMs(closing), 2000);
  if (before >= 0) {
    EXPECT_EQ(threadCountSettledTo(before), before);
  }
}

TEST(SerialThreaded, FailedOpenStartsNoThread) {
  const int before = threadCount();
  tavo::ThreadRS232Comm transport;
  EXPECT_EQ(transport.open(defaultSettings("NOPORT7", 1)), 0);
  if (before >= 0) {
    EXPECT_EQ(threadCount(), before);
  }
}

// A purge may discard the bytes whose arrival woke the reader just before
// it reads them; that read finds nothing, which is no hang-up: the caller
// must never be told the line is gone while the printer talks on it.
TEST(SerialThreaded, PurgingWhileThePrinterSendsNeverEndsTheLine) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  std::atomic<bool> done{false};
  std::thread printer([&] {
    while (!done.load()) peer->send("t");
  });
  int endedWaits = 0;
  const auto start = Clock::now();
  while (elapsedMs(start) < 1500) {
    transport.purge();
    if (transport.waitForInput(tavo::Deadline(0)) == tavo::InputWait::closed) ++endedWaits;
  }
  done.store(true);
  printer.join();
  EXPECT_EQ(endedWaits, 0);
}

// Requests written while the printer answers: the threads move both
// directions at once without losing or mixing bytes.
TEST(SerialThreaded, TrafficBothWaysAtOnce) {
  std::unique_ptr<PeerLine> peer = openPeerLine();
  SERIAL_NEED_LINE(peer);
  tavo::ThreadRS232Comm transport;
  ASSERT_EQ(transport.open(threadedSettings(*peer)), 1);
  const Bytes toPrinter = patternBytes(20000);
  const Bytes fromPrinter = patternBytes(3000);

  Bytes printerGot;
  std::thread printer([&] {
    peer->send(fromPrinter);
    printerGot = peer->receive(toPrinter.size(), 30000);
  });
  for (size_t at = 0; at < toPrinter.size(); at += 500) {
    ASSERT_EQ(writeBytes(transport, toPrinter.substr(at, 500)), 500);
  }
  const Bytes callerGot = readBytes(transport, fromPrinter.size(), 30000);
  printer.join();
  EXPECT_TRUE(printerGot == toPrinter);
  EXPECT_TRUE(callerGot == fromPrinter);
}

}  // namespace
