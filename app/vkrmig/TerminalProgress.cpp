/*
 * Draws a single progress line on standard error while the converter works, and forwards phase
 * names to TPhaseTimes when one is attached. Every redraw starts with a carriage return and an
 * erase-line escape, so the line is overwritten in place. FDrawn records whether StopWait has a
 * line to clear.
 */
#include "TerminalProgress.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define VKR_ISATTY _isatty
#define VKR_FILENO _fileno
#else
#include <unistd.h>
#define VKR_ISATTY isatty
#define VKR_FILENO fileno
#endif

#include "util/FileUtils.h"

namespace vkr::cli {

bool TerminalProgress::StderrIsTerminal() {
  return VKR_ISATTY(VKR_FILENO(stderr)) != 0;
}

void TerminalProgress::StartWait() {
  if (!FEnabled) return;
  std::cerr << "Converting..." << std::flush;
  FDrawn = true;
}

void TerminalProgress::StopWait() {
  // The finishing mark is set even when drawing is off, so phase timing still works when output is
  // not a terminal.
  if (FTimes) FTimes->Mark("finishing");
  if (!FEnabled || !FDrawn) return;
  // Clear the line so the summary starts on a clean one.
  std::cerr << "\r\033[K" << std::flush;
  FDrawn = false;
}

void TerminalProgress::BeginPhase(const std::string& Name, std::size_t Total) {
  if (FTimes) FTimes->Mark(Name);
  FPhase = Name;
  Progress(0, Total, {});
}

void TerminalProgress::Progress(std::size_t Done, std::size_t Total, const std::string& Current) {
  if (!FEnabled) return;
  constexpr std::size_t Width = 30;
  // The bar is 30 characters wide. With 5 of 12 done, 150/12 gives 12 hashes. A Total of 0 shows a
  // full bar and avoids a division by zero.
  std::size_t Filled = Total ? Done * Width / Total : Width;
  std::string Name = ExtractFileName(Current);
  // Longer names keep their last 37 characters after "...", which makes exactly 40.
  if (Name.size() > 40) Name = "..." + Name.substr(Name.size() - 37);
  std::cerr << "\r\033[K" << FPhase << (FPhase.empty() ? "[" : " [") << std::string(Filled, '#')
            << std::string(Width - Filled, '.') << "] " << Done << "/" << Total
            << (Name.empty() ? "" : " ") << Name << std::flush;
  FDrawn = true;
}

}  // namespace vkr::cli
