#pragma once
// Step markers of a run: the replace run and the restore mark their file work with the step it
// belongs to. Marking costs one thread-local store; the test support (tests/support) fails the
// N-th file operation of a chosen step through them.

namespace vkr {

/// The steps of a run whose file operations can be failed one at a time.
enum class TFaultStep {
  None,             ///< not inside a marked step
  Read,             ///< reading a file of the work list
  WriteOutput,      ///< writing a rewritten file into the temporary folder
  BackupCopy,       ///< copying an original into the backup folder
  ReplaceOriginal,  ///< putting a rewritten file in place of its original
  WriteUndo,        ///< writing the undo file
  RemoveTemp,       ///< removing the temporary folder
  RestoreCopy,      ///< copying a backup back over its original
};

/// The step the file operations of this thread belong to now.
TFaultStep CurrentFaultStep();

/// Marks the file operations of a scope as Step's; scopes nest and the innermost one wins.
class TFaultStepScope {
 public:
  /// Enters Step until the scope ends.
  explicit TFaultStepScope(TFaultStep Step);
  ~TFaultStepScope();
  TFaultStepScope(const TFaultStepScope&) = delete;
  TFaultStepScope& operator=(const TFaultStepScope&) = delete;

 private:
  TFaultStep previous_;
};

}  // namespace vkr
