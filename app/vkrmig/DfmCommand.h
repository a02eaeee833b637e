#pragma once
#include <string>

#include "Command.h"

namespace vkr::cli {

/// Options of "vkrmig dfm to-text" and "vkrmig dfm to-binary".
struct TDfmOptions {
  std::string Input;   ///< the form file to read
  std::string Output;  ///< the file to write; empty: standard output (to-text only)
};

/// Declares "dfm" with its subcommands "to-text" and "to-binary" on `app`.
void SetupDfmCommand(CLI::App& app, RunSlot& run);
/// Binary form file (or bare component stream) to text.
ExitCode RunDfmToText(const TDfmOptions& opts);
/// Text form file to a binary form file.
ExitCode RunDfmToBinary(const TDfmOptions& opts);

}  // namespace vkr::cli
