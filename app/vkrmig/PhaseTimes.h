#pragma once
// Where a run's time goes, phase by phase, for benchmarks: wall time, the CPU time of the
// thread that runs the conversion, and the CPU time of the whole process (the second threads
// included). Printed to standard error by "convert --phase-times".

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace vkr::cli {

class TPhaseTimes {
 public:
  /// Starts timing with the phase First.
  explicit TPhaseTimes(std::string First);
  /// Ends the current phase and starts Next; the same name again changes nothing.
  void Mark(const std::string& Next);
  /// Ends the current phase and writes one line per phase, then the totals, to Out.
  void Print(std::ostream& Out);

 private:
  struct TClock {
    std::chrono::steady_clock::time_point Wall;
    double ThreadCpu = 0, User = 0, System = 0;  // seconds
  };
  struct TPhase {
    std::string Name;
    double Wall = 0, ThreadCpu = 0, User = 0, System = 0;
  };
  static TClock Now();
  void End();

  std::string FCurrent;
  TClock FStart, FFirst;
  std::vector<TPhase> FPhases;
};

}  // namespace vkr::cli
