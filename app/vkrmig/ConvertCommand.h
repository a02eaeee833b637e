#pragma once
#include <string>
#include <vector>

#include "Command.h"

namespace vkr::cli {

/// Options of "vkrmig convert".
struct TConvertOptions {
  std::string Path;                ///< a project file (.dpr) or a folder
  std::string From = "bde";        ///< "bde" or "ibx"
  std::vector<std::string> Units;  ///< project mode: only these units (file names)
  bool Recursive = false;          ///< folder mode: subfolders too
  std::string BackupDir;           ///< empty: "RBackup" beside the project file or in the folder
  bool NoBackup = false;           ///< no backup copies, no undo file
  bool NoLog = false;              ///< no "Wiz_Log.txt"
  bool ViewLog = false;            ///< open the log in the desktop's viewer afterwards
  bool DryRun = false;             ///< rewrite into the temporary folder only
  bool Quiet = false;              ///< print nothing but errors
  bool PrintLog = false;           ///< print the log after the summary (the demo)
  std::string Report;              ///< write the conversion report here (.json, else Markdown)
  std::string Diff;                ///< write a unified diff of every change here
  bool SkipMissing = false;        ///< project mode: skip units not on disk instead of stopping
  int AnsiCodePage = 1252;         ///< code page of project names that are not UTF-8
  bool Classic = false;            ///< the class renames alone, without the completion
  bool PhaseTimes = false;         ///< print each phase's times to standard error (benchmarks)
};

/// Declares "convert" on app.
void SetupConvertCommand(CLI::App& app, RunSlot& run);
/// Converts a project or a folder; prints the summary.
ExitCode RunConvert(const TConvertOptions& opts);

}  // namespace vkr::cli
