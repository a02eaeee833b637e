#include "util/WorkLane.h"

#include <algorithm>

#include "platform/ThreadPriority.h"

namespace vkr {

namespace {

// A sleeping lane is woken once a batch has gathered, not for every job: each wake-up costs
// a switch of threads, and most jobs (a small unit's facts, its sum) cost less than that.
constexpr std::size_t kWakeJobs = 16;
constexpr std::size_t kWakeBytes = 512 * 1024;

}  // namespace

TWorkLane::TWorkLane(std::size_t Budget, TLaneUrgency Urgency)
    : TWorkLane(Budget, DefaultThreaded(), Urgency) {}

TWorkLane::TWorkLane(std::size_t Budget, bool Threaded, TLaneUrgency Urgency)
    : FBudget(Budget), FThreaded(Threaded), FUrgency(Urgency) {
  if (FThreaded) FThread = std::thread([this] { Work(); });
}

TWorkLane::~TWorkLane() {
  if (!FThreaded) return;
  {
    std::unique_lock<std::mutex> Lock(FMutex);
    WaitIdle(Lock);
    FStop = true;
  }
  FChanged.notify_all();
  FThread.join();
}

bool TWorkLane::DefaultThreaded() {
  return std::thread::hardware_concurrency() > 1;
}

void TWorkLane::Post(std::size_t Bytes, std::function<void()> Job) {
  if (!FThreaded) {
    Job();
    return;
  }
  std::unique_lock<std::mutex> Lock(FMutex);
  RethrowError(Lock);
  if (Bytes > FBudget) {
    // Queued, it would hold more than the budget; run here once the others are done.
    WaitIdle(Lock);
    RethrowError(Lock);
    Lock.unlock();
    Job();
    return;
  }
  if (FQueuedBytes + Bytes > FBudget) {
    FChanged.notify_all();  // the jobs queued must run for this one to fit
    FChanged.wait(Lock, [&] { return FQueuedBytes + Bytes <= FBudget || FError; });
  }
  RethrowError(Lock);
  FQueuedBytes += Bytes;
  FJobs.push_back({Bytes, std::move(Job)});
  const bool Wake = FJobs.size() >= kWakeJobs || FQueuedBytes >= std::min(kWakeBytes, FBudget / 4);
  Lock.unlock();
  if (Wake) FChanged.notify_all();
}

void TWorkLane::PostText(std::string_view Text, std::function<void(std::string_view)> Job) {
  if (!Queues(Text.size())) {
    Drain();
    Job(Text);
    return;
  }
  Post(Text.size(), [Job = std::move(Job), Copy = std::string(Text)] { Job(Copy); });
}

void TWorkLane::Start() {
  if (FThreaded) FChanged.notify_all();
}

void TWorkLane::Drain() {
  if (!FThreaded) return;
  std::unique_lock<std::mutex> Lock(FMutex);
  WaitIdle(Lock);
  RethrowError(Lock);
}

bool TWorkLane::Idle() {
  if (!FThreaded) return true;
  std::lock_guard<std::mutex> Lock(FMutex);
  if (FJobs.empty()) return !FBusy;
  if (!FBusy) FChanged.notify_all();  // a batch still gathering: start it
  return false;
}

void TWorkLane::WaitIdle(std::unique_lock<std::mutex>& Lock) {
  if (!FJobs.empty()) FChanged.notify_all();  // a batch still gathering: start it
  FChanged.wait(Lock, [&] { return (FJobs.empty() && !FBusy) || FError; });
}

void TWorkLane::RethrowError(std::unique_lock<std::mutex>& Lock) {
  if (!FError) return;
  std::exception_ptr E = FError;
  Lock.unlock();
  std::rethrow_exception(E);
}

void TWorkLane::Work() {
  LowerThisThreadPriority(FUrgency == TLaneUrgency::Background ? TThreadPriority::Lowest
                                                               : TThreadPriority::BelowNormal);
  std::unique_lock<std::mutex> Lock(FMutex);
  for (;;) {
    FChanged.wait(Lock, [&] { return FStop || !FJobs.empty(); });
    if (FJobs.empty()) return;  // stopped
    TJob Job = std::move(FJobs.front());
    FJobs.pop_front();
    FBusy = true;
    Lock.unlock();
    std::exception_ptr Error;
    try {
      Job.Run();
    } catch (...) {
      Error = std::current_exception();
    }
    Job.Run = nullptr;  // what the job held goes before its bytes are given back
    Lock.lock();
    FBusy = false;
    FQueuedBytes -= Job.Bytes;
    if (Error && !FError) FError = Error;
    if (FError) {  // nothing after a failed job runs
      FJobs.clear();
      FQueuedBytes = 0;
    }
    FChanged.notify_all();
  }
}

}  // namespace vkr
