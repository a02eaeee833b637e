/*
 * Does the expert library's start-up work and reports its errors. InitWizard connects to the host,
 * builds the replace expert with the BDE replacer, adds the IBX replacer and hands the expert to
 * the IDE's register procedure. Any exception stops those steps and goes to HandleException.
 * HandleException prefers the host's UI services and falls back to the error stream.
 */
#include "expert/VKRMigWizard.h"

#include <cstdio>

#include "expert/ReplaceExpert.h"
#include "host/ProductMenu.h"
#include "platform/Exception.h"
#include "platform/UIServices.h"
#include "resources/RExpertRes.h"
#include "target/VKRReplacer.h"
#include "target/VKRWizard.h"

namespace vkr {

void HandleException(const std::exception& E) noexcept {
  try {
    if (HasUIServices()) {
      UIServices().HandleException(E);
      return;
    }
  } catch (...) {
    // The display itself failed; the error stream below still tells the user.
  }
  // Reached when no UI services are set, or when showing the error through them raised.
  std::fprintf(stderr, "%s\n", E.what());
}

bool InitWizard(const std::shared_ptr<IUnknown>& Services, TWizardRegisterProc RegisterProc,
                TWizardTerminateProc* Terminate, TVKRReplacers& Replacers) {
  (void)Terminate;
  try {
    // A services object that is already set wins, and Services only fills an empty slot.
    if (!BorlandIDEServices) BorlandIDEServices = Services;
    ConnectHostApplication(BorlandIDEServices);
    TKSMenu& SubMenu = Menu().GetSubMenu();
    auto Expert = std::make_shared<TCompReplaceExpert>(
        &CreateVKRWizardForm, Replacers.BDEReplacer(), SubMenu, res::SProductName);
    Expert->AddReplacer(Replacers.IBXReplacer());
    // Checked only after the expert and its menu item exist; the exception then reaches
    // HandleException like any other.
    if (!RegisterProc) throw Exception("The IDE passed no procedure to register the expert.");
    RegisterProc(std::shared_ptr<IOTAWizard>(Expert));
  } catch (const std::exception& E) {
    HandleException(E);
  } catch (...) {
    HandleException(Exception("Unknown error in the migration expert."));
  }
  return true;
}

}  // namespace vkr
