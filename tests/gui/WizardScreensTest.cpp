// Every page of the wizard and the confirmation, laid out for real: nothing may be clipped.
// With VKR_SCREENSHOT_DIR set, each one is also saved as a PNG there (scripts/screenshots).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStackedWidget>

#include "GuiApp.h"
#include "expert/SaveWarn.h"
#include "host/HostIDE.h"
#include "platform/FileSystem.h"
#include "replace/ReplaceOptions.h"
#include "support/MemFileSystem.h"
#include "support/ScriptedUIServices.h"
#include "target/VKRWizard.h"
#include "ui/qt/SaveWarnDialog.h"
#include "ui/qt/WizardDialog.h"

namespace vkr::testing {
namespace {

// Every visible label, button and edit of Dialog shows its whole text inside the dialog.
void ExpectNothingClipped(QWidget& Dialog, const std::string& Shot) {
  // The dialog's own rectangle, against which every child's box is compared.
  const QRect inside = Dialog.rect();
  for (QWidget* w : Dialog.findChildren<QWidget*>()) {
    // Only named widgets are checked. Unnamed helper widgets are passed over.
    if (!w->isVisibleTo(&Dialog) || w->objectName().isEmpty()) continue;
    // The child's box in the dialog's coordinates.
    const QRect box(w->mapTo(&Dialog, QPoint(0, 0)), w->size());
    // Content of a scrolling area may be larger than the area; it scrolls.
    const bool scrolled =
        w->parentWidget() && w->parentWidget()->objectName() == "qt_scrollarea_viewport";
    EXPECT_TRUE(scrolled || inside.contains(box)) << Shot << ": " << w->objectName().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      if (label->wordWrap())
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << Shot << ": " << label->objectName().toStdString();
      else
        EXPECT_LE(label->sizeHint().width(), label->width())
            << Shot << ": " << label->objectName().toStdString();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      EXPECT_LE(button->sizeHint().width(), button->width())
          << Shot << ": " << button->objectName().toStdString();
      EXPECT_LE(button->sizeHint().height(), button->height())
          << Shot << ": " << button->objectName().toStdString();
    }
  }
}

void Shoot(QWidget& Dialog, const std::string& Shot) {
  // Showing and processing events lays the dialog out for real before it is checked.
  Dialog.show();
  QApplication::processEvents();
  ExpectNothingClipped(Dialog, Shot);
  // Without the variable set, only the clipping checks run.
  const QByteArray dir = qgetenv("VKR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    // Creates the folder, with any parents it needs, before the first picture is saved.
    QDir().mkpath(QString::fromUtf8(dir));
    const QString file =
        QDir(QString::fromUtf8(dir)).filePath(QString::fromStdString(Shot) + ".png");
    // Renders the dialog into a pixmap and saves it as PNG under the shot's name.
    EXPECT_TRUE(Dialog.grab().save(file)) << file.toStdString();
  }
  // Hiding again means the next Shoot shows and lays out the dialog afresh.
  Dialog.hide();
}

class WizardScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    // The project lies in an in-memory disk under a neutral folder: the pictures show the
    // paths a user would see, not a test's.
    for (const char* dir : {"/home", "/home/dev", "/home/dev/Shop", "/home/dev/Shop/Backup"})
      Mem.MakeDir(dir, nullptr);
    // A four-unit project, so the units page shows a realistic list.
    Mem.WriteFile(Shop("Shop.dpr"),
                  "program Shop;\r\nuses\r\n  Forms,\r\n  MainFrm in 'MainFrm.pas' {MainForm},\r\n"
                  "  CustomerData in 'CustomerData.pas' {CustomerDM: TDataModule},\r\n"
                  "  OrderEntry in 'OrderEntry.pas' {OrderForm},\r\n"
                  "  InvoiceReports in 'InvoiceReports.pas' {InvoiceReport};\r\nbegin\r\nend.\r\n");
    for (const char* unit : {"MainFrm", "CustomerData", "OrderEntry", "InvoiceReports"})
      Mem.WriteFile(Shop(std::string(unit) + ".pas"),
                    "unit " + std::string(unit) + ";\r\nend.\r\n");
    // The empty undo file lets the restore page name a file that exists.
    Mem.WriteFile(Shop("Backup/RExpert.reu"), "");
    host = THostIDE::Create();
    ASSERT_TRUE(host->OpenProject(Shop("Shop.dpr"), true));
    BorlandIDEServices = host->AsServices();
    // Gives the folder destination a starting directory inside the project.
    options.Directory = Shop("");
  }
  // The memory file system and UI scopes end with the fixture's members. Only the global services
  // need restoring by hand.
  void TearDown() override { BorlandIDEServices = previous; }
  static std::string Shop(const std::string& name) {
    // An empty name gives the project folder itself, without a trailing slash.
    return name.empty() ? "/home/dev/Shop" : "/home/dev/Shop/" + name;
  }
  void Prepare(TVKRWizardForm& form) {
    form.FProductName = "Velkora";
    form.FOptions = &options;
    form.SetNames(options.Name, "Velkora");
    // Set before FormShow so the folder combo shows these two entries.
    form.cbDirectory.Items = {Shop(""), "/home/dev/legacy/accounts"};
    form.FormShow();
  }
  TMemFileSystem Mem;
  TFileSystemScope memScope{Mem};
  std::shared_ptr<THostIDE> host;
  std::shared_ptr<IUnknown> previous = BorlandIDEServices;
  TReplaceOptions options{"BDE/IBX"};
  TScriptedUIServices ui;
  TUIServicesScope scope{ui};
};

TEST_F(WizardScreens, EveryPageShowsItsWholeText) {
  // The form is driven by its own methods, not by clicks, so each page can be set up exactly
  // before it is captured.
  TVKRWizardForm form;
  Prepare(form);
  qt::TWizardDialog dialog(form);
  auto shoot = [&](const std::string& shot) {
    // Brings the Qt widgets up to date with the form's state before each shot.
    dialog.Refresh();
    Shoot(dialog, shot);
  };
  shoot("wizard-1-mode");
  form.rbModeRestore.Click();
  form.NextPage();
  form.edUndoFile.Text = Shop("Backup/RExpert.reu");
  shoot("wizard-2-restore");
  form.NextPage();
  shoot("wizard-5-restore-summary");
  // Two steps back return to step 1, where the mode can be switched to replace.
  form.PrevPage();
  form.PrevPage();
  form.rbModeReplace.Click();
  form.NextPage();
  shoot("wizard-2-location");
  form.NextPage();
  // InvoiceReports, the fourth unit, is unticked so the list shows both states.
  form.lbModules.Items[3].Checked = false;
  shoot("wizard-3-units");
  form.NextPage();
  form.chViewLog.Checked = true;
  shoot("wizard-4-options");
  form.NextPage();
  shoot("wizard-5-summary");
  // Three steps back lead to step 2, where the folder destination is chosen.
  form.PrevPage();
  form.PrevPage();
  form.PrevPage();
  form.rbDestFolder.Click();
  form.NextPage();
  form.chSubDirs.Checked = true;
  shoot("wizard-3-folder");
  // No message box or other request reached the scripted UI services while the pages were walked.
  EXPECT_TRUE(ui.Events().empty());
}

TEST_F(WizardScreens, ConfirmationShowsItsWholeText) {
  // Both confirmation variants are shot, the replace question and the restore question.
  for (bool restore : {false, true}) {
    TSaveWarnForm form;
    form.Caption = options.Title();
    form.lblWarn.Caption = restore ? "Old files will be restored from backup. Continue?"
                                   : "Current project will be saved. Continue?";
    form.lblNote.Caption =
        restore ? "Current project will be closed." : "Project forms will be hidden.";
    qt::TSaveWarnDialog dialog(form);
    dialog.Refresh();
    Shoot(dialog, restore ? "confirm-restore" : "confirm-replace");
  }
}

}  // namespace
}  // namespace vkr::testing
