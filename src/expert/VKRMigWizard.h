#pragma once
// The body of the expert library's entry point: connect to the IDE, create the migration
// expert with both Velkora conversions, and register it.

#include <memory>

#include "host/ExpertEntry.h"

namespace vkr {

class TVKRReplacers;

/// The steps of INITWIZARD0001 over the library's shared Replacers: keeps BorlandIDEServices
/// when already set, takes over the host application's dialogs and settings store, adds
/// "&Migration Wizard" to the Velkora menu and registers the expert. An exception is shown
/// through the host and stops the steps; the result is true all the same. Terminate is left
/// untouched.
bool InitWizard(const std::shared_ptr<IUnknown>& Services, TWizardRegisterProc RegisterProc,
                TWizardTerminateProc* Terminate, TVKRReplacers& Replacers);

/// TApplication.HandleException: shows E through the UI services, or on the error stream
/// when there are none; never raises.
void HandleException(const std::exception& E) noexcept;

}  // namespace vkr
