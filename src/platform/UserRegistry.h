#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/RegIniFile.h"

namespace vkr {

/// The per-user registry key that holds the settings of the system.
inline constexpr const char* QuarnelRegistryKey = "Software\\Quarnel";

/// Opens a per-user key (such as "Software\Quarnel") for reading and writing.
using TUserRegistryOpener = std::function<std::unique_ptr<TRegIniFile>(const std::string& Key)>;

/// Opens the per-user key Key through the installed opener. Without one, every key is an
/// in-memory store that lives as long as the process (nothing reaches the disk).
std::unique_ptr<TRegIniFile> OpenUserRegistry(const std::string& Key);
/// Installs Opener (an empty function restores the in-memory default); returns the previous.
TUserRegistryOpener SetUserRegistryOpener(TUserRegistryOpener Opener);

/// A TRegIniFile that reads and writes a store owned elsewhere (a test's TMemIniFile, the
/// process-wide default store).
class TRegIniFileRef : public TRegIniFile {
 public:
  /// Forwards every call to Store, which must outlive this object.
  explicit TRegIniFileRef(TRegIniFile& Store) : store_(Store) {}
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override {
    return store_.ReadString(Section, Ident, Default);
  }
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override {
    store_.WriteString(Section, Ident, Value);
  }
  bool ValueExists(const std::string& Section, const std::string& Ident) override {
    return store_.ValueExists(Section, Ident);
  }

 private:
  TRegIniFile& store_;
};

/// Routes OpenUserRegistry to one store for a scope (tests), then restores the previous opener.
class TUserRegistryScope {
 public:
  /// Every key opened in the scope reads and writes Store.
  explicit TUserRegistryScope(TRegIniFile& Store);
  ~TUserRegistryScope();
  TUserRegistryScope(const TUserRegistryScope&) = delete;
  TUserRegistryScope& operator=(const TUserRegistryScope&) = delete;

 private:
  TUserRegistryOpener previous_;
};

}  // namespace vkr
