#pragma once
// The settings store on Windows: the registry of the current user.

#ifdef _WIN32

#include <memory>
#include <string>

#include "platform/RegIniFile.h"

namespace vkr {

/// A TRegIniFile over HKEY_CURRENT_USER\<Key>: a section is a subkey, an ident a value of type
/// REG_SZ (integers and Booleans as their text, as the base class writes them). Called
/// directly rather than through QSettings, since section names such as "BDE/IBX Migration
/// Wizard" hold "/", which QSettings takes as a separator. Names and values are UTF-8.
class TWinRegIniFile : public TRegIniFile {
 public:
  /// Opens (on first write: creates) HKEY_CURRENT_USER\Key, such as "Software\Quarnel".
  explicit TWinRegIniFile(std::string Key) : FKey(std::move(Key)) {}
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  /// Writes the value; a key that cannot be written is left as it was (settings are a
  /// convenience, and a locked-down registry must not stop a run).
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;

 private:
  std::string SubKey(const std::string& Section) const;
  std::string FKey;
};

/// Opens HKEY_CURRENT_USER\Key as a TRegIniFile (a TUserRegistryOpener for Windows hosts).
std::unique_ptr<TRegIniFile> OpenWinUserRegistry(const std::string& Key);

}  // namespace vkr

#endif  // _WIN32
