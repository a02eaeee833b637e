#pragma once
#include <cstddef>
#include <string>

namespace vkr {

/// What a long run shows while it works: a wait cursor, a progress line on a terminal.
/// StartWait and StopWait nest; progress reports come between them.
class TBusyIndicator {
 public:
  virtual ~TBusyIndicator() = default;
  /// The run begins; show that the system is busy.
  virtual void StartWait() = 0;
  /// The run has ended, in success or in error; take the busy display down.
  virtual void StopWait() = 0;
  /// A phase of the run begins (its name, as shown to the user) with Total files to go through;
  /// the progress reports that follow count within it.
  virtual void BeginPhase(const std::string& Name, std::size_t Total) { (void)Name, (void)Total; }
  /// Done of Total files of the phase are through; Current is the file being worked on now.
  virtual void Progress(std::size_t Done, std::size_t Total, const std::string& Current) {
    (void)Done, (void)Total, (void)Current;
  }
  /// Whether the user asked to stop the run (a Cancel button); asked between files.
  virtual bool CancelRequested() { return false; }
  /// Whether the run can still be stopped: false once it begins to change the user's files.
  virtual void AllowCancel(bool Allowed) { (void)Allowed; }
};

/// The indicator in use; nullptr (the default) shows nothing.
TBusyIndicator* BusyIndicator();
/// Installs Indicator (not owned; nullptr removes it) and returns the previous one.
TBusyIndicator* SetBusyIndicator(TBusyIndicator* Indicator);

/// Shows the installed indicator as busy (nests).
void StartWait();
/// Ends one StartWait.
void StopWait();
/// Tells the installed indicator that a phase of Total files begins.
void BeginProgressPhase(const std::string& Name, std::size_t Total);
/// Reports progress to the installed indicator.
void ReportProgress(std::size_t Done, std::size_t Total, const std::string& Current);
/// Whether the user asked the installed indicator to stop the run.
bool CancelRequested();
/// Tells the installed indicator whether the run can still be stopped.
void AllowCancel(bool Allowed);

/// Installs an indicator for a scope and puts the previous one back at its end.
class TBusyIndicatorScope {
 public:
  /// Installs Indicator until the end of the scope.
  explicit TBusyIndicatorScope(TBusyIndicator* Indicator)
      : FPrevious(SetBusyIndicator(Indicator)) {}
  ~TBusyIndicatorScope() { SetBusyIndicator(FPrevious); }
  TBusyIndicatorScope(const TBusyIndicatorScope&) = delete;
  TBusyIndicatorScope& operator=(const TBusyIndicatorScope&) = delete;

 private:
  TBusyIndicator* FPrevious;
};

}  // namespace vkr
