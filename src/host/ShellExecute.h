#pragma once
#include <functional>
#include <string>

namespace vkr {

/// Opens a document in the user's viewer for its type (the shell's "open" verb).
using TShellOpener = std::function<bool(const std::string& FileName)>;

/// ShellExecute(no window, "open", FileName, "", "", SW_SHOW) through the installed opener:
/// the desktop's opener (xdg-open, open, start) unless a test or host installed another.
/// True when the viewer was started.
bool ShellOpen(const std::string& FileName);
/// Installs Opener (an empty one puts the desktop's back) and returns the previous one.
TShellOpener SetShellOpener(TShellOpener Opener);

}  // namespace vkr
