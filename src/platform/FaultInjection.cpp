// Step markers of a run; see FaultInjection.h.

#include "platform/FaultInjection.h"

namespace vkr {

namespace {
// One run of the engine is single-threaded; the mark is per thread all the same, so that tests
// running runs side by side do not see each other's steps.
thread_local TFaultStep g_step = TFaultStep::None;
}  // namespace

TFaultStep CurrentFaultStep() {
  return g_step;
}

TFaultStepScope::TFaultStepScope(TFaultStep Step) : previous_(g_step) {
  g_step = Step;
}

TFaultStepScope::~TFaultStepScope() {
  g_step = previous_;
}

}  // namespace vkr
