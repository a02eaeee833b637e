#pragma once
// The priority of the calling thread among the process's threads.

namespace vkr {

/// How far below the process's other threads a thread runs.
enum class TThreadPriority { BelowNormal, Lowest };

/// Lowers the calling thread's priority to Priority (nice + 3 or + 10 on Linux, "below normal"
/// or "lowest" on Windows). Only a hint: on failure, or where threads have no priority of their
/// own, the thread runs as it was.
void LowerThisThreadPriority(TThreadPriority Priority);

}  // namespace vkr
