#pragma once
#include <QDialog>

#include "ui/qt/FormBinder.h"
#include "wizard/Wizard.h"

namespace vkr::qt {

/// The wizard dialog: the side picture, the seven pages without tabs and the buttons, bound
/// to a TWizardForm (or its Velkora variant, whose third mode button it shows too).
class TWizardDialog : public QDialog {
  Q_OBJECT
 public:
  /// Builds the widgets for Form; Form must outlive the dialog.
  explicit TWizardDialog(TWizardForm& Form, QWidget* Parent = nullptr);
  /// Copies the model's state into the widgets (after the program changed the model).
  void Refresh();
  /// Places the dialog at the model's stored position, or centred on the screen.
  void PlaceOnScreen();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void AfterEvent();
  TWizardForm& form_;
  TFormBinder binder_;
  bool closing_ = false;
};

/// Places Dialog at the model's position when it was stored and lies on a screen; otherwise
/// centres it on the screen (the dialogs are designed to appear centred).
void PlaceDialog(QDialog& Dialog, const TForm& Form);

}  // namespace vkr::qt
