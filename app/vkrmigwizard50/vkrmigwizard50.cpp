// The expert library's main unit: the shared objects that live as long as the library is
// loaded, and the entry point the IDE calls.

#include "expert/VKRMigWizard.h"
#include "target/VKRReplacer.h"

namespace {

// Built when the library is loaded (before the IDE can call the entry point) and freed when it
// is unloaded; the IDE releases the expert, which only refers to the replacers, before that.
vkr::TVKRReplacers Replacers;

}  // namespace

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(
    const std::shared_ptr<vkr::IUnknown>& Services, vkr::TWizardRegisterProc RegisterProc,
    vkr::TWizardTerminateProc* Terminate) {
  return vkr::InitWizard(Services, RegisterProc, Terminate, Replacers);
}
