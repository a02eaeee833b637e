#pragma once
#include <string>

#include "Command.h"

namespace vkr::cli {

/// Options of "vkrmig verify".
struct TVerifyOptions {
  std::string Path;          ///< a project file (.dpr) or a folder
  std::string From = "bde";  ///< "bde" or "ibx"
  bool Recursive = false;    ///< folder mode: subfolders too
  bool Json = false;         ///< print JSON instead of text
  int AnsiCodePage = 1252;   ///< code page of project names that are not UTF-8
};

/// Declares "verify" on app.
void SetupVerifyCommand(CLI::App& app, RunSlot& run);
/// Checks a converted project or folder; ExitCode::ManualWork when it finds something.
ExitCode RunVerify(const TVerifyOptions& opts);

}  // namespace vkr::cli
