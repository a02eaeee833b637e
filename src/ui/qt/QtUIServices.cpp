/*
 * Presents the model's dialogs and questions with Qt widgets. ShowModal picks the view by the
 * form's dynamic type and runs it modally. MessageBox and MessageDlg translate Windows-style flag
 * words and the model's button sets into QMessageBox buttons and icons, then map the clicked
 * button back to the model's answer codes. The folder and file pickers first use a preset answer,
 * if one is set, and clear it on use, so tests never open the native dialogs. Every message and
 * picker opens over Owner, the active modal dialog if there is one.
 */
#include "ui/qt/QtUIServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "expert/SaveWarn.h"
#include "platform/Exception.h"
#include "platform/Forms.h"
#include "resources/RExpertRes.h"
#include "ui/qt/FormBinder.h"
#include "ui/qt/SaveWarnDialog.h"
#include "ui/qt/WizardDialog.h"

namespace vkr::qt {

int TQtUIServices::ShowModal(TForm& Form) {
  // A wizard form gets the wizard view and its own placement. Afterwards the dialog's final
  // position is written back to the form.
  if (auto* wizard = dynamic_cast<TWizardForm*>(&Form)) {
    TWizardDialog dialog(*wizard, parent_);
    dialog.PlaceOnScreen();
    const int result = dialog.exec();
    // The stored position is where the user left the dialog.
    Form.Left = dialog.x();
    Form.Top = dialog.y();
    // A result set by the model wins; exec's code counts only when the model left none.
    return Form.ModalResult != mrNone ? Form.ModalResult : result;
  }
  if (auto* warn = dynamic_cast<TSaveWarnForm*>(&Form)) {
    TSaveWarnDialog dialog(*warn, parent_);
    // A save-warning form gets the confirmation view, placed from the form's position settings.
    PlaceDialog(dialog, Form);
    const int result = dialog.exec();
    return Form.ModalResult != mrNone ? Form.ModalResult : result;
  }
  // Any other form type has no view and throws rather than showing nothing.
  throw Exception("There is no view for the dialog " + Form.ClassName() + ".");
}

namespace {

QMessageBox::Icon IconOf(int Flags) {
  // Only the icon bits count; an unknown icon value shows no icon.
  switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsOf(int Flags) {
  if ((Flags & MB_TYPEMASK) == MB_OKCANCEL) return QMessageBox::Ok | QMessageBox::Cancel;
  if ((Flags & MB_TYPEMASK) == MB_YESNO) return QMessageBox::Yes | QMessageBox::No;
  // Any other button type falls back to a single OK button.
  return QMessageBox::Ok;
}

int AnswerOf(int Button, int Flags) {
  switch (Button) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    default:
      // OK, or any unlisted result, answers IDOK, or IDNO on a Yes/No box, so closing a Yes/No
      // question counts as No.
      return (Flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
  }
}

}  // namespace

QWidget* TQtUIServices::Owner() const {
  // A message of a dialog (the wizard checking a page) opens over that dialog, not the host.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return parent_;
}

int TQtUIServices::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
  QMessageBox box(IconOf(Flags), ToQ(Caption), ToQ(Text), ButtonsOf(Flags), Owner());
  box.setObjectName("MessageBox");
  return AnswerOf(box.exec(), Flags);
}

int TQtUIServices::MessageBoxExtra(const std::string& Text, const std::string& Caption, int Flags,
                                   const std::string& Extra) {
  QMessageBox box(IconOf(Flags), ToQ(Caption), ToQ(Text), ButtonsOf(Flags), Owner());
  box.setObjectName("MessageBox");
  QPushButton* extra = box.addButton(ToQ(Extra), QMessageBox::ActionRole);
  extra->setObjectName("btExtra");
  // Enter still answers OK; the extra button is the one more way, not the expected one.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok))
    box.setDefaultButton(static_cast<QPushButton*>(ok));
  const int button = box.exec();
  // exec does not name the custom button, so the clicked button itself identifies the extra
  // answer.
  return box.clickedButton() == extra ? IDEXTRA : AnswerOf(button, Flags);
}

int TQtUIServices::MessageDlg(const std::string& Text, TMsgDlgType DlgType, int Buttons) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  const char* caption = "";
  switch (DlgType) {
    case TMsgDlgType::mtWarning:
      icon = QMessageBox::Warning;
      caption = res::SMsgDlgWarning;
      break;
    case TMsgDlgType::mtError:
      icon = QMessageBox::Critical;
      caption = res::SMsgDlgError;
      break;
    case TMsgDlgType::mtInformation:
      icon = QMessageBox::Information;
      caption = res::SMsgDlgInformation;
      break;
    case TMsgDlgType::mtConfirmation:
      icon = QMessageBox::Question;
      caption = res::SMsgDlgConfirm;
      break;
    case TMsgDlgType::mtCustom:
      break;
  }
  QMessageBox::StandardButtons buttons;
  if (Buttons & mbYes) buttons |= QMessageBox::Yes;
  if (Buttons & mbNo) buttons |= QMessageBox::No;
  if (Buttons & mbOK) buttons |= QMessageBox::Ok;
  if (Buttons & mbCancel) buttons |= QMessageBox::Cancel;
  // An empty button set would leave no way to answer, so it becomes OK alone.
  if (!buttons) buttons = QMessageBox::Ok;
  QMessageBox box(icon, ToQ(caption), ToQ(Text), buttons, Owner());
  box.setObjectName("MessageDlg");
  switch (box.exec()) {
    case QMessageBox::Yes:
      return mrYes;
    case QMessageBox::No:
      return mrNo;
    case QMessageBox::Ok:
      return mrOk;
    default:
      // Cancel and a box closed any other way both answer mrCancel.
      return mrCancel;
  }
}

bool TQtUIServices::SelectDirectory(const std::string& Caption, const std::string& Root,
                                    std::string& Directory) {
  std::optional<std::string> answer;
  // A preset answer is used once and then cleared. A preset nullopt behaves like a cancelled
  // picker.
  if (hasNextDirectory_) {
    hasNextDirectory_ = false;
    answer = std::move(nextDirectory_);
  } else {
    const QString folder = QFileDialog::getExistingDirectory(Owner(), ToQ(Caption), ToQ(Root));
    // An empty result means the user cancelled. A chosen folder is returned with the platform's
    // separators.
    if (!folder.isEmpty()) answer = FromQ(QDir::toNativeSeparators(folder));
  }
  // On cancel Directory is left unchanged.
  if (!answer) return false;
  Directory = *answer;
  return true;
}

QString QtFilter(const std::string& Filter) {
  const QStringList parts = ToQ(Filter).split('|');
  QStringList filters;
  // Takes the parts in description/pattern pairs; a trailing unpaired part is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // Qt reads the patterns from the parentheses of the description.
    filters << (parts[i].contains("(" + patterns + ")") ? parts[i]
                                                        : parts[i] + " (" + patterns + ")");
  }
  return filters.join(";;");
}

bool TQtUIServices::ExecuteOpenDialog(TOpenDialog& Dialog) {
  std::optional<std::string> answer;
  if (hasNextFile_) {
    hasNextFile_ = false;
    answer = std::move(nextFile_);
  } else {
    QFileDialog dialog(Owner(), ToQ(Dialog.Title), ToQ(Dialog.InitialDir), QtFilter(Dialog.Filter));
    dialog.setObjectName("OpenDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // FileMustExist limits the choice to existing files; otherwise any name may be typed.
    dialog.setFileMode(Dialog.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(Dialog.EnableSizing);
    if (!Dialog.FileName.empty()) dialog.selectFile(ToQ(Dialog.FileName));
    // Only the first selected file is taken, converted to native separators.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      answer = FromQ(QDir::toNativeSeparators(dialog.selectedFiles().first()));
  }
  if (!answer) return false;
  Dialog.FileName = *answer;
  return true;
}

void TQtUIServices::HandleException(const std::exception& E) {
  // Shows only the exception's message, under the error caption, with a single OK.
  QMessageBox box(QMessageBox::Critical, ToQ(res::SMsgDlgError), ToQ(E.what()), QMessageBox::Ok,
                  Owner());
  box.setObjectName("ExceptionBox");
  box.exec();
}

}  // namespace vkr::qt
