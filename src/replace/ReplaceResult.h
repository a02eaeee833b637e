#pragma once
// What a replace run did, as data: the front ends build their summaries from it, never from
// the wording of the log.

#include <string>
#include <utility>
#include <vector>

#include "util/ContentSum.h"

namespace vkr {

/// One work-list file a run rewrote.
struct TProcessedFile {
  std::string FileName;  ///< full name, as on the work list
  bool Changed = false;  ///< its rewritten version differs
  int Changes = 0;       ///< the count the log gives it
};

/// What one rewriting of a file produced.
struct TRewriteOutcome {
  int Changes = 0;                    ///< the count the log gives the file
  bool Changed = false;               ///< an output differing from the input was written
  TContentSum Sum;                    ///< the sum of that output, when sums are kept
  std::vector<std::string> Warnings;  ///< the file's warnings, as the result keeps them
};

/// The outcome of a replace run.
struct TReplaceResult {
  /// Work-list files in processing order.
  std::vector<TProcessedFile> Files;
  /// Entries of the log that warn, without the log's "Warning: " label, in log order.
  std::vector<std::string> Warnings;
  /// Changed files that could not be put in place, with the reason.
  std::vector<std::pair<std::string, std::string>> Failed;
  /// Chosen units that were not on disk and were skipped.
  std::vector<std::string> Skipped;
  /// The log file written; empty without.
  std::string LogFile;
  /// The undo file written; empty without.
  std::string UndoFile;
  /// The log was to be shown after the run, but no viewer could be started for it.
  bool LogNotOpened = false;

  /// Number of processed files that changed.
  int ChangedCount() const {
    int N = 0;
    for (const TProcessedFile& F : Files) N += F.Changed ? 1 : 0;
    return N;
  }
};

}  // namespace vkr
