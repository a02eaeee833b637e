#include "platform/ThreadPriority.h"

#include <cerrno>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vkr {

void LowerThisThreadPriority(TThreadPriority Priority) {
  const bool Lowest = Priority == TThreadPriority::Lowest;
#if defined(_WIN32)
  SetThreadPriority(GetCurrentThread(),
                    Lowest ? THREAD_PRIORITY_LOWEST : THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(__linux__)
  // On Linux a thread has a nice value of its own, set through its thread id.
  const auto Tid = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int Nice = getpriority(PRIO_PROCESS, Tid);
  if (errno == 0) setpriority(PRIO_PROCESS, Tid, Nice + (Lowest ? 10 : 3));
#else
  (void)Lowest;
#endif
}

}  // namespace vkr
