#include "host/ShellExecute.h"

#include <cstdlib>

namespace vkr {

namespace {

// Quotes Text for the command interpreter so that any file name passes as one argument.
std::string Quoted(const std::string& Text) {
#ifdef _WIN32
  return "\"" + Text + "\"";
#else
  std::string R = "'";
  for (char C : Text) R += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return R + "'";
#endif
}

bool DesktopOpen(const std::string& FileName) {
#if defined(_WIN32)
  std::string Cmd = "start \"\" " + Quoted(FileName);
#elif defined(__APPLE__)
  std::string Cmd = "open " + Quoted(FileName) + " >/dev/null 2>&1";
#else
  // In the background: the viewer must not hold up the run that asked for it. Without an
  // opener at all the answer is no, so that the user is told rather than left waiting.
  std::string Cmd = "command -v xdg-open >/dev/null 2>&1 && { xdg-open " + Quoted(FileName) +
                    " >/dev/null 2>&1 & }";
#endif
  return std::system(Cmd.c_str()) == 0;
}

TShellOpener& Opener() {
  static TShellOpener O = DesktopOpen;
  return O;
}

}  // namespace

bool ShellOpen(const std::string& FileName) {
  return Opener()(FileName);
}

TShellOpener SetShellOpener(TShellOpener NewOpener) {
  TShellOpener Previous = Opener();
  Opener() = NewOpener ? std::move(NewOpener) : TShellOpener(DesktopOpen);
  return Previous;
}

}  // namespace vkr
