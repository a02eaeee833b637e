#pragma once
// The Windows console for a command-line program: UTF-8 both ways.

#ifdef _WIN32

#include <string>
#include <vector>

namespace vkr {

/// Sets the console's output code page to UTF-8 and lets it interpret the escape sequences of
/// the progress line; puts the code page back when destroyed.
class TWinConsole {
 public:
  TWinConsole();
  ~TWinConsole();
  TWinConsole(const TWinConsole&) = delete;
  TWinConsole& operator=(const TWinConsole&) = delete;
  /// True when standard error is a console that takes the escape sequences.
  bool Escapes() const { return FEscapes; }

 private:
  unsigned FOldOutputCP;
  bool FEscapes = false;
};

/// The program's arguments as UTF-8, read from the UTF-16 command line (GetCommandLineW), so
/// that paths outside the ANSI code page arrive whole.
std::vector<std::string> CommandLineArgs();

}  // namespace vkr

#endif  // _WIN32
