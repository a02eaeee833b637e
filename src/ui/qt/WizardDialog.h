#pragma once
#include <QDialog>

#include "ui/qt/FormBinder.h"
#include "wizard/Wizard.h"

class QBoxLayout;
class QStackedWidget;
class QVBoxLayout;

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
  // The page of Sheet in the page stack, with its layout.
  QVBoxLayout* Page(TTabSheet& sheet);
  // A widget for Control at the end of Layout.
  QWidget* Add(QBoxLayout* layout, TControl& control);
  // A column inside Layout, indented under the check box above it.
  QVBoxLayout* Indented(QVBoxLayout* layout);
  // A line of a wide control and a button beside it.
  void Row(QVBoxLayout* layout, TControl& wide, TControl& button);
  void BuildModePages();
  void BuildFilePages();
  void BuildLastPages();
  void BuildButtons(QVBoxLayout* outer);
  void FitPages();

  TWizardForm& form_;
  TFormBinder binder_;
  QStackedWidget* stack_ = nullptr;
  bool closing_ = false;
  const TTabSheet* shownPage_ = nullptr;
};

/// Places Dialog at the model's position when it was stored and lies on a screen; otherwise
/// centres it on the screen (the dialogs are designed to appear centred).
void PlaceDialog(QDialog& Dialog, const TForm& Form);

/// The result of a dialog of Form that Escape or (ByCloseBox) its close box dismissed: the
/// model handles the key or the box, and a result it leaves open is Cancel.
int DismissedResult(TForm& Form, bool ByCloseBox);

}  // namespace vkr::qt
