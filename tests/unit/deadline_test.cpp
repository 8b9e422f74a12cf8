// The one deadline every wait is made from: what is left of it, with its
// one clamp, and when it has passed; and a wait on a condition bounded by
// it.
#include "platform/deadline.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tavo {
namespace {

TEST(Deadlines, ZeroMsHasPassedWhenItIsMadeAndNegativeCountsAsZero) {
  for (int64_t timeout : {int64_t{0}, int64_t{-5}, INT64_MIN}) {
    const Deadline deadline(timeout);
    EXPECT_TRUE(deadline.expired()) << timeout;
    EXPECT_EQ(deadline.remainingMs(), 0) << timeout;
    EXPECT_EQ(deadline.timeoutMs(), 0u) << timeout;
  }
}

TEST(Deadlines, WhatIsLeftNeverExceedsTheTimeOutNorTheLongestWait) {
  const Deadline deadline(5000);
  EXPECT_FALSE(deadline.expired());
  EXPECT_GT(deadline.remainingMs(), 0);
  EXPECT_LE(deadline.remainingMs(), 5000);
  // Weeks are cut to the longest wait one system call takes.
  EXPECT_EQ(Deadline(int64_t{1} << 40).remainingMs(), Deadline::kLongestWaitMs);
  EXPECT_EQ(Deadline(int64_t{INT32_MAX} + 1).remainingMs(), Deadline::kLongestWaitMs);
}

TEST(Deadlines, OneWithoutALimitNeverPasses) {
  const Deadline deadline = Deadline::never();
  EXPECT_TRUE(deadline.unlimited());
  EXPECT_FALSE(deadline.expired());
  EXPECT_EQ(deadline.remainingMs(), Deadline::kLongestWaitMs);
}

TEST(Deadlines, PassOnceTheirTimeHasGone) {
  const Deadline deadline(20);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_TRUE(deadline.expired());
  EXPECT_EQ(deadline.remainingMs(), 0);
}

TEST(DeadlineWaits, EndWhenReadyOrWhenTheDeadlinePasses) {
  std::mutex mutex;
  std::condition_variable changed;
  bool ready = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    const Deadline deadline(30);
    EXPECT_FALSE(waitUntil(changed, lock, deadline, [&] { return ready; }));
    EXPECT_TRUE(deadline.expired());
  }
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(mutex);
    ready = true;
    changed.notify_one();
  });
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_TRUE(waitUntil(changed, lock, Deadline(60000), [&] { return ready; }));
  lock.unlock();
  signaller.join();
  std::unique_lock<std::mutex> again(mutex);
  EXPECT_TRUE(waitUntil(changed, again, Deadline(0), [&] { return ready; }));
}

}  // namespace
}  // namespace tavo
