// vkrmig: the command line of the migration wizard. Each subcommand lives in a file of its own
// with its options, its setup and its run function; this file lists them and maps the outcome of
// the parse to an exit code.
#include <CLI/CLI.hpp>

#include "Command.h"
#include "ConvertCommand.h"
#include "DemoCommand.h"
#include "DfmCommand.h"
#include "ExitCode.h"
#include "RestoreCommand.h"
#include "ScanCommand.h"
#include "VerifyCommand.h"
#include "platform/ProcessMemory.h"

#ifdef _WIN32
#include <vector>

#include "platform/WinConsole.h"
#endif
#ifdef VKR_TESTING
#include "platform/FileSystem.h"
#include "support/FaultFileSystem.h"
#endif

using vkr::cli::ExitCode;

int main(int argc, char** argv) {
#ifdef _WIN32
  // The console shows UTF-8, and the arguments come from the UTF-16 command line: argv holds
  // them in the ANSI code page, which loses letters outside it.
  vkr::TWinConsole Console;
  std::vector<std::string> Args = vkr::CommandLineArgs();
  std::vector<char*> ArgPtrs;
  for (std::string& A : Args) ArgPtrs.push_back(A.data());
  if (!ArgPtrs.empty()) {
    argc = static_cast<int>(ArgPtrs.size());
    argv = ArgPtrs.data();
  }
#endif
  vkr::ReturnLargeFreedBlocks();
  CLI::App app{"vkrmig - migrates Pascal applications to the Velkora data-access components",
               "vkrmig"};
  app.set_version_flag("--version", std::string("vkrmig ") + VKRMIG_VERSION);
  app.require_subcommand(1);

  vkr::cli::RunSlot run;
  // The subcommands, one line each.
  vkr::cli::SetupConvertCommand(app, run);  // convert PATH
  vkr::cli::SetupRestoreCommand(app, run);  // restore UNDOFILE
  vkr::cli::SetupDemoCommand(app, run);     // demo [DIR]
  vkr::cli::SetupDfmCommand(app, run);      // dfm to-text, dfm to-binary
  vkr::cli::SetupScanCommand(app, run);     // scan PATH
  vkr::cli::SetupVerifyCommand(app, run);   // verify PATH

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version end the parse with success; every other parse error is a usage error.
    int code = app.exit(e);
    return code == 0 ? static_cast<int>(ExitCode::Ok) : static_cast<int>(ExitCode::Usage);
  }
#ifdef VKR_TESTING
  // Test builds only: VKR_FAULT fails one chosen file operation of the run.
  if (vkr::TFileSystem* Faulty = vkr::FaultFileSystemFromEnvironment()) vkr::SetFileSystem(Faulty);
#endif
  return static_cast<int>(run ? run() : ExitCode::Usage);
}
