#pragma once
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/UIServices.h"

namespace vkr::qt {

/// The UI services of the desktop: the Qt views of the system's dialogs, QMessageBox and the
/// platform's file and folder dialogs. GUI tests can set the next picker answers, since the
/// platform's own dialogs cannot be driven headless.
class TQtUIServices : public TUIServices {
 public:
  /// Dialogs open over Parent (the host's main window; nullptr for none).
  explicit TQtUIServices(QWidget* Parent = nullptr) : parent_(Parent) {}

  int ShowModal(TForm& Form) override;
  int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
  int MessageBoxExtra(const std::string& Text, const std::string& Caption, int Flags,
                      const std::string& Extra) override;
  int MessageDlg(const std::string& Text, TMsgDlgType DlgType, int Buttons) override;
  bool SelectDirectory(const std::string& Caption, const std::string& Root,
                       std::string& Directory) override;
  bool ExecuteOpenDialog(TOpenDialog& Dialog) override;
  void HandleException(const std::exception& E) override;

  /// The next folder browser answers Folder (nullopt: cancelled) without opening.
  void SetNextDirectory(std::optional<std::string> Folder) {
    nextDirectory_ = std::move(Folder);
    hasNextDirectory_ = true;
  }
  /// The next open-file dialog answers FileName (nullopt: cancelled) without opening.
  void SetNextOpenFile(std::optional<std::string> FileName) {
    nextFile_ = std::move(FileName);
    hasNextFile_ = true;
  }

 private:
  // The window a message opens over: the modal dialog open now, or Parent.
  QWidget* Owner() const;
  QPointer<QWidget> parent_;
  std::optional<std::string> nextDirectory_, nextFile_;
  bool hasNextDirectory_ = false, hasNextFile_ = false;
};

/// The toolkit's filter "Text|*.a|All|*.*" in Qt's form "Text (*.a);;All (*.*)".
QString QtFilter(const std::string& Filter);

}  // namespace vkr::qt
