/*
 * Takes one lock file per folder for a run, keyed by the folder path without trailing separators,
 * and skips folders already held. A lock another run holds raises ERunLocked; any other failure
 * raises EFCreateError.
 */
#include "replace/RunLock.h"

#include <algorithm>

#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {

std::string TRunLocks::LockFileOf(const std::string& Dir) {
  return JoinPath(Dir, res::SLockFileName);
}

void TRunLocks::Lock(const std::string& Dir) {
  std::string Key = Dir;
  // Trailing separators are stripped so "src/" and "src" share one key, but a lone root "/" is
  // kept.
  const char Sep = NativePathRules().Sep;
  while (Key.size() > 1 && Key.back() == Sep) Key.pop_back();
  const bool Held = std::any_of(FLocks.begin(), FLocks.end(), [&](const auto& L) {
    return NativePathRules().IgnoreCase ? SameText(L.first, Key) : L.first == Key;
  });
  if (Held) return;
  const std::string File = LockFileOf(Key);
  TLockResult Result = TLockResult::Failed;
  std::string Err;
  std::unique_ptr<TFileLock> L = FileSystem().LockFile(File, Result, &Err);
  // Busy is checked before the null lock so that another run's hold is reported apart from a
  // failure to create the file.
  if (Result == TLockResult::Busy) throw ERunLocked(Format(res::SRunLocked, File.c_str()));
  if (!L) throw EFCreateError(Format(res::SCannotLock, File.c_str(), Err.c_str()));
  FLocks.emplace_back(Key, std::move(L));
}

}  // namespace vkr
