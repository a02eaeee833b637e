#pragma once
#include <cstddef>
#include <string>

#include "PhaseTimes.h"
#include "platform/BusyIndicator.h"

namespace vkr::cli {

/// The busy indicator of the command line: a progress bar with file counts on standard
/// error, redrawn in place; shows nothing unless enabled (standard error a terminal).
class TerminalProgress : public TBusyIndicator {
 public:
  /// Enabled: draw the bar; otherwise every call does nothing but mark Times's phases (when
  /// given).
  explicit TerminalProgress(bool Enabled, TPhaseTimes* Times = nullptr)
      : FEnabled(Enabled), FTimes(Times) {}
  /// True when standard error is a terminal.
  static bool StderrIsTerminal();
  void StartWait() override;
  void StopWait() override;
  void BeginPhase(const std::string& Name, std::size_t Total) override;
  void Progress(std::size_t Done, std::size_t Total, const std::string& Current) override;

 private:
  bool FEnabled;
  TPhaseTimes* FTimes;  // not owned
  std::string FPhase;
  bool FDrawn = false;
};

}  // namespace vkr::cli
