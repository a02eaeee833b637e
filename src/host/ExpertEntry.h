#pragma once
// The contract between the IDE and an expert library: the exported entry point the IDE looks
// up after loading the library, and the procedures it passes in.

#include <memory>

#include "host/ToolsAPI.h"

namespace vkr {

/// The IDE's procedure that takes a wizard and registers it; true when registered.
using TWizardRegisterProc = bool (*)(const std::shared_ptr<IOTAWizard>& Wizard);
/// A procedure the library may leave for the IDE to call at shutdown.
using TWizardTerminateProc = void (*)();
/// The entry point: Services is the IDE's services object; the result reports success.
using TInitWizardProc = bool (*)(const std::shared_ptr<IUnknown>& Services,
                                 TWizardRegisterProc RegisterProc, TWizardTerminateProc* Terminate);

/// The name under which an expert library exports its entry point (C linkage).
inline constexpr const char* WizardEntryPointName = "INITWIZARD0001";

}  // namespace vkr
