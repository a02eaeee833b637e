#pragma once
#include <string>

#include "Command.h"

namespace vkr::cli {

/// Options of "vkrmig restore".
struct TRestoreOptions {
  std::string UndoFile;  ///< the undo file "RExpert.reu" of a backup folder
  bool Quiet = false;    ///< print nothing but errors
  bool Force = false;    ///< restore lines whose original lies outside the converted tree
};

/// Declares "restore" on app.
void SetupRestoreCommand(CLI::App& app, RunSlot& run);
/// Copies every backup the undo file names back over its original; prints what was restored.
ExitCode RunRestore(const TRestoreOptions& opts);

}  // namespace vkr::cli
