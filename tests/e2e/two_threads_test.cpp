// Two threads of one till on one TCP connection: verified receipts on one,
// status and identification queries on the other, without a lock of the
// till's own.
#include "e2e/two_threads.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace tavo {
namespace e2e {
namespace {

using TwoThreads = VirtualPrinterTest;

TEST_F(TwoThreads, SalesAndStatusPollingTakeTurnsCallByCall) {
  ASSERT_EQ(control.command("set-totals 5000 0"), "ok");
  constexpr int kReceipts = 40;
  const TwoThreadRun run = runSalesBesideStatusPolling(kReceipts, "TAVO SIM");
  for (const std::string& problem : run.problems) ADD_FAILURE() << problem;
  EXPECT_EQ(run.receiptsBooked, kReceipts);
  EXPECT_GT(run.statusReads, 0);
  int64_t booked = 0;
  for (int n = 0; n < kReceipts; ++n) booked += 100 + n % 7 + 250;
  EXPECT_EQ(totals(), "receipt=" + std::to_string(5000 + booked) + " invoice=0");
}

// tavo_close from another thread waits for the call that is running: it
// neither cuts a receipt's closing short nor leaves a thread on a freed
// connection.
TEST_F(TwoThreads, CloseFromAnotherThreadWaitsForTheRunningCall) {
  ASSERT_EQ(control.command("answer-delay 400"), "ok");
  std::atomic<bool> asking{false};
  std::atomic<int32_t> result{-2};
  std::thread query([&] {
    PrinterVersion version;
    std::memset(&version, 0, sizeof version);
    asking.store(true);
    tavo_prn_version(&version);
    result.store(std::string(version.name) == "TAVO SIM" ? 1 : 0);
  });
  while (!asking.load()) std::this_thread::yield();
  // Well inside the printer's 400 ms: the query holds the library by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(tavo_close(), 1);
  query.join();
  EXPECT_EQ(result.load(), 1);  // the query ended before the connection was closed
  ASSERT_EQ(control.command("answer-delay 0"), "ok");
}

}  // namespace
}  // namespace e2e
}  // namespace tavo
