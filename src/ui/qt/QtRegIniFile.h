#pragma once
#include <QSettings>
#include <QString>
#include <memory>
#include <string>

#include "platform/RegIniFile.h"

namespace vkr::qt {

/// The per-user settings store of the desktop over QSettings. On Windows it is the registry
/// key under HKEY_CURRENT_USER (such as "Software\Quarnel"); elsewhere an INI file in the user's
/// configuration folder, written with the section names exactly as the system names them
/// ("[BDE/IBX Migration Wizard]") and the values as text.
class TQtRegIniFile : public TRegIniFile {
 public:
  /// Opens the per-user key Key ("Software\Quarnel").
  explicit TQtRegIniFile(const std::string& Key);
  /// Opens the INI file FileName (tests, portable installs).
  static std::unique_ptr<TQtRegIniFile> OpenFile(const QString& FileName);

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;

  /// The file or registry path behind the store.
  QString Location() const { return settings_->fileName(); }
  /// Writes pending changes to the file or registry.
  void Flush() { settings_->sync(); }

 private:
  explicit TQtRegIniFile(std::unique_ptr<QSettings> Settings) : settings_(std::move(Settings)) {}
  std::unique_ptr<QSettings> settings_;
};

/// The INI file that holds the per-user key Key outside Windows.
QString UserIniFileName(const std::string& Key);
/// Makes OpenUserRegistry open TQtRegIniFile stores (the desktop's settings).
void InstallQtUserRegistry();

}  // namespace vkr::qt
