#pragma once
#include <QDialog>

#include "expert/SaveWarn.h"
#include "ui/qt/FormBinder.h"

namespace vkr::qt {

/// The confirmation dialog: the question icon, the question, the note, "Don't ask me this
/// again", Yes and No; bound to a TSaveWarnForm.
class TSaveWarnDialog : public QDialog {
  Q_OBJECT
 public:
  /// Builds the widgets for Form; Form must outlive the dialog.
  explicit TSaveWarnDialog(TSaveWarnForm& Form, QWidget* Parent = nullptr);
  /// Copies the model's state into the widgets.
  void Refresh();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  TSaveWarnForm& form_;
  TFormBinder binder_;
  bool closing_ = false;
};

}  // namespace vkr::qt
