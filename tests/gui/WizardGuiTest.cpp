// The real Qt wizard and confirmation, clicked through headless.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "GuiApp.h"
#include "expert/SaveWarn.h"
#include "host/HostIDE.h"
#include "platform/UserRegistry.h"
#include "replace/ReplaceOptions.h"
#include "target/VKRWizard.h"
#include "ui/qt/QtRegIniFile.h"
#include "ui/qt/QtUIServices.h"

namespace vkr::testing {
namespace {

namespace fs = std::filesystem;
// Section name under which options, history and the last undo path are stored, and the title the
// message box and the confirmation dialog are expected to carry.
const char* const kSection = "BDE/IBX Migration Wizard";

template <class W = QWidget>
W* Child(QWidget* dialog, const char* name) {
  W* w = dialog->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void Click(QWidget* dialog, const char* name) {
  // The lookup is done as QAbstractButton so one helper serves push buttons, check boxes and radio
  // buttons alike.
  auto* button = Child<QAbstractButton>(dialog, name);
  // The missing button has already been reported by Child, so the click is skipped rather than
  // crashing.
  if (!button) return;
  // Qt ignores a click on a disabled button without any error, so this check makes a step that did
  // not happen visible.
  EXPECT_TRUE(button->isEnabled()) << name;
  // Check boxes and radio buttons stretch across their page; the click goes to the box.
  const QPoint at =
      button->isCheckable() ? QPoint(6, button->height() / 2) : button->rect().center();
  // A real mouse press and release goes through Qt's event handling, so the wizard's own handlers
  // run as they would for a user.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

QString Page(QWidget* dialog) {
  // Returns the object name of the page the wizard shows now, or an empty string when the stack is
  // not found.
  auto* stack = Child<QStackedWidget>(dialog, "StepsPageControl");
  return stack ? stack->currentWidget()->objectName() : QString();
}

// Runs User on the next modal dialog once its event loop is running; User ends the dialog.
void OnNextModal(std::function<void(QDialog*)> User) {
  // A zero-length single shot fires only once an event loop runs. That loop is the dialog's modal
  // loop, so OnNextModal must be called before the call that shows the dialog.
  QTimer::singleShot(0, [User] {
    // The dialog that is modal at that moment is the one the callback receives.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // An ASSERT here only leaves this lambda. Nothing is open to clean up when no modal dialog was
    // found.
    ASSERT_NE(dialog, nullptr);
    // User must end the dialog, by a button, a key or close. The line below only ends it if the
    // test failed to.
    User(dialog);
    // A failed expectation must not leave the test waiting on an open dialog.
    if (dialog->isVisible() && QApplication::activeModalWidget() == dialog) dialog->done(mrCancel);
  });
}

// Each test gets its own folder under the temp directory, named after the test, holding a two-unit
// project. Every widget test runs the real dialog modally through RunWizard or ConfirmAction.
class WizardGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / "vkr-wizard-gui" / info->name();
    // Clears what an earlier run of the same test left behind. Without this, a stale ini file
    // would feed old history into the wizard and break the check that Escape writes no file.
    fs::remove_all(root);
    fs::create_directories(root / "App" / "Sub");
    // The uses clause spells the second unit 'SUB\data.pas' while the disk holds Sub/Data.pas. The
    // wizard is expected to list it by its on-disk name, Data.pas.
    std::ofstream(root / "App" / "App.dpr")
        << "program App;\r\n\r\nuses\r\n  Forms,\r\n  Main in 'Main.pas' {MainForm},\r\n"
           "  Data in 'SUB\\data.pas' {DataModule1: TDataModule};\r\n\r\n{$R *.res}\r\n\r\n"
           "begin\r\nend.\r\n";
    std::ofstream(root / "App" / "Main.pas")
        << "unit Main;\r\ninterface\r\nimplementation\r\nend.\r\n";
    std::ofstream(root / "App" / "Sub" / "Data.pas")
        << "unit Data;\r\ninterface\r\nimplementation\r\nend.\r\n";
    // Only the path is set here. The file comes into being only when something writes to it.
    iniFile = QString::fromStdString((root / "Quarnel.ini").string());
  }
  void TearDown() override {
    // Puts back the global services captured when the fixture was built, because OpenProject
    // replaces them.
    BorlandIDEServices = previousServices;
    fs::remove_all(root);
  }
  void OpenProject() {
    // A fresh host per test keeps projects from leaking between tests.
    host = THostIDE::Create();
    ASSERT_TRUE(host->OpenProject((root / "App" / "App.dpr").string(), true));
    // With the host installed the wizard sees an open project. Tests that skip this see none, and
    // the project destination is disabled.
    BorlandIDEServices = host->AsServices();
  }
  // What the expert does around the dialog: options and history in, show, history out.
  int RunWizard(TWizardForm& form) {
    // Options and history are read from the same ini file the test later inspects.
    auto store = qt::TQtRegIniFile::OpenFile(iniFile);
    options.Load(*store, kSection);
    form.FProductName = "Velkora";
    form.FOptions = &options;
    form.SetNames(options.Name, "Velkora");
    // The summary on the last page quotes this caption.
    form.rbModeReplace.Caption = "&Replace BDE/IBX components";
    form.LoadHistory(*store, kSection);
    // Blocks in the dialog's modal loop until the callback queued by OnNextModal ends it.
    const int result = form.ShowModal();
    // Only an accepted wizard writes back, so Escape or the close box leaves the ini file
    // untouched.
    if (result == mrOk) {
      options.Save(*store, kSection);
      form.SaveHistory(*store, kSection);
    }
    return result;
  }
  std::string IniText() {
    // Reads the raw file so tests can check its on-disk form, not only what the store reads back.
    QFile file(iniFile);
    // A file that does not exist reads as empty text.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  fs::path root;
  QString iniFile;
  std::shared_ptr<THostIDE> host;
  // Captured at construction, before SetUp runs, so TearDown can restore whatever was installed
  // before the test.
  std::shared_ptr<IUnknown> previousServices = BorlandIDEServices;
  TReplaceOptions options{"BDE/IBX"};
  qt::TQtUIServices ui;
  // Members are destroyed in reverse order, so this scope ends before ui does.
  TUIServicesScope scope{ui};
};

TEST_F(WizardGuiTest, ReplaceInTheOpenProject) {
  OpenProject();
  TVKRWizardForm form;
  OnNextModal([&](QDialog* d) {
    // Replace mode counts five steps. Restore mode counts three, as a later test shows.
    EXPECT_EQ(d->windowTitle(), "Velkora Migration Wizard - Step 1 of 5");
    auto* picture = Child<QLabel>(d, "Image1");
    EXPECT_EQ(picture->pixmap().size(), QSize(120, 260));
    EXPECT_EQ(Child<QRadioButton>(d, "rbModeReplace")->text(), "&Replace BDE components");
    EXPECT_TRUE(Child<QRadioButton>(d, "rbModeReplace")->isChecked());
    EXPECT_FALSE(Child<QPushButton>(d, "btPrev")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(d, "btFinish")->isEnabled());
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "Step2ReplaceSheet");
    EXPECT_EQ(d->windowTitle(), "Velkora Migration Wizard - Step 2 of 5");
    EXPECT_TRUE(Child<QRadioButton>(d, "rbDestProject")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(d, "rbDestProject")->isChecked());
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "Step3ProjSheet");
    auto* units = Child<QListWidget>(d, "lbModules");
    // Forms has no 'in' path, so only the two units with file paths are listed, in the order of
    // the uses clause.
    ASSERT_EQ(units->count(), 2);
    EXPECT_EQ(units->item(0)->text(), "Main.pas");
    EXPECT_EQ(units->item(1)->text(), "Data.pas");
    // The tick is cleared on the view directly. The summary and options.Units then show only
    // Main.pas, proving the change reached the form.
    units->item(1)->setCheckState(Qt::Unchecked);  // the user clears Data.pas
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "Step4Sheet");
    // The default backup folder is RBackup inside the project's folder.
    EXPECT_EQ(Child<QComboBox>(d, "cbBackupDir")->currentText().toStdString(),
              (root / "App" / "RBackup").string());
    Click(d, "chViewLog");
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "FinalStepSheet");
    EXPECT_EQ(d->windowTitle(), "Velkora Migration Wizard - Step 5 of 5");
    // The summary follows the order mode, destination, backup folder, log flags, then the ticked
    // units, with blank lines between sections.
    EXPECT_EQ(Child<QLabel>(d, "lSummary")->text().toStdString(),
              "Mode: Replace BDE/IBX components\n\nScan destination: Current open project\n\n"
              "Backup dir: \"" +
                  (root / "App" / "RBackup").string() +
                  "\"\n\nWrite log file\n\nView log afer replace\n\nUnits list:\nMain.pas\n");
    EXPECT_FALSE(Child<QPushButton>(d, "btNext")->isEnabled());
    Click(d, "btFinish");
  });
  EXPECT_EQ(RunWizard(form), mrOk);
  EXPECT_EQ(form.GetMode(), 0);
  EXPECT_EQ(options.Dest, 0);
  // Each unit is followed by CRLF, including the last one.
  EXPECT_EQ(options.Units, "Main.pas\r\n");
  EXPECT_EQ(options.BackupDir, (root / "App" / "RBackup").string());
  EXPECT_TRUE(options.ViewLog);

  auto store = qt::TQtRegIniFile::OpenFile(iniFile);
  // The history holds the single folder used, followed by CRLF.
  EXPECT_EQ(store->ReadString(kSection, "BackDirHistory", ""), options.BackupDir + "\r\n");
  // The undo file path is the chosen backup folder plus RExpert.reu.
  EXPECT_EQ(store->ReadString(kSection, "LastUndo", ""),
            (root / "App" / "RBackup" / "RExpert.reu").string());
  EXPECT_TRUE(store->ReadBool(kSection, "ReplaceMode", false));
  EXPECT_TRUE(store->ValueExists(kSection, "Left"));
  EXPECT_EQ(store->ReadInteger(kSection, "Dest", -1), 0);
  EXPECT_TRUE(store->ReadBool(kSection, "ViewLog", false));
  const std::string text = IniText();
  // The file on disk uses plain LF line ends, and a true bool is written as 1.
  EXPECT_NE(text.find("[BDE/IBX Migration Wizard]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ReplaceMode=1\n"), std::string::npos) << text;
}

TEST_F(WizardGuiTest, ReturnOnTheLastPageFinishes) {
  OpenProject();
  TVKRWizardForm form;
  QString focusOnLastPage;
  OnNextModal([&](QDialog* d) {
    // Four clicks lead from step 1 to step 5.
    for (int step = 1; step < 5; ++step) {
      Click(d, "btNext");  // with the mouse: "Next >" has the focus when it goes grey
      // When Next turns grey on the last page it must not hand the focus to Cancel, or Return
      // would cancel the wizard.
      EXPECT_NE(d->focusWidget()->objectName(), "btCancel") << step;
    }
    ASSERT_EQ(Page(d), "FinalStepSheet");
    EXPECT_TRUE(Child<QPushButton>(d, "btFinish")->isDefault());
    focusOnLastPage = d->focusWidget()->objectName();
    // Return goes to whichever widget has the focus. The wizard only finishes if that widget is
    // Finish or a default button.
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(RunWizard(form), mrOk);
  EXPECT_EQ(focusOnLastPage, "btFinish");
  // With nothing unticked, both units come back in the order of the uses clause.
  EXPECT_EQ(options.Units, "Main.pas\r\nData.pas\r\n");
}

TEST_F(WizardGuiTest, UnitNotOnDiskCannotBeTicked) {
  // The project also names a unit of a library folder that is not on this disk.
  std::ofstream(root / "App" / "App.dpr", std::ios::trunc)
      << "program App;\r\n\r\nuses\r\n  Forms,\r\n  Main in 'Main.pas' {MainForm},\r\n"
         "  Far in 'C:\\Lib\\Far.pas',\r\n"
         "  Data in 'SUB\\data.pas' {DataModule1: TDataModule};\r\n\r\nbegin\r\nend.\r\n";
  OpenProject();
  TVKRWizardForm form;
  OnNextModal([&](QDialog* d) {
    Click(d, "btNext");
    Click(d, "btNext");
    ASSERT_EQ(Page(d), "Step3ProjSheet");
    auto* units = Child<QListWidget>(d, "lbModules");
    // The unit with no file on disk is still listed, between the other two, in the order of the
    // uses clause.
    ASSERT_EQ(units->count(), 3);
    QListWidgetItem* far = units->item(1);
    EXPECT_EQ(far->text().toStdString(), "Far.pas (not found)");
    // Without the checkable and enabled flags the user can neither tick the item nor select it.
    EXPECT_FALSE(far->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(far->flags() & Qt::ItemIsEnabled);  // shown greyed
    EXPECT_EQ(far->checkState(), Qt::Unchecked);
    auto clickBox = [&](int row) {
      // The click lands 10 px in from the row's left edge, where the check box is drawn, at the
      // row's vertical middle.
      const QRect line = units->visualItemRect(units->item(row));
      QTest::mouseClick(units->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(line.left() + 10, line.center().y()));
    };
    // The click that unticks a unit on disk leaves the one not found as it is.
    clickBox(2);
    EXPECT_EQ(units->item(2)->checkState(), Qt::Unchecked);
    // The click on the view reached the form's own list as well.
    EXPECT_FALSE(form.lbModules.Items[2].Checked);
    clickBox(1);
    EXPECT_EQ(far->checkState(), Qt::Unchecked);
    // Nor does a tick that reaches the view some other way get into the model.
    far->setCheckState(Qt::Checked);
    // The form puts the item back to unchecked at once.
    EXPECT_EQ(far->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form.lbModules.Items[1].Checked);
    // Select all ticks every unit found on disk and leaves the missing one clear.
    Click(d, "btSelect");
    EXPECT_EQ(units->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(units->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(far->checkState(), Qt::Unchecked);
    Click(d, "btNext");
    Click(d, "btNext");
    Click(d, "btFinish");
  });
  EXPECT_EQ(RunWizard(form), mrOk);
  // Far.pas is still handed on, after the units found on disk, and SkipMissing tells the
  // replacement to pass over it.
  EXPECT_EQ(options.Units, "Main.pas\r\nData.pas\r\nFar.pas\r\n");
  EXPECT_TRUE(options.SkipMissing);
}

TEST_F(WizardGuiTest, RestoreRefusesAMissingUndoFileThenRuns) {
  OpenProject();
  const std::string missing = (root / "gone" / "RExpert.reu").string();
  const std::string undo = (root / "App" / "RBackup" / "RExpert.reu").string();
  fs::create_directories(root / "App" / "RBackup");
  // Creates the empty undo file that the second attempt names.
  std::ofstream(undo) << "";
  {
    // Closing the store at the end of the block leaves these values in the file before RunWizard
    // opens it again.
    auto store = qt::TQtRegIniFile::OpenFile(iniFile);
    // A stored false starts the wizard in restore mode, with the undo path taken from LastUndo.
    store->WriteBool(kSection, "ReplaceMode", false);
    store->WriteString(kSection, "LastUndo", missing);
  }
  TVKRWizardForm form;
  std::string boxText, boxTitle;
  OnNextModal([&](QDialog* d) {
    EXPECT_TRUE(Child<QRadioButton>(d, "rbModeRestore")->isChecked());
    EXPECT_EQ(d->windowTitle(), "Velkora Migration Wizard - Step 1 of 3");
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "Step2RestoreSheet");
    auto* edit = Child<QLineEdit>(d, "edUndoFile");
    EXPECT_EQ(edit->text().toStdString(), missing);
    // Queued before the click, because the message box runs its own modal loop inside the click
    // handler. This timer fires in that loop and accepts the box.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      boxText = box->text().toStdString();
      boxTitle = box->windowTitle().toStdString();
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      EXPECT_EQ(box->parentWidget(), d) << "the message opens over the wizard";
      box->accept();
    });
    Click(d, "btNext");
    // The refused step leaves the wizard on the same page.
    EXPECT_EQ(Page(d), "Step2RestoreSheet");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // An empty undo path disables Next.
    EXPECT_FALSE(Child<QPushButton>(d, "btNext")->isEnabled());
    QTest::keyClicks(edit, QString::fromStdString(undo));
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "FinalStepSheet");
    EXPECT_EQ(d->windowTitle(), "Velkora Migration Wizard - Step 3 of 3");
    Click(d, "btFinish");
  });
  EXPECT_EQ(RunWizard(form), mrOk);
  // The message quotes the missing path.
  EXPECT_EQ(boxText, "Undo file \"" + missing + "\" does not exist.");
  EXPECT_EQ(boxTitle, kSection);
  EXPECT_EQ(form.GetMode(), ModeRestore);
  EXPECT_EQ(form.edUndoFile.Text, undo);
  auto store = qt::TQtRegIniFile::OpenFile(iniFile);
  // Restore mode is saved as ReplaceMode false.
  EXPECT_FALSE(store->ReadBool(kSection, "ReplaceMode", true));
}

TEST_F(WizardGuiTest, EscapeCancelsAndWritesNothing) {
  // No project is open, so the project destination cannot be chosen.
  TVKRWizardForm form;  // no project open
  OnNextModal([&](QDialog* d) {
    EXPECT_FALSE(Child<QRadioButton>(d, "rbDestProject")->isEnabled());
    Click(d, "rbModeReplaceIBX");
    Click(d, "btNext");
    // Without a project the folder destination is chosen for the user.
    EXPECT_TRUE(Child<QRadioButton>(d, "rbDestFolder")->isChecked());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_EQ(RunWizard(form), mrCancel);
  // The folder choice made in the dialog did not reach options, because nothing is written back on
  // cancel.
  EXPECT_EQ(options.Dest, 0);
  // No ini file was created, since neither options nor history were saved.
  EXPECT_FALSE(QFile::exists(iniFile));
}

TEST_F(WizardGuiTest, PickedBackupFolderStaysAndTheCloseBoxCancels) {
  OpenProject();
  {
    auto store = qt::TQtRegIniFile::OpenFile(iniFile);
    // Two history entries, neither of which is the default folder.
    store->WriteString(kSection, "BackDirHistory", "/safe/one\r\n/safe/two\r\n");
  }
  TVKRWizardForm form;
  std::string picked;
  OnNextModal([&](QDialog* d) {
    Click(d, "btNext");
    Click(d, "btNext");
    Click(d, "btNext");
    auto* combo = Child<QComboBox>(d, "cbBackupDir");
    // The list holds the history only. The default folder shows as the current text without being
    // one of the entries.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText().toStdString(), (root / "App" / "RBackup").string());
    combo->setFocus();
    // Down moves to a history entry. Which entry is picked depends on where the combo's index
    // starts, so the check at the end accepts either one.
    QTest::keyClick(combo, Qt::Key_Down);  // the user picks an entry of the history
    picked = combo->currentText().toStdString();
    Click(d, "btPrev");
    // Going back and forward again must keep the picked folder, not put the default back.
    Click(d, "btNext");
    EXPECT_EQ(combo->currentText().toStdString(), picked);
    // The close box ends the dialog with mrCancel.
    d->close();
  });
  EXPECT_EQ(RunWizard(form), mrCancel);
  EXPECT_TRUE(picked == "/safe/one" || picked == "/safe/two") << picked;
  // The form keeps the picked folder and marks it as edited even though the wizard was cancelled.
  EXPECT_TRUE(form.FBackupDirEdited);
  EXPECT_EQ(form.cbBackupDir.Text, picked);
}

TEST_F(WizardGuiTest, ConfirmationRemembersDontAskOnYes) {
  TMemIniFile store;
  // The user registry reads and writes this in-memory store while the scope lasts, so the test
  // leaves no files behind.
  TUserRegistryScope registry(store);
  OnNextModal([&](QDialog* d) {
    EXPECT_EQ(d->objectName(), "SaveWarnForm");
    EXPECT_EQ(d->windowTitle(), kSection);
    EXPECT_EQ(Child<QLabel>(d, "lblWarn")->text(), "Current project will be saved. Continue?");
    EXPECT_EQ(Child<QLabel>(d, "lblNote")->text(), "Project forms will be hidden.");
    EXPECT_FALSE(Child<QLabel>(d, "Image1")->pixmap().isNull());
    EXPECT_TRUE(Child<QPushButton>(d, "OKBtn")->isDefault());
    // OK is the default button and also holds the focus, so Return confirms.
    EXPECT_EQ(d->focusWidget(), Child<QWidget>(d, "OKBtn"));
    Click(d, "chkDontAsk");
    Click(d, "OKBtn");
  });
  EXPECT_TRUE(ConfirmAction(kSection, true, false));
  // Ticking don't ask and answering yes stores "0" under this key.
  EXPECT_EQ(store.ReadString(kSection, "ReplaceProjWarn", ""), "0");

  // The restore is asked apart; No (here Escape) stores nothing.
  OnNextModal([&](QDialog* d) {
    EXPECT_EQ(Child<QLabel>(d, "lblWarn")->text(),
              "Old files will be restored from backup. Continue?");
    Click(d, "chkDontAsk");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  // Escape counts as No.
  EXPECT_FALSE(ConfirmAction(kSection, false, true));
  // Don't ask is remembered only on yes, so ticking it and answering No stores nothing.
  EXPECT_FALSE(store.ValueExists(kSection, "RestoreDirWarn"));
  // No callback is queued this time. The call returns at once only because the "0" stored above
  // means the question is not asked.
  EXPECT_TRUE(ConfirmAction(kSection, true, false));  // no dialog this time
}

}  // namespace
}  // namespace vkr::testing
