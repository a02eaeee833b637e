#pragma once
// What a replace run did, as data: the front ends build their summaries from it, never from
// the wording of the log.

#include <string>
#include <string_view>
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

/// A place the conversion could not finish, which needs work by hand.
struct TManualWork {
  std::string FileName;  ///< full name, as on the work list
  int Line = 0;          ///< 1-based line (form files: of their text form); 0 for the whole file
  std::string Text;      ///< what is left to do, one line
};

/// Sees each work-list file as the run rewrites it (a diff of the run, the checks of a converted
/// tree). Called once per file, in processing order.
class TRewriteSink {
 public:
  virtual ~TRewriteSink() = default;
  /// FileName was rewritten: Before is its text as read (a binary form's as text, cut at its
  /// first NUL), After the text the run puts in its place (equal to Before when nothing changed).
  /// Both are held as the run holds text (8-bit; UTF-16 files as UTF-8).
  virtual void Rewritten(const std::string& FileName, bool IsForm, std::string_view Before,
                         std::string_view After) = 0;
  /// Whether Rewritten reads Before of a changed file; when no sink does, a run may give the
  /// text up first and pass an empty Before.
  virtual bool ReadsBefore() const { return true; }
};

/// What one rewriting of a file produced.
struct TRewriteOutcome {
  int Changes = 0;       ///< the count the log gives the file
  bool Changed = false;  ///< an output differing from the input was written
  TContentSum Sum;       ///< the sum of that output, when sums are kept
  /// The output is still being made and is written later (TBinaryOutputs), which notes its sum.
  bool OutputPending = false;
  std::vector<std::string> Warnings;    ///< the file's warnings, as the result keeps them
  std::vector<TManualWork> ManualWork;  ///< what the file leaves to be done by hand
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
  /// What the complete conversion left to be done by hand, in processing order.
  std::vector<TManualWork> ManualWork;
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
