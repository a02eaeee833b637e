/*
 * Forwards wait, progress and cancel calls to one process-wide indicator pointer, and does nothing
 * while none is installed. A depth counter pairs StartWait with StopWait so that only the
 * outermost pair reaches the indicator.
 */
#include "platform/BusyIndicator.h"

namespace vkr {

namespace {
TBusyIndicator* GIndicator = nullptr;
int GDepth = 0;
}  // namespace

TBusyIndicator* BusyIndicator() {
  return GIndicator;
}

TBusyIndicator* SetBusyIndicator(TBusyIndicator* Indicator) {
  TBusyIndicator* Previous = GIndicator;
  GIndicator = Indicator;
  // Installing any indicator, or none, restarts the nesting count, so waits begun before it do not
  // carry over.
  GDepth = 0;
  return Previous;
}

void StartWait() {
  // Only the outermost StartWait reaches the indicator, as a wait cursor is pushed once.
  if (GDepth++ == 0 && GIndicator) GIndicator->StartWait();
}

void StopWait() {
  if (GDepth == 0) return;
  if (--GDepth == 0 && GIndicator) GIndicator->StopWait();
}

void BeginProgressPhase(const std::string& Name, std::size_t Total) {
  if (GIndicator) GIndicator->BeginPhase(Name, Total);
}

void ReportProgress(std::size_t Done, std::size_t Total, const std::string& Current) {
  if (GIndicator) GIndicator->Progress(Done, Total, Current);
}

bool CancelRequested() {
  return GIndicator && GIndicator->CancelRequested();
}

void AllowCancel(bool Allowed) {
  if (GIndicator) GIndicator->AllowCancel(Allowed);
}

}  // namespace vkr
