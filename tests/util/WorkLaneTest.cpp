#include "util/WorkLane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vkr {
namespace {

// Jobs run in the order posted, on one thread other than the poster's, and Drain sees them all.
TEST(WorkLaneTest, RunsJobsInOrderBesideThePoster) {
  for (bool Threaded : {true, false}) {
    TWorkLane Lane(1024, Threaded);
    std::vector<int> Done;
    std::vector<std::thread::id> Threads;
    for (int I = 0; I < 200; ++I)
      Lane.Post(8, [&, I] {
        Done.push_back(I);
        Threads.push_back(std::this_thread::get_id());
      });
    Lane.Drain();
    ASSERT_EQ(Done.size(), 200u);
    for (int I = 0; I < 200; ++I) EXPECT_EQ(Done[I], I);
    for (const auto& Id : Threads) EXPECT_EQ(Id == std::this_thread::get_id(), !Threaded);
  }
}

// The jobs queued never hold more than the budget: Post waits for the thread to catch up, and a
// job larger than the whole budget runs on the poster's thread after the ones before it.
TEST(WorkLaneTest, KeepsTheQueuedBytesWithinTheBudget) {
  TWorkLane Lane(100, true);
  std::atomic<int> Held{0};
  std::atomic<int> Most{0};
  std::vector<int> Order;
  for (int I = 0; I < 50; ++I) {
    Held += 30;
    Most = std::max(Most.load(), Held.load());
    Lane.Post(30, [&, I] {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      Order.push_back(I);
      Held -= 30;
    });
  }
  std::thread::id RanOn;
  Lane.Post(500, [&] {
    RanOn = std::this_thread::get_id();
    Order.push_back(50);
  });
  EXPECT_EQ(RanOn, std::this_thread::get_id());
  Lane.Drain();
  // Three jobs queued and one more posted while the thread runs the last of them.
  EXPECT_LE(Most.load(), 4 * 30);
  ASSERT_EQ(Order.size(), 51u);
  for (int I = 0; I <= 50; ++I) EXPECT_EQ(Order[I], I);
}

// A failed job stops the lane: the jobs after it do not run, and the error reaches the poster at
// A lone job waits for a batch to gather, but Start and Idle set it going without a Drain.
TEST(WorkLaneTest, StartAndIdleSetALoneJobGoing) {
  for (bool ByStart : {true, false}) {
    TWorkLane Lane(1 << 20, true);
    Lane.Post(1, [] {});
    Lane.Drain();  // the lane has run a job and gone to sleep
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::atomic<bool> Ran{false};
    Lane.Post(1, [&] { Ran = true; });
    if (ByStart) Lane.Start();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(ByStart ? Ran.load() : Lane.Idle()) && std::chrono::steady_clock::now() < Deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Ran) << (ByStart ? "Start" : "Idle");
    Lane.Drain();
  }
}

#if defined(__linux__)
// A lane's thread yields to its poster, and a background lane yields further.
TEST(WorkLaneTest, LanesRunBelowThePostersPriority) {
  const auto NiceOfThisThread = [] {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  };
  const int Poster = NiceOfThisThread();
  int Nice[2] = {Poster, Poster};
  for (int Background : {0, 1}) {
    TWorkLane Lane(1024, true, Background ? TLaneUrgency::Background : TLaneUrgency::Awaited);
    Lane.Post(1, [&] { Nice[Background] = NiceOfThisThread(); });
    Lane.Drain();
  }
  if (Poster > 9) GTEST_SKIP() << "too near the lowest priority to tell the lanes apart";
  EXPECT_GT(Nice[0], Poster);
  EXPECT_GT(Nice[1], Nice[0]);
  EXPECT_EQ(NiceOfThisThread(), Poster);
}
#endif

// its next Post or Drain, once.
TEST(WorkLaneTest, HandsAJobsErrorToThePoster) {
  TWorkLane Lane(1000, true);
  std::atomic<int> Ran{0};
  std::atomic<bool> Posted{false};
  Lane.Post(1, [&] {  // holds the lane until all three are queued
    while (!Posted) std::this_thread::yield();
    ++Ran;
  });
  Lane.Post(1, [] { throw std::runtime_error("out of memory"); });
  Lane.Post(1, [&] { ++Ran; });
  Posted = true;
  try {
    Lane.Drain();
    FAIL() << "the error was lost";
  } catch (const std::runtime_error& E) {
    EXPECT_STREQ(E.what(), "out of memory");
  }
  EXPECT_EQ(Ran.load(), 1);
  EXPECT_THROW(Lane.Post(1, [&] { ++Ran; }), std::runtime_error);
  EXPECT_EQ(Ran.load(), 1);
}

}  // namespace
}  // namespace vkr
