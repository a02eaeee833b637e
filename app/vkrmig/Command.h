#pragma once
#include <functional>
#include <string>

#include "ExitCode.h"

namespace CLI {
class App;
}

namespace vkr::cli {

/// What the parsed command line asks to run; a subcommand's callback fills it in.
using RunSlot = std::function<ExitCode()>;

/// Runs `work`, turning an error of the engine or of the file system into a message on standard
/// error ("vkrmig: <message>") and ExitCode::Failed.
ExitCode Guarded(const std::function<ExitCode()>& work);

/// Reads a whole file; raises vkr::Exception naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);
/// Writes a whole file through a temporary file in the same folder and a rename, so that a failed
/// write never leaves a half-written file in place of the old one; raises vkr::Exception.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace vkr::cli
