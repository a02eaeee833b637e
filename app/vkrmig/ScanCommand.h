#pragma once
#include <string>

#include "Command.h"

namespace vkr::cli {

/// Options of "vkrmig scan".
struct TScanOptions {
  std::string Path;          ///< a project file (.dpr) or a folder
  std::string From = "bde";  ///< "bde" or "ibx"
  bool Recursive = false;    ///< folder mode: subfolders too
  bool Json = false;         ///< print JSON instead of text
  bool Classic = false;      ///< scan the conversion without its completion
  int AnsiCodePage = 1252;   ///< code page of project names that are not UTF-8
};

/// Declares "scan" on app.
void SetupScanCommand(CLI::App& app, RunSlot& run);
/// Scans a project or a folder; ExitCode::ManualWork when some place needs work by hand.
ExitCode RunScan(const TScanOptions& opts);

}  // namespace vkr::cli
