#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ExitCode.h"
#include "host/HostIDE.h"
#include "target/VKRReplacer.h"

namespace CLI {
class App;
}

namespace vkr::cli {

/// What the parsed command line asks to run; a subcommand's callback fills it in.
using RunSlot = std::function<ExitCode()>;

/// Puts the in-process host in place of the IDE's services for one command.
struct THostScope {
  std::shared_ptr<THostIDE> Host = THostIDE::Create();  ///< the host of the command
  THostScope() { BorlandIDEServices = Host->AsServices(); }
  ~THostScope() { BorlandIDEServices.reset(); }
  THostScope(const THostScope&) = delete;
  THostScope& operator=(const THostScope&) = delete;
};

/// The replacer of --from: the IBX one for "ibx" (any letter case), else the BDE one.
TComponentReplacer& ReplacerFor(TVKRReplacers& Replacers, const std::string& From);

/// Runs `work`, turning an error of the engine or of the file system into a message on standard
/// error ("vkrmig: <message>") and ExitCode::Failed.
ExitCode Guarded(const std::function<ExitCode()>& work);

/// Makes CodePage the ANSI code page of the run (SetAnsiCodePage); when this system does not
/// know it, says so on standard error, naming it, and returns false (a usage error).
bool UseAnsiCodePage(int CodePage);

/// Reads a whole file; raises vkr::Exception naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);
/// Raises vkr::Exception naming path and the reason when path cannot be written (its folder
/// is missing or closed to us, or it is a folder); creates and removes a probe beside it.
void CheckWritable(const std::string& path);
/// Writes a whole file through a temporary file in the same folder and a rename, so that a failed
/// write never leaves a half-written file in place of the old one; raises vkr::Exception.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace vkr::cli
