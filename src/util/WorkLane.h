#pragma once
// A second thread for work that only computes: jobs are run one at a time, in the order they
// were posted, beside the thread that posts them. The bytes a job holds (texts copied for it)
// are counted, and Post waits while the jobs queued hold more than the budget, so that a fast
// producer cannot pile up a project's texts in memory. A sleeping lane is woken when a batch of
// jobs has gathered or when its caller waits for it (Drain, Idle, a full budget). On a machine
// with one core, or when made without a thread, jobs run inside Post.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vkr {

/// How soon a lane's results are waited for. A lane's thread yields the core to the thread
/// that posts to it, which every result waits for; a Background lane, whose results are wanted
/// only at the end, yields to the Awaited lanes too.
enum class TLaneUrgency { Awaited, Background };

class TWorkLane {
 public:
  /// A lane whose queued jobs hold at most Budget bytes; Threaded false runs every job in Post.
  explicit TWorkLane(std::size_t Budget, bool Threaded = DefaultThreaded(),
                     TLaneUrgency Urgency = TLaneUrgency::Awaited);
  /// A lane of the given urgency, threaded where the machine has a second core.
  TWorkLane(std::size_t Budget, TLaneUrgency Urgency);
  /// Waits for the jobs queued; an error of theirs is dropped (call Drain to have it).
  ~TWorkLane();
  TWorkLane(const TWorkLane&) = delete;
  TWorkLane& operator=(const TWorkLane&) = delete;

  /// Queues Job, which holds Bytes of memory until it has run. A job larger than the budget
  /// runs at once on the calling thread, after the jobs before it. Rethrows the error of an
  /// earlier job; after one, no further job runs.
  void Post(std::size_t Bytes, std::function<void()> Job);
  /// Queues Job over a copy of Text. A text too large to queue is not copied: Job runs over it
  /// at once on the calling thread, after the jobs before it.
  void PostText(std::string_view Text, std::function<void(std::string_view)> Job);
  /// Starts the jobs queued without waiting for a batch to gather: for a job whose result is
  /// wanted soon.
  void Start();
  /// Waits until every job posted has run; rethrows the first error of one.
  void Drain();
  /// No job queued or running: a job posted now would start at once.
  bool Idle();
  /// Whether jobs run on a thread of their own.
  bool Threaded() const { return FThreaded; }
  /// Whether a job holding Bytes would be queued rather than run at once: only then is it
  /// worth copying what the job reads.
  bool Queues(std::size_t Bytes) const { return FThreaded && Bytes <= FBudget; }
  /// True where the machine has a second core.
  static bool DefaultThreaded();

 private:
  struct TJob {
    std::size_t Bytes;
    std::function<void()> Run;
  };
  void Work();
  void WaitIdle(std::unique_lock<std::mutex>& Lock);
  void RethrowError(std::unique_lock<std::mutex>& Lock);

  const std::size_t FBudget;
  const bool FThreaded;
  const TLaneUrgency FUrgency;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TJob> FJobs;
  std::size_t FQueuedBytes = 0;
  bool FBusy = false;  // the thread is running a job
  bool FStop = false;
  std::exception_ptr FError;
  std::thread FThread;  // last: started when every member above is ready
};

}  // namespace vkr
