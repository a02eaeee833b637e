#pragma once
#include <string>

#include "Command.h"

namespace vkr::cli {

/// Options of "vkrmig demo".
struct TDemoOptions {
  std::string Dir;  ///< where the example goes; empty: a new temporary folder
};

/// Declares "demo" on app.
void SetupDemoCommand(CLI::App& app, RunSlot& run);
/// Copies the bundled BDE example into Dir, converts it and prints the log and the changes.
ExitCode RunDemo(const TDemoOptions& opts);

}  // namespace vkr::cli
