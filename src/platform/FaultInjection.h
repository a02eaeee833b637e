#pragma once
// Test-only fault injection by run step: the replace run and the restore mark their file work
// with the step it belongs to, and a rule of TFaultFileSystem fails the N-th operation of one
// step. The environment variable VKR_FAULT ("step:N", for example "backup:2") installs such a
// rule over the disk in any program of the engine, so that whole command-line runs can be
// failed at a chosen point.

#include <string>
#include <string_view>

#include "platform/FileSystem.h"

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

/// Every step that can be failed, in the order a run reaches them.
inline constexpr TFaultStep kFaultSteps[] = {
    TFaultStep::Read,      TFaultStep::WriteOutput, TFaultStep::BackupCopy,
    TFaultStep::ReplaceOriginal, TFaultStep::WriteUndo, TFaultStep::RemoveTemp,
    TFaultStep::RestoreCopy};

/// The name of a step as VKR_FAULT writes it ("read", "output", "backup", "replace", "undo",
/// "remove-temp", "restore").
const char* FaultStepName(TFaultStep Step);
/// The step named Name; None when no step has that name.
TFaultStep FaultStepByName(std::string_view Name);
/// Whether an operation of kind Op counts as an operation of Step (a step counts the kinds
/// that do its work: a backup copies, a removal lists and removes, ...).
bool FaultStepCounts(TFaultStep Step, TFileOp Op);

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

/// A rule for TFaultFileSystem that fails the N-th (1-based) counted operation of Step.
TFaultFileSystem::TFaultRule FailNthInStep(TFaultStep Step, int N);

/// Parses a VKR_FAULT value "step:N" (N at least 1); false when it is malformed.
bool ParseFaultSetting(std::string_view Setting, TFaultStep& Step, int& N);

/// The file system VKR_FAULT asks for: the disk behind a rule failing the named operation, or
/// nullptr when the variable is unset or empty. A malformed value is reported on the standard
/// error stream and ignored.
TFileSystem* FaultFileSystemFromEnvironment();

}  // namespace vkr
