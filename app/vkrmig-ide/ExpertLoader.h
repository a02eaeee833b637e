#pragma once
// Loads an expert library the way the IDE does: dlopen, the entry point by name, the register
// procedure; and unloads it again in the right order.

#include <memory>
#include <string>
#include <vector>

#include "host/ExpertEntry.h"

namespace vkr {
class TKSMenu;
}

namespace vkr::ide {

/// One loaded expert library with the wizards it registered.
class TExpertLoader {
 public:
  TExpertLoader() = default;
  /// Unloads the library (see Unload).
  ~TExpertLoader();
  TExpertLoader(const TExpertLoader&) = delete;
  TExpertLoader& operator=(const TExpertLoader&) = delete;

  /// Loads FileName and calls its entry point with Services. False with Error when the library
  /// or its entry point cannot be found; the entry point's own errors it shows itself.
  bool Load(const std::string& FileName, const std::shared_ptr<IUnknown>& Services,
            std::string& Error);
  /// Releases the wizards, takes the items the library made out of Menu (their handlers are
  /// code of the library) and unloads it.
  void Unload(TKSMenu* Menu);
  /// The wizards the library registered.
  const std::vector<std::shared_ptr<IOTAWizard>>& Wizards() const;
  /// True while a library is loaded.
  bool Loaded() const { return FHandle != nullptr; }

 private:
  void* FHandle = nullptr;
};

/// The expert library to load: Explicit when given, else $VKRMIG_EXPERT_LIBRARY, else the
/// library beside the program or where the build tree puts it.
std::string FindExpertLibrary(const std::string& Explicit, const std::string& ProgramDir);

}  // namespace vkr::ide
