/*
 * Sets the Windows console to UTF-8 output and escape sequences on standard error, and restores
 * the previous output code page afterwards. Also reads the program's arguments from the wide
 * command line.
 */
#ifdef _WIN32

#include "platform/WinConsole.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which CommandLineToArgvW needs first.
#include <shellapi.h>

#include "platform/WinFileSystem.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace vkr {

TWinConsole::TWinConsole() : FOldOutputCP(GetConsoleOutputCP()) {
  SetConsoleOutputCP(CP_UTF8);
  HANDLE Err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD Mode = 0;
  // FEscapes stays false when standard error is redirected, because GetConsoleMode fails on a
  // handle that is not a console.
  if (Err != INVALID_HANDLE_VALUE && GetConsoleMode(Err, &Mode))
    FEscapes = SetConsoleMode(Err, Mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

TWinConsole::~TWinConsole() {
  if (FOldOutputCP != 0) SetConsoleOutputCP(FOldOutputCP);
}

std::vector<std::string> CommandLineArgs() {
  std::vector<std::string> Args;
  int N = 0;
  wchar_t** W = CommandLineToArgvW(GetCommandLineW(), &N);
  if (!W) return Args;
  for (int I = 0; I < N; ++I) Args.push_back(WideToUtf8(W[I]));
  // CommandLineToArgvW allocates the array with LocalAlloc; it is freed only after every argument
  // has been converted.
  LocalFree(W);
  return Args;
}

}  // namespace vkr

#endif  // _WIN32
