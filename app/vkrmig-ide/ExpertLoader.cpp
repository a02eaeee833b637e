/*
 * Loads one expert shared library with dlopen, finds its wizard entry point by name, and calls it
 * with the host's services and a register procedure. The register procedure appends each non-null
 * wizard to a process-wide list. Unload empties that list, clears the given menu and closes the
 * library, in that order. Load refuses a second library while a handle is held. FindExpertLibrary
 * picks the path to load.
 */
#include "ExpertLoader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "host/ProductMenu.h"
#include "platform/FileSystem.h"

namespace vkr::ide {

namespace {

// The IDE's list of registered wizards; the register procedure is a plain function.
std::vector<std::shared_ptr<IOTAWizard>>& Registered() {
  // This is a function-local static built on first use: there is one list for the process, and
  // Wizards returns this same list for every loader.
  static std::vector<std::shared_ptr<IOTAWizard>> Wizards;
  return Wizards;
}

// The entry point gets this procedure; a null wizard is refused with false and not stored.
bool RegisterWizard(const std::shared_ptr<IOTAWizard>& Wizard) {
  if (!Wizard) return false;
  Registered().push_back(Wizard);
  return true;
}

}  // namespace

TExpertLoader::~TExpertLoader() {
  Unload(nullptr);
}

bool TExpertLoader::Load(const std::string& FileName, const std::shared_ptr<IUnknown>& Services,
                         std::string& Error) {
  if (FHandle) {
    Error = "An expert library is loaded already.";
    return false;
  }
  // RTLD_NOW resolves every symbol at open, so a library with an unresolved symbol fails here
  // rather than at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
  FHandle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* Why = dlerror();
    Error = "Cannot load the expert library " + FileName + ": " + (Why ? Why : "unknown error");
    return false;
  }
  auto Init = reinterpret_cast<TInitWizardProc>(dlsym(FHandle, WizardEntryPointName));
  if (!Init) {
    Error = FileName + " is not an expert library: it exports no " + WizardEntryPointName + ".";
    // The handle is closed and reset so that Loaded stays false and a later Load can try again.
    dlclose(FHandle);
    FHandle = nullptr;
    return false;
  }
  TWizardTerminateProc Terminate = nullptr;
  Init(Services, &RegisterWizard, &Terminate);
  return true;
}

void TExpertLoader::Unload(TKSMenu* Menu) {
  if (!FHandle) return;
  // Wizards and menu items are released before dlclose, because their code lives in the library.
  Registered().clear();
  if (Menu) Menu->Clear();
  dlclose(FHandle);
  FHandle = nullptr;
}

const std::vector<std::shared_ptr<IOTAWizard>>& TExpertLoader::Wizards() const {
  return Registered();
}

std::string FindExpertLibrary(const std::string& Explicit, const std::string& ProgramDir) {
  if (!Explicit.empty()) return Explicit;
  // A set but empty variable counts as unset.
  if (const char* Env = std::getenv("VKRMIG_EXPERT_LIBRARY"); Env && *Env) return Env;
  namespace fs = std::filesystem;
  const char* Name = "libvkrmigwizard50.so";
  // Example: for ProgramDir /opt/v/bin the order is /opt/v/bin/libvkrmigwizard50.so, then
  // /opt/v/bin/../vkrmigwizard50/libvkrmigwizard50.so, then
  // /opt/v/bin/../lib/libvkrmigwizard50.so; the first that exists wins.
  for (const fs::path& Candidate :
       {fs::path(ProgramDir) / Name, fs::path(ProgramDir) / ".." / "vkrmigwizard50" / Name,
        fs::path(ProgramDir) / ".." / "lib" / Name}) {
    std::string Real;
    if (FileSystem().Stat(Candidate.string()) == TFileKind::None) continue;
    // When ResolveLink returns false, the candidate path is used as written.
    return FileSystem().ResolveLink(Candidate.string(), Real) ? Real : Candidate.string();
  }
  return Name;  // left to the loader's search path
}

}  // namespace vkr::ide
