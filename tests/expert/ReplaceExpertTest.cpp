/*
 * Tests the replace expert end to end over an in-process host that has a scratch copy of the BDE
 * example open as its project. The expert is built over the BDE replacer as mode 0, with the IBX
 * replacer added as mode 1. The wizard and the other dialogs are answered by handlers queued on
 * scripted UI services, and settings go to an in-memory registry. Each test picks the menu item
 * and then checks the recorded modal forms and message boxes, the stored settings, the host's
 * save, close, reopen and reload counts, and the files on disk. Scope objects swap in the global
 * services (IDE, registry, UI, file system) and put the previous ones back.
 */
#include "expert/ReplaceExpert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ExpertTestUtil.h"
#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "host/ProductMenu.h"
#include "host/ShellExecute.h"
#include "platform/Exception.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "platform/UserRegistry.h"
#include "support/FaultFileSystem.h"
#include "support/ScriptedUIServices.h"
#include "target/VKRReplacer.h"

namespace vkr::testing {
namespace {

namespace fs = std::filesystem;
using TKind = TScriptedUIServices::TEvent::TKind;

// Both the caption that every message box must carry and the registry section that the wizard's
// settings are read from and written to.
const char* const kSection = "BDE/IBX Migration Wizard";
// The menu item name is "RExpertItemBDE_IBX" followed by the product name with its accelerators
// removed, as the identity test shows with a second product.
const char* const kItem = "RExpertItemBDE_IBXVelkora";

/// The expert over the in-process host with the BDE example open, scripted dialogs and an
/// in-memory registry.
class ExpertTest : public ::testing::Test {
 protected:
  // The previous IDE services are kept so that TearDown can put them back. The example is opened
  // as the current project before the expert is made.
  void SetUp() override {
    previous = BorlandIDEServices;
    BorlandIDEServices = host->AsServices();
    ASSERT_TRUE(host->OpenProject(example.Project(), true));
    // GetReplacer(0) gives the replacer passed here and GetReplacer(1) the one added next, so mode
    // 0 of the wizard is BDE and mode 1 is IBX.
    expert = std::make_shared<TCompReplaceExpert>(&CreateVKRWizardForm, replacers.BDEReplacer(),
                                                  menu.GetSubMenu(), "Velkora");
    expert->AddReplacer(replacers.IBXReplacer());
  }
  // The expert is released while the test host is still installed, and only then do the saved
  // services come back.
  void TearDown() override {
    expert.reset();
    BorlandIDEServices = previous;
  }

  /// The user picks "&Migration Wizard".
  void Pick() { ASSERT_TRUE(menu.GetSubMenu().Click(kItem)); }
  /// The confirmation is answered Yes or No.
  void Confirm(bool yes) {
    // Modal handlers are used in the order they were queued. Queued after Walk, this handler
    // answers the first modal after the wizard: the save warning of a replace, or the restore
    // confirmation.
    ui.OnModal([yes](TForm& form) { form.ModalResult = yes ? mrYes : mrNo; });
  }
  /// The message boxes shown, as "text|flags".
  std::vector<std::string> Messages() const {
    // Each message box becomes "text|flags", so that 64 (MB_ICONINFORMATION) or 16 (MB_ICONERROR)
    // can be compared as part of one string.
    std::vector<std::string> out;
    for (const auto& e : ui.EventsOf(TKind::MessageBox)) {
      // Every message box, whatever its kind, must carry the expert's name as its caption.
      EXPECT_EQ(e.Caption, kSection);
      out.push_back(e.Text + "|" + std::to_string(e.Flags));
    }
    return out;
  }
  /// The modal forms shown, by class name.
  std::vector<std::string> Modals() const {
    std::vector<std::string> out;
    // For a modal event the text holds the class name of the form, such as "TVKRWizardForm" or
    // "TSaveWarnForm".
    for (const auto& e : ui.EventsOf(TKind::Modal)) out.push_back(e.Text);
    return out;
  }
  bool SettingsSaved() {
    // The wizard writes both values when it closes with Finish, whether or not the run follows, so
    // their presence shows that its settings were kept.
    return store.ValueExists(kSection, "Dest") && store.ValueExists(kSection, "ReplaceMode");
  }
  bool Converted() {
    // A converted DataMod.pas contains TVKRConnection and the original does not, so this one
    // marker stands for a run that reached the units.
    return example.Read("DataMod.pas").find("TVKRConnection") != std::string::npos;
  }
  bool Untouched() {
    // Only the top-level units and their forms are compared. forms/Customers.* and Reports.* are
    // left out of this check.
    for (const char* f : {"DataMod.pas", "DataMod.dfm", "Main.pas", "Main.dfm", "OrderUtils.pas"})
      if (example.Read(f) != ExampleCopy::Original(f)) return false;
    return true;
  }

  // Members are built in declaration order and destroyed in reverse. The scratch copy therefore
  // exists before the host opens it and is removed only after every other member is gone.
  ExampleCopy example;
  std::shared_ptr<THostIDE> host = THostIDE::Create();
  std::shared_ptr<IUnknown> previous;
  TMemIniFile store;
  // It depends on the store declared just above it, so the store is built before the scope and
  // outlives it. The same holds for ui and uiScope.
  TUserRegistryScope registry{store};
  TScriptedUIServices ui;
  TUIServicesScope uiScope{ui};
  TVKRReplacers replacers;
  // It is declared before the expert, so the menu outlives the expert, whose destruction takes its
  // item out of this menu.
  TKSProductMenu menu{"&Velkora"};
  std::shared_ptr<TCompReplaceExpert> expert;
};

// Nine files are processed: the five units of the project and their four forms, the same nine that
// the failure test lists. The 64 after the bar is the information icon.
const std::string kReplaced =
    "Replace procedure was performed sucessfully.\n\nFiles processed: 9, changed: 9, "
    "warnings: 0.|64";

TEST_F(ExpertTest, IdentityMenuItemAndInterfaces) {
  // The ID is a fixed prefix and the product name, and GetName gives the same string as kSection.
  EXPECT_EQ(expert->GetIDString(), "Quarnel.BDE/IBXMigrationWizard.Velkora");
  EXPECT_EQ(expert->GetName(), "BDE/IBX Migration Wizard");
  EXPECT_EQ(expert->GetState(), 0u);
  ASSERT_EQ(menu.GetSubMenu().Items().size(), 1u);
  EXPECT_EQ(menu.GetSubMenu().Items()[0].Caption, "&Migration Wizard");
  EXPECT_EQ(menu.GetSubMenu().Items()[0].Name, kItem);

  // The query goes through IUnknown: the IOTAWizard it yields must be the expert object itself,
  // and IOTAModule must not be supported.
  std::shared_ptr<IUnknown> asUnknown = expert;
  auto wizard = Supports<IOTAWizard>(asUnknown);
  ASSERT_TRUE(wizard);
  EXPECT_EQ(static_cast<IOTAWizard*>(expert.get()), wizard.get());
  EXPECT_TRUE(Supports<IOTANotifier>(asUnknown));
  EXPECT_FALSE(Supports<IOTAModule>(asUnknown));

  // Accelerators in the product name do not reach the names; a second expert of another
  // product adds its own item.
  {
    TKSProductMenu other{"&Other"};
    // "&Velk&&ora" becomes "Velk&ora": each single ampersand is dropped and a doubled one becomes
    // one, by the rules RemoveAmpersands is tested with.
    auto second = std::make_shared<TCompReplaceExpert>(
        &CreateVKRWizardForm, replacers.BDEReplacer(), other.GetSubMenu(), "&Velk&&ora");
    EXPECT_EQ(second->GetIDString(), "Quarnel.BDE/IBXMigrationWizard.Velk&ora");
    EXPECT_EQ(other.GetSubMenu().Items().at(0).Name, "RExpertItemBDE_IBXVelk&ora");
    // Releasing the last reference removes the item from its menu, so a later click cannot call
    // into the freed expert.
    second.reset();
    // The item goes with the expert: choosing it can no longer reach a destroyed object.
    EXPECT_TRUE(other.GetSubMenu().Items().empty());
  }
  // The first expert's item remains, so each expert removes only its own item.
  EXPECT_EQ(menu.GetSubMenu().Items().size(), 1u);
}

TEST_F(ExpertTest, ModeWithoutAReplacerIsRefused) {
  EXPECT_EQ(&expert->GetReplacer(0), &replacers.BDEReplacer());
  EXPECT_EQ(&expert->GetReplacer(1), &replacers.IBXReplacer());
  // Any index other than 0 and 1 throws, whether below or above the range.
  EXPECT_THROW(expert->GetReplacer(2), Exception);
  EXPECT_THROW(expert->GetReplacer(-1), Exception);
}

TEST_F(ExpertTest, CancelledWizardTouchesNothing) {
  // These are the three ways to leave the wizard without Finish: the Cancel button, Escape, and
  // the window's close box.
  const std::vector<std::function<void(TForm&)>> ways = {
      [](TForm& f) { dynamic_cast<TWizardForm&>(f).btCancel.Click(); },
      [](TForm& f) { f.PressEscape(); },
      [](TForm& f) { f.CloseBox(); },
  };
  for (const auto& cancel : ways) {
    // The handler captures cancel by reference. This is safe because Pick, which runs the handler,
    // returns within the same loop pass.
    ui.OnModal([&](TForm& f) {
      auto& wizard = dynamic_cast<TVKRWizardForm&>(f);
      // The dialog is set up before it is shown.
      EXPECT_EQ(wizard.FProductName, "Velkora");
      EXPECT_EQ(wizard.FOptions, &replacers.ReplaceOptions());
      wizard.Idle();
      wizard.btNext.Click();
      // A single Next comes first, so the dialog is left from its second page and not from the
      // page it opens on.
      cancel(f);
    });
    Pick();
  }
  EXPECT_EQ(Modals().size(), 3u);
  EXPECT_TRUE(Messages().empty());
  // After a cancel not even the settings are written, unlike a No to the confirmation.
  EXPECT_TRUE(store.Values().empty());
  EXPECT_EQ(host->Project()->SaveCount(), 0);
  EXPECT_TRUE(Untouched());
}

TEST_F(ExpertTest, ReplaceInTheProjectSavesConvertsReloadsAndReports) {
  // The wizard handler is queued first and the Yes second, matching the order in which the two
  // modal forms appear.
  ui.OnModal(Walk(WizardChoice()));
  Confirm(true);
  Pick();

  EXPECT_EQ(Modals(), (std::vector<std::string>{"TVKRWizardForm", "TSaveWarnForm"}));
  EXPECT_EQ(host->Project()->SaveCount(), 1);
  EXPECT_TRUE(Converted());
  // The uses clause of OrderUtils.pas is rewritten with the BDE replacer's units. The IBX run adds
  // VKRScript to the same list.
  EXPECT_NE(example.Read("OrderUtils.pas").find("DBTables, Pellwick, VKR, Tarnix, VKRError"),
            std::string::npos);
  // The undo file that a later restore reads is written into the backup folder, RBackup, inside
  // the project folder.
  EXPECT_TRUE(fs::exists(example.File("RBackup/RExpert.reu")));
  // Every unit of the project is reread, the one in a subfolder included.
  std::vector<std::string> reloaded;
  // Reloads are reported in the project's unit order. Customers.pas, which sits in forms/, is
  // reloaded too.
  for (const auto& f : host->ReloadedFiles()) reloaded.push_back(fs::path(f).filename().string());
  EXPECT_EQ(reloaded, (std::vector<std::string>{"DataMod.pas", "Main.pas", "Customers.pas",
                                                "Reports.pas", "OrderUtils.pas"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{kReplaced});
  EXPECT_TRUE(SettingsSaved());
  // Yes without "Don't ask me this again" keeps asking.
  EXPECT_TRUE(store.ReadBool(kSection, "ReplaceProjWarn", false));
}

TEST_F(ExpertTest, ModeChoosesTheReplacer) {
  struct Case {
    int mode;
    const char* uses;
    bool bdeRemembered;  // the stored mode says only whether the BDE button was checked
  };
  for (const Case& c : {Case{0, "DBTables, Pellwick, VKR, Tarnix, VKRError;", true},
                        Case{1, "DBTables, Pellwick, VKR, VKRScript, Tarnix, VKRError;", false}}) {
    SCOPED_TRACE(c.mode);
    // The file is put back before each case, so the second mode converts an unconverted unit
    // rather than one the first case has already rewritten.
    fs::copy_file(fs::path(VKR_SOURCE_DIR) / "examples/bde-orders/OrderUtils.pas",
                  example.File("OrderUtils.pas"), fs::copy_options::overwrite_existing);
    // Turning the warning off means only the wizard is shown, and no confirmation handler is
    // needed.
    store.WriteBool(kSection, "ReplaceProjWarn", false);
    ui.OnModal(Walk(WizardChoice().Mode(c.mode)));
    Pick();
    EXPECT_NE(example.Read("OrderUtils.pas").find(c.uses), std::string::npos);
    // The default is the opposite of the expected value, so a missing ReplaceMode fails the check
    // instead of passing by chance.
    EXPECT_EQ(store.ReadBool(kSection, "ReplaceMode", !c.bdeRemembered), c.bdeRemembered);
  }
}

TEST_F(ExpertTest, NoToTheConfirmationStillSavesTheSettings) {
  ui.OnModal(Walk(WizardChoice()));
  Confirm(false);
  Pick();
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(host->Project()->SaveCount(), 0);
  EXPECT_TRUE(host->ReloadedFiles().empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(SettingsSaved());
  // A No leaves the warning flag unwritten, while a Yes writes it as true.
  EXPECT_FALSE(store.ValueExists(kSection, "ReplaceProjWarn"));
}

TEST_F(ExpertTest, RememberedAnswerSkipsTheConfirmation) {
  store.WriteBool(kSection, "ReplaceProjWarn", false);
  ui.OnModal(Walk(WizardChoice()));
  Pick();
  // Only the wizard is shown, because the stored false skips TSaveWarnForm.
  EXPECT_EQ(Modals(), std::vector<std::string>{"TVKRWizardForm"});
  EXPECT_TRUE(Converted());
  EXPECT_EQ(Messages(), std::vector<std::string>{kReplaced});
}

TEST_F(ExpertTest, ProjectThatCannotBeSavedIsNotReplaced) {
  host->Project()->SetSaveResult(false);
  ui.OnModal(Walk(WizardChoice()));
  Confirm(true);
  Pick();
  // When the save fails the run stops before the replacer, so no log file is made. The wizard's
  // settings are still saved.
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Cannot start replace process.\nProject was not saved.|64"});
  EXPECT_TRUE(Untouched());
  EXPECT_FALSE(fs::exists(example.File("Wiz_Log.txt")));
  EXPECT_TRUE(SettingsSaved());
}

TEST_F(ExpertTest, FolderModeLeavesTheOpenProjectAlone) {
  // An empty relative name gives the project folder itself.
  ui.OnModal(Walk(WizardChoice().Folder(example.File(""))));
  Pick();
  EXPECT_EQ(Modals(), std::vector<std::string>{"TVKRWizardForm"});
  EXPECT_EQ(host->Project()->SaveCount(), 0);
  EXPECT_TRUE(host->ReloadedFiles().empty());
  EXPECT_TRUE(Converted());
  // The folder's own files: the project file counts, the unit in a subfolder does not.
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Replace procedure was performed sucessfully.\n\nFiles processed: 8, "
                            "changed: 7, warnings: 0.|64"});
  // Dest is stored as 1 for the folder destination, the choice made with rbDestFolder.
  EXPECT_EQ(store.ReadInteger(kSection, "Dest", -1), 1);
}

// The message of what Run raises; a failure of the test when it raises nothing.
template <class Run>
std::string RaisedBy(Run run) {
  // Only std::exception is caught. If nothing is raised, the empty string returned after the test
  // failure also fails the callers' non-empty checks.
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing was raised";
  return {};
}

TEST_F(ExpertTest, FailedReplaceNamesEachFileAndStillReloadsTheUnits) {
  // These are the nine files a project run processes. The "every file" case makes each rename of
  // them fail.
  const std::vector<std::string> all = {
      "DataMod.pas", "Main.pas", "forms/Customers.pas", "Reports.pas", "OrderUtils.pas",
      "DataMod.dfm", "Main.dfm", "forms/Customers.dfm", "Reports.DFM"};
  struct Case {
    const char* name;
    bool backup;
    std::vector<std::string> failing;  // files whose original cannot be replaced
    const char* tail;                  // the line after the files
  };
  // The tail appears only when backups were made and some files did succeed: with one failure out
  // of nine it reads "8 of 9".
  const Case cases[] = {
      {"one file, with backups",
       true,
       {"OrderUtils.pas"},
       "\n8 of 9 files were replaced; use Restore to bring back the originals."},
      {"one file, without backups", false, {"OrderUtils.pas"}, ""},
      {"every file", true, all, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset removes RBackup and the log and copies the originals back, so each case starts from
    // the unconverted example.
    example.Reset();
    // Each case gets its own UI services, so its single message box can be checked with no boxes
    // left from earlier cases.
    TScriptedUIServices local;
    TUIServicesScope localScope(local);
    // The host keeps every reload across cases, so only the ones after this index belong to this
    // case.
    const std::size_t reloadedBefore = host->ReloadedFiles().size();
    TDiskFileSystem disk;
    TFaultFileSystem faults(disk);
    std::vector<std::string> targets;
    for (const auto& f : c.failing) targets.push_back(example.File(f));
    // A call fails only when it is a rename whose destination is a target file during the step
    // that replaces the original. Renames at other steps, or to other files, go through.
    faults.FailWhen([&](const TFileCall& call, int) {
      return call.Op == TFileOp::Rename && CurrentFaultStep() == TFaultStep::ReplaceOriginal &&
             std::find(targets.begin(), targets.end(), call.Path2) != targets.end();
    });
    TFileSystemScope fsScope(faults);
    store.WriteBool(kSection, "ReplaceProjWarn", false);
    local.OnModal(Walk(c.backup ? WizardChoice() : WizardChoice().NoBackup()));
    Pick();

    std::string expected = "Replace failed.\n";
    // One line is expected for each failing file, in the order the case lists them, after a blank
    // line.
    for (const auto& t : targets) expected += "\n" + t + ": injected failure of Rename";
    expected += c.tail;
    const auto boxes = local.EventsOf(TKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, expected);
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[0].Caption, kSection);
    // The units that were replaced changed on disk: the IDE must not keep showing the old text.
    std::vector<std::string> reloaded;
    // The units are reloaded even after a failed run, because the ones that were replaced have
    // changed on disk.
    for (std::size_t i = reloadedBefore; i < host->ReloadedFiles().size(); ++i)
      reloaded.push_back(fs::path(host->ReloadedFiles()[i]).filename().string());
    EXPECT_EQ(reloaded, (std::vector<std::string>{"DataMod.pas", "Main.pas", "Customers.pas",
                                                  "Reports.pas", "OrderUtils.pas"}));
    EXPECT_EQ(example.Read("OrderUtils.pas"), ExampleCopy::Original("OrderUtils.pas"));
    // With only OrderUtils.pas failing, DataMod.pas is still converted. With every file failing,
    // nothing is.
    EXPECT_EQ(Converted(), c.failing.size() == 1);
  }
}

TEST_F(ExpertTest, ErrorInTheRunIsReportedAndTheSettingsAreStillSaved) {
  struct Case {
    const char* name;
    WizardChoice choice;
    std::string unreadable;  // a unit the run cannot read
    std::string goneAfter;   // a unit removed between the wizard and the run
    std::string named;       // the message names this file
  };
  // The three ways to fail are: a backup folder under Main.pas, which is a file and so cannot hold
  // a folder; a unit whose read fails; and a unit deleted after the wizard closes. An empty name
  // in named is found in any message.
  const Case cases[] = {
      {"backup folder below a file", WizardChoice().BackupDir(example.File("Main.pas/Backup")), "",
       "", ""},
      {"unit that cannot be read", WizardChoice(), example.File("Main.pas"), "",
       example.File("Main.pas")},
      {"unit no longer on disk", WizardChoice(), "", example.File("OrderUtils.pas"),
       example.File("OrderUtils.pas")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    example.Reset();
    // Each case has its own settings store, so the Dest and ReplaceMode checks see only this
    // case's writes.
    TMemIniFile settings;
    TUserRegistryScope settingsScope(settings);
    settings.WriteBool(kSection, "ReplaceProjWarn", false);
    TScriptedUIServices local;
    TUIServicesScope localScope(local);
    TDiskFileSystem disk;
    TFaultFileSystem faults(disk);
    if (!c.unreadable.empty()) faults.FailPath(TFileOp::Read, c.unreadable);
    TFileSystemScope fsScope(faults);
    // The removal happens after Finish, so the wizard sees the unit but the run does not.
    local.OnModal([&](TForm& form) {
      Walk(c.choice)(form);
      if (!c.goneAfter.empty()) fs::remove(c.goneAfter);
    });
    // The expert catches the error and shows it in a message box, so Pick does not raise it.
    EXPECT_NO_THROW(Pick());

    const auto boxes = local.EventsOf(TKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // The expected text is found by running the BDE replacer again under the same faults and the
    // same missing file, and taking the message it raises.
    const std::string reason = RaisedBy([&] { replacers.BDEReplacer().Replace(); });
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(boxes[0].Text, "Replace failed.\n\n" + reason);
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONERROR);
    EXPECT_NE(reason.find(c.named), std::string::npos) << reason;
    EXPECT_TRUE(settings.ValueExists(kSection, "Dest"));
    EXPECT_TRUE(settings.ValueExists(kSection, "ReplaceMode"));
    for (const char* f : {"DataMod.pas", "DataMod.dfm", "Main.pas", "Main.dfm"})
      EXPECT_EQ(example.Read(f), ExampleCopy::Original(f)) << f;
  }
}

TEST_F(ExpertTest, SuccessNamesTheUnitsThatWereNotOnDisk) {
  // With the unit gone, 8 of the 9 files are processed. The run still succeeds and lists the
  // missing unit after the counts.
  fs::remove(example.File("OrderUtils.pas"));
  store.WriteBool(kSection, "ReplaceProjWarn", false);
  ui.OnModal(Walk(WizardChoice()));
  Pick();
  EXPECT_TRUE(Converted());
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Replace procedure was performed sucessfully.\n\nFiles processed: 8, "
                            "changed: 8, warnings: 0.\n\nUnits not found and skipped:\n" +
                            example.File("OrderUtils.pas") + "|64"});
}

TEST_F(ExpertTest, SuccessOffersTheLogAndSaysWhenNoViewerStarts) {
  store.WriteBool(kSection, "ReplaceProjWarn", false);
  std::vector<std::string> opened;
  // The recording opener returns false, as if no viewer could start. The previous opener is
  // returned so it can be put back at the end.
  const TShellOpener previousOpener = SetShellOpener([&](const std::string& file) {
    opened.push_back(file);
    return false;  // no program to view it
  });
  const std::string log = example.File("Wiz_Log.txt");
  const std::string noViewer =
      "The log \"" + log + "\" could not be opened: no program to view it could be started.";
  // "Open log" in the success message.
  ui.OnModal(Walk(WizardChoice()));
  // IDEXTRA is the extra button of the success message, "Open log", which asks the expert to open
  // the log.
  ui.AnswerMessage(IDEXTRA);
  Pick();
  auto boxes = ui.EventsOf(TKind::MessageBox);
  // There are two boxes: the success message with its extra button, then a separate warning that
  // the log could not be opened.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Extra, "Open log");
  EXPECT_EQ(boxes[1].Text, noViewer);
  EXPECT_EQ(boxes[1].Flags, MB_OK | MB_ICONWARNING);
  // "View log after replace": the run opens it, and the message says it could not.
  store.WriteBool(kSection, "ViewLog", true);
  ui.OnModal(Walk(WizardChoice().Mode(1)));
  Pick();
  boxes = ui.EventsOf(TKind::MessageBox);
  // The recorded events build up across both runs, so the third box is the second run's message.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[2].Text.find("\n\n" + noViewer), std::string::npos) << boxes[2].Text;
  EXPECT_EQ(opened, (std::vector<std::string>{log, log}));
  SetShellOpener(previousOpener);
}

TEST_F(ExpertTest, RestoreClosesRestoresReportsAndReopens) {
  store.WriteBool(kSection, "ReplaceProjWarn", false);
  ui.OnModal(Walk(WizardChoice()));
  Pick();
  ASSERT_TRUE(Converted());
  const std::string undo = example.File("RBackup/RExpert.reu");

  ui.OnModal(Walk(WizardChoice().Restore(undo)));
  // The restore's confirmation uses the expert's name as its caption, and Yes lets the restore go
  // ahead.
  ui.OnModal([](TForm& f) {
    EXPECT_EQ(f.Caption, kSection);
    f.ModalResult = mrYes;
  });
  Pick();
  EXPECT_TRUE(Untouched());
  // A restore closes the project once and opens it again afterwards, so the IDE ends with the same
  // project file.
  EXPECT_EQ(host->CloseCount(), 1);
  EXPECT_EQ(host->OpenedProjects().back(), example.Project());
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), example.Project());
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{kReplaced, "Files were succefully restored.|64"}));
  // Restore is mode 100, not BDE, so the stored ReplaceMode is false. The default of true makes a
  // missing value fail.
  EXPECT_FALSE(store.ReadBool(kSection, "ReplaceMode", true));
  EXPECT_EQ(store.ReadString(kSection, "LastUndo", ""), undo);

  // With backups gone nothing is copied back, each missing one is named, and the project is
  // open again all the same.
  ASSERT_TRUE(fs::remove(example.File("RBackup/Main.~pas")));
  ASSERT_TRUE(fs::remove(example.File("RBackup/OrderUtils.~pas")));
  const std::string before = example.Read("DataMod.pas");
  // With this warning off, only the wizard is queued and no restore confirmation is shown.
  store.WriteBool(kSection, "RestoreDirWarn", false);
  ui.OnModal(Walk(WizardChoice().Restore(undo)));
  Pick();
  // Every missing backup is named on its own line with the file it belongs to, under the error
  // icon, 16.
  EXPECT_EQ(Messages().back(), "Failed to restore files.\n\n" + example.File("Main.pas") +
                                   ": its backup \"" + example.File("RBackup/Main.~pas") +
                                   "\" is missing\n" + example.File("OrderUtils.pas") +
                                   ": its backup \"" + example.File("RBackup/OrderUtils.~pas") +
                                   "\" is missing|16");
  // DataMod.pas still has its backup, yet it stays converted, because a restore with missing
  // backups copies nothing back.
  EXPECT_EQ(example.Read("DataMod.pas"), before);
  EXPECT_EQ(host->CloseCount(), 2);
  EXPECT_EQ(TIDEUtils::GetProjectFileName(), example.Project());
}

TEST_F(ExpertTest, RestoreThatRaisesIsReportedAndReopensTheProject) {
  // A refused undo file: it names a file that no run converts, with a backup beside it.
  fs::create_directories(example.File("RBackup"));
  // An undo file holds one "original=backup" line per file, each ending in CRLF. Here it names
  // notes.txt, which no run converts.
  std::ofstream(example.File("RBackup/notes.~txt")) << "x";
  std::ofstream(example.File("RBackup/Refused.reu"))
      << example.File("notes.txt") << "=" << example.File("RBackup/notes.~txt") << "\r\n";
  store.WriteBool(kSection, "RestoreDirWarn", false);
  struct Case {
    const char* name;
    std::string undo;
    bool viaWizard;  // the wizard refuses an undo file that is not there
  };
  // The missing undo file goes to RunRestore directly, since the wizard itself refuses a file that
  // is not there.
  const Case cases[] = {{"unreadable", example.File("Missing.reu"), false},
                        {"refused", example.File("RBackup/Refused.reu"), true}};
  int closed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedUIServices local;
    TUIServicesScope localScope(local);
    if (c.viaWizard) {
      local.OnModal(Walk(WizardChoice().Restore(c.undo)));
      EXPECT_NO_THROW(Pick());
      // The wizard saved the undo file name even though the restore behind it failed.
      EXPECT_EQ(store.ReadString(kSection, "LastUndo", ""), c.undo);  // the settings were saved
    } else {
      EXPECT_NO_THROW(expert->RunRestore(c.undo));
    }
    // The expected text comes from the replacer's own Restore on the same undo file, which raises
    // the reason the expert reports.
    const std::string reason = RaisedBy([&] { replacers.BDEReplacer().Restore(c.undo); });
    EXPECT_FALSE(reason.empty());
    const auto boxes = local.EventsOf(TKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Failed to restore files.\n\n" + reason);
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONERROR);
    // Each failed restore still closes the project once and reopens it, so the count grows by one
    // per case.
    EXPECT_EQ(host->CloseCount(), ++closed);
    EXPECT_EQ(TIDEUtils::GetProjectFileName(), example.Project());
  }
}

TEST_F(ExpertTest, HideProjectFormsShowsTheSourceOfFormUnitsOnly) {
  // For each unit module, the first editor is its source and any second editor is its form.
  expert->HideProjectForms();
  std::vector<std::string> shown;
  for (const auto& m : host->UnitModules())
    if (m->Editors().front()->ShowCount() == 1)
      shown.push_back(fs::path(m->GetFileName()).filename().string());
  // OrderUtils has no form; the form editors themselves are never shown.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"DataMod.pas", "Main.pas", "Customers.pas", "Reports.pas"}));
  for (const auto& m : host->UnitModules()) {
    if (m->Editors().size() > 1) {
      // The form editors are never shown, only the source editors of units that have one.
      EXPECT_EQ(m->Editors()[1]->ShowCount(), 0);
    }
  }
}

// A project whose module names a test chooses freely, with the IDE's reloads recorded.
class NamedModulesIDE : public IOTAModuleServices, public IOTAActionServices {
 public:
  // A module entry whose file name and module name are both the string the test gives it.
  class Info : public IOTAModuleInfo {
   public:
    explicit Info(std::string n) : name(std::move(n)) {}
    void* QueryInterface(const TGUID& iid) override {
      return iid == IOTAModuleInfo::IID ? this : nullptr;
    }
    std::string GetFileName() override { return name; }
    std::string GetName() override { return name; }
    std::string name;
  };
  // One object serves as both the project group and its only project, so the group's active
  // project is the project itself.
  class Project : public IOTAProjectGroup, public IOTAProject {
   public:
    void* QueryInterface(const TGUID& iid) override {
      if (iid == IOTAProjectGroup::IID) return static_cast<IOTAProjectGroup*>(this);
      if (iid == IOTAProject::IID) return static_cast<IOTAProject*>(this);
      return nullptr;
    }
    std::string GetFileName() override { return fileName; }
    bool Save(bool, bool) override { return true; }
    bool Close() override { return true; }
    int GetModuleFileCount() override { return 0; }
    std::shared_ptr<IOTAEditor> GetModuleFileEditor(int) override { return nullptr; }
    int GetOwnerCount() override { return 0; }
    std::shared_ptr<IOTAProject> GetOwner(int) override { return nullptr; }
    // A weak self-pointer lets the project hand itself out as IOTAProject without owning itself.
    // It stays empty until the test sets it.
    std::shared_ptr<IOTAProject> GetActiveProject() override { return self.lock(); }
    int GetProjectCount() override { return 1; }
    std::shared_ptr<IOTAProject> GetProject(int) override { return self.lock(); }
    int GetModuleCount() override { return int(modules.size()); }
    // at() throws for an index outside the list. The count given above bounds the indices that
    // callers use.
    std::shared_ptr<IOTAModuleInfo> GetModule(int i) override { return modules.at(std::size_t(i)); }
    std::vector<std::shared_ptr<IOTAModuleInfo>> modules;
    std::weak_ptr<IOTAProject> self;
    std::string fileName;
  };
  void* QueryInterface(const TGUID& iid) override {
    if (iid == IOTAModuleServices::IID) return static_cast<IOTAModuleServices*>(this);
    if (iid == IOTAActionServices::IID) return static_cast<IOTAActionServices*>(this);
    return nullptr;
  }
  int GetModuleCount() override { return 1; }
  std::shared_ptr<IOTAModule> GetModule(int) override {
    // The aliasing constructor shares ownership with the project while pointing to its
    // IOTAProjectGroup base.
    return std::shared_ptr<IOTAModule>(project, static_cast<IOTAProjectGroup*>(project.get()));
  }
  bool OpenProject(const std::string&, bool) override { return true; }
  // Every reload request is recorded in the order received, so the test can check which names were
  // treated as Pascal units.
  bool ReloadFile(const std::string& f) override {
    reloaded.push_back(f);
    return true;
  }
  std::shared_ptr<Project> project = std::make_shared<Project>();
  std::vector<std::string> reloaded;
};

TEST_F(ExpertTest, OnlyPascalUnitsAreReloadedWhateverTheirCase) {
  auto ide = std::make_shared<NamedModulesIDE>();
  // The self-pointer shares ownership with the project and points to its IOTAProject base, so
  // GetActiveProject has something to hand out.
  ide->project->self =
      std::shared_ptr<IOTAProject>(ide->project, static_cast<IOTAProject*>(ide->project.get()));
  // A run locks the project's folder, so it must be one that exists.
  ide->project->fileName = example.File("P.dpr");
  // Only names that end in ".pas", in any case, count as Pascal units. A form, an empty name, the
  // project file, a near miss such as ".pa", a name with no dot and a ".bak" after ".pas" are all
  // skipped.
  for (const char* name : {"/p/Main.pas", "/p/MAIN.PAS", "/p/main.Pas", "/p/Main.dfm", "",
                           "/p/P.dpr", "/p/Main.pa", "/p/pas", "/p/Unit.pas.bak"})
    ide->project->modules.push_back(std::make_shared<NamedModulesIDE::Info>(name));
  // The test host replaces the fixture's host for this test. TearDown restores the services saved
  // in SetUp.
  BorlandIDEServices = std::shared_ptr<IOTAModuleServices>(ide, ide.get());

  // There is no wizard here, so the options are set directly: the project as destination, no
  // units, no log and no backup. That is why every count in the message is 0.
  TReplaceOptions& options = replacers.ReplaceOptions();
  options.Dest = sdProject;
  options.Units.clear();
  options.WriteLog = false;
  options.MakeBackup = false;
  store.WriteBool(kSection, "ReplaceProjWarn", false);
  // RunReplace is called directly with the BDE replacer. The stored false means no confirmation is
  // shown before the run.
  expert->RunReplace(replacers.BDEReplacer());
  EXPECT_EQ(ide->reloaded, (std::vector<std::string>{"/p/Main.pas", "/p/MAIN.PAS", "/p/main.Pas"}));
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Replace procedure was performed sucessfully.\n\n"
                                     "Files processed: 0, changed: 0, warnings: 0.|64"});
}

}  // namespace
}  // namespace vkr::testing
