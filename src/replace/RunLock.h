#pragma once
// The locks that keep two runs (conversions or restores) from working on one tree at once.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace vkr {

/// Another run holds the lock of a folder this run must write to.
class ERunLocked : public Exception {
 public:
  /// Creates the error with its full message.
  explicit ERunLocked(const std::string& message) : Exception(message) {}
};

/// The folder locks of one run, released together (at the latest when destroyed).
class TRunLocks {
 public:
  /// Locks Dir through its lock file (once, however often Dir is named). Raises ERunLocked,
  /// naming the lock file, when another run holds it, and EFCreateError with the reason when
  /// the lock file cannot be made.
  void Lock(const std::string& Dir);
  /// Lets go of every lock.
  void Release() { FLocks.clear(); }
  /// The lock file of Dir.
  static std::string LockFileOf(const std::string& Dir);

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TFileLock>>> FLocks;
};

}  // namespace vkr
