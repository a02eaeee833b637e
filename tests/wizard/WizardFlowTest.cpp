/*
 * Drives the migration wizard form page by page, as a user would, through the WizardTest fixture.
 * The fixture gives each test a fake IDE with a chosen project, dialogs that are scripted and
 * recorded as events, and Next/Back clicks wrapped in idle updates. The tests check the page order
 * and step captions of each mode, and the checks that keep a page open and show a message. They
 * also check how the unit list is built from the project's modules and the file system in use.
 * Finally, they check what Finish, Cancel and the browse buttons leave in the shared
 * TReplaceOptions.
 */
#include <gtest/gtest.h>

#include "WizardFixture.h"
#include "platform/FileSystem.h"
#include "support/MemFileSystem.h"
#include "support/ScriptedUIServices.h"

namespace vkr::testing {
namespace {

// Each case walks forward from the first page to the last, filling in whatever the current page
// needs for Next to pass. It records each page name and the tail of the caption, such as "2 of 5",
// and then walks back again.
TEST_F(WizardTest, PageSequencesAndCaptions) {
  struct Case {
    const char* name;
    bool restore, folder;
    std::vector<std::string> pages;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"restore",
       true,
       false,
       {"Step1Sheet", "Step2RestoreSheet", "FinalStepSheet"},
       {"1 of 3", "2 of 3", "3 of 3"}},
      {"project",
       false,
       false,
       {"Step1Sheet", "Step2ReplaceSheet", "Step3ProjSheet", "Step4Sheet", "FinalStepSheet"},
       {"1 of 5", "2 of 5", "3 of 5", "4 of 5", "5 of 5"}},
      {"folder",
       false,
       true,
       {"Step1Sheet", "Step2ReplaceSheet", "Step3DirSheet", "Step4Sheet", "FinalStepSheet"},
       {"1 of 5", "2 of 5", "3 of 5", "4 of 5", "5 of 5"}},
  };
  // The undo file and the folder are made once, before the loop, and every case reuses them.
  const std::string undo = MakeFile("Backup/RExpert.reu");
  const std::string folder = MakeDir("Sources");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OpenProject first destroys the previous FakeIDE, so each case starts with a fresh one.
    OpenProject({"Main.pas"});
    TWizardForm form;
    Show(form);
    if (c.restore) form.rbModeRestore.Click();
    // The last six characters of the caption, "1 of 5" or "1 of 3", hold the step count; this
    // relies on both numbers having one digit.
    std::vector<std::string> pages{PageOf(form)},
        steps{form.Caption.substr(form.Caption.size() - 6)};
    EXPECT_EQ(form.Caption.rfind("Velkora Migration Wizard - Step ", 0), 0u) << form.Caption;
    // The loop starts at 1 because the first page was recorded before it.
    for (std::size_t i = 1; i < c.pages.size(); ++i) {
      // The fields are filled before Next is pressed, on exactly the pages that would otherwise
      // refuse to move on.
      if (PageOf(form) == "Step2RestoreSheet") form.edUndoFile.UserSetText(undo);
      if (PageOf(form) == "Step2ReplaceSheet" && c.folder) form.rbDestFolder.Click();
      if (PageOf(form) == "Step3DirSheet") form.cbDirectory.UserSetText(folder);
      Next(form);
      pages.push_back(PageOf(form));
      steps.push_back(form.Caption.substr(form.Caption.size() - 6));
    }
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(steps, c.steps);
    // On the last page only Finish is enabled.
    EXPECT_FALSE(form.btNext.Enabled);
    EXPECT_TRUE(form.btFinish.Enabled);
    // Enter finishes on the last page, not the disabled "Next >".
    EXPECT_TRUE(form.btFinish.Default);
    EXPECT_FALSE(form.btNext.Default);
    // And back again, page by page, to the first.
    std::vector<std::string> back{PageOf(form)};
    while (PageOf(form) != "Step1Sheet") {
      Back(form);
      back.push_back(PageOf(form));
    }
    // The pages met going back are the forward sequence reversed.
    EXPECT_EQ(back, std::vector<std::string>(c.pages.rbegin(), c.pages.rend()));
    EXPECT_FALSE(form.btPrev.Enabled);
    EXPECT_FALSE(form.btFinish.Enabled);
    EXPECT_TRUE(form.btNext.Default);
    EXPECT_FALSE(form.btFinish.Default);
  }
  // No message appeared in any case, because each fill satisfied its page's check.
  EXPECT_TRUE(ui.Events().empty());
}

TEST_F(WizardTest, ChoosingRestoreChangesTheStepCountAtOnce) {
  OpenProject({});
  TWizardForm form;
  Show(form);
  // A project with no modules still counts as a project, so replace mode shows five steps.
  EXPECT_EQ(form.Caption, "Velkora Migration Wizard - Step 1 of 5");
  form.rbModeRestore.Click();
  EXPECT_EQ(form.Caption, "Velkora Migration Wizard - Step 1 of 3");
  form.rbModeReplace.Click();
  EXPECT_EQ(form.Caption, "Velkora Migration Wizard - Step 1 of 5");
  // Replace mode reads back as 0, and restore mode as ModeRestore.
  EXPECT_EQ(form.GetMode(), 0);
  form.rbModeRestore.Click();
  EXPECT_EQ(form.GetMode(), ModeRestore);
}

TEST_F(WizardTest, DestinationFollowsTheOpenProjectAndTheStoredDest) {
  struct Case {
    bool project;
    int dest;
    bool projectEnabled, projectChecked;
  };
  // With a project open, the stored Dest decides which button starts checked. Without a project,
  // the project button is disabled and the folder button is checked whatever Dest holds.
  for (const Case c : {Case{true, 0, true, true}, Case{true, 1, true, false},
                       Case{false, 0, false, false}, Case{false, 1, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "project " << c.project << " dest " << c.dest);
    if (c.project)
      OpenProject({"Main.pas"});
    else
      NoProject();
    options.Dest = std::uint8_t(c.dest);
    TWizardForm form;
    Show(form);
    // With no project open, FProjectFileName stays empty.
    EXPECT_EQ(form.FProjectFileName, c.project ? project : "");
    EXPECT_EQ(form.rbDestProject.Enabled, c.projectEnabled);
    EXPECT_EQ(form.rbDestProject.Checked(), c.projectChecked);
    EXPECT_EQ(form.rbDestFolder.Checked(), !c.projectChecked);
    // Clicking the project button leaves it checked only when it is enabled; a disabled button
    // does not react.
    form.rbDestProject.Click();  // a disabled button cannot be chosen
    EXPECT_EQ(form.rbDestProject.Checked(), c.projectEnabled);
  }
}

TEST_F(WizardTest, FormShowTakesTheOptions) {
  OpenProject({});
  options.Directory = "/src/app";
  options.IncludeSubDirs = true;
  options.MakeBackup = false;
  options.WriteLog = false;
  options.ViewLog = true;
  options.CompleteConversion = true;
  TWizardForm form;
  // Text left in the backup box before Show is cleared by FormShow.
  form.cbBackupDir.Text = "left over";
  Show(form);
  EXPECT_EQ(form.cbDirectory.Text, "/src/app");
  EXPECT_TRUE(form.chSubDirs.Checked);
  EXPECT_FALSE(form.chMakeBackup.Checked);
  EXPECT_FALSE(form.chWriteLog.Checked);
  EXPECT_TRUE(form.chViewLog.Checked);
  EXPECT_TRUE(form.chComplete.Checked);
  EXPECT_EQ(form.cbBackupDir.Text, "");
  EXPECT_EQ(PageOf(form), "Step1Sheet");
}

TEST_F(WizardTest, RestorePageRefusesAnEmptyOrMissingUndoFile) {
  OpenProject({});
  TWizardForm form;
  Show(form);
  form.rbModeRestore.Click();
  Next(form);
  ASSERT_EQ(PageOf(form), "Step2RestoreSheet");
  EXPECT_FALSE(form.btNext.Enabled);
  // Next is disabled, so the click moves nothing and shows no message.
  Next(form);  // disabled: nothing happens, no message
  EXPECT_EQ(PageOf(form), "Step2RestoreSheet");
  EXPECT_TRUE(ui.Events().empty());

  const std::string missing = (root / "nowhere" / "RExpert.reu").string();
  form.edUndoFile.UserSetText(missing);
  // Any text in the field enables Next. Whether the file exists is checked only when Next is
  // pressed.
  form.Idle();
  EXPECT_TRUE(form.btNext.Enabled);
  Next(form);
  EXPECT_EQ(PageOf(form), "Step2RestoreSheet");
  ASSERT_EQ(ui.Events().size(), 1u);
  const auto& box = ui.Events()[0];
  EXPECT_EQ(box.Kind, TKind::MessageBox);
  EXPECT_EQ(box.Text, "Undo file \"" + missing + "\" does not exist.");
  EXPECT_EQ(box.Caption, "BDE/IBX Migration Wizard");
  EXPECT_EQ(box.Flags, MB_OK | MB_ICONINFORMATION);
  // After the message, focus goes back to the field that was refused.
  EXPECT_TRUE(form.edUndoFile.Focused());

  // A folder is not an undo file.
  form.edUndoFile.UserSetText(MakeDir("Backup"));
  // A folder path is refused just as a missing file is.
  Next(form);
  EXPECT_EQ(PageOf(form), "Step2RestoreSheet");

  const std::string undo = MakeFile("Backup/RExpert.reu");
  form.edUndoFile.UserSetText(undo);
  Next(form);
  EXPECT_EQ(PageOf(form), "FinalStepSheet");
  EXPECT_EQ(form.Caption, "Velkora Migration Wizard - Step 3 of 3");
  // The summary names the mode, then the quoted undo file, each followed by a blank line.
  EXPECT_EQ(form.lSummary.Caption,
            "Mode: Restore original files from backup\n\nUndo file: \"" + undo + "\"\n\n");
}

TEST_F(WizardTest, FolderPageRefusesAnEmptyOrMissingFolder) {
  // With no project, the folder destination is already chosen, so two presses of Next reach the
  // folder page.
  NoProject();
  TWizardForm form;
  Show(form);
  Next(form);
  Next(form);
  ASSERT_EQ(PageOf(form), "Step3DirSheet");
  EXPECT_FALSE(form.btNext.Enabled);
  const std::string missing = (root / "gone").string();
  form.cbDirectory.UserSetText(missing);
  Next(form);
  EXPECT_EQ(PageOf(form), "Step3DirSheet");
  ASSERT_EQ(ui.Events().size(), 1u);
  EXPECT_EQ(ui.Events()[0].Text, "Target directory \"" + missing + "\" does not exist.");
  EXPECT_EQ(ui.Events()[0].Caption, "BDE/IBX Migration Wizard");
  EXPECT_EQ(ui.Events()[0].Flags, MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(form.cbDirectory.Focused());
  // An existing file is not accepted as the target folder.
  form.cbDirectory.UserSetText(MakeFile("file.txt"));  // a file is not a folder
  Next(form);
  EXPECT_EQ(PageOf(form), "Step3DirSheet");
  form.cbDirectory.UserSetText(MakeDir("src"));
  Next(form);
  EXPECT_EQ(PageOf(form), "Step4Sheet");
}

TEST_F(WizardTest, UnitListShowsPascalUnitsWithoutFolders) {
  // Relative names are made on disk under App, the empty name stays empty, and MakeFile's result
  // is already absolute. Only names whose extension is .pas, in any letter case, are listed;
  // "Report.dfm", "Readme.pas.txt", "pas" and "" are left out.
  OpenProject({"Main.pas", "Sub/DATA.PAS", "", "Report.dfm", "Calc.Pas", MakeFile("other/x.pAs"),
               "Readme.pas.txt", "pas"});
  TWizardForm form;
  Show(form);
  Next(form);
  Next(form);
  ASSERT_EQ(PageOf(form), "Step3ProjSheet");
  std::vector<std::string> names;
  // Every listed unit starts checked.
  for (const auto& item : form.lbModules.Items) {
    names.push_back(item.Text);
    EXPECT_TRUE(item.Checked) << item.Text;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Main.pas", "DATA.PAS", "Calc.Pas", "x.pAs"}));
}

TEST_F(WizardTest, UnitsNotOnDiskAreMarkedAndCannotBeTicked) {
  // Whether a unit is there is asked of the file system in use, here one in memory.
  TMemFileSystem mem;
  // For the life of fsScope, existence checks go to mem instead of the real disk.
  TFileSystemScope fsScope(mem);
  ASSERT_EQ(mem.MakeDir("/p"), TMakeDirResult::Created);
  ASSERT_TRUE(mem.WriteFile("/p/Main.pas", "unit Main;"));
  // Far.pas and Gone.pas are never written, so only Main, Data and Extra exist in mem.
  for (const char* unit : {"/p/Main.pas", "/p/Data.pas", "/p/Extra.pas"})
    ASSERT_TRUE(mem.WriteFile(unit, "unit X;"));
  // FakeIDE is built directly rather than through OpenProject, so nothing is made on the real
  // disk.
  FakeIDE fake("/p/P.dpr",
               {"/p/Main.pas", "/srv/lib/Far.pas", "/p/Data.pas", "/p/Gone.pas", "/p/Extra.pas"});
  TWizardForm form;
  Show(form);
  Next(form);
  Next(form);
  ASSERT_EQ(PageOf(form), "Step3ProjSheet");
  auto lines = [&] {
    std::vector<std::string> out;
    for (const auto& item : form.lbModules.Items)
      out.push_back(item.Text + (item.Checked ? " [x]" : " [ ]") + (item.Enabled ? "" : " off") +
                    (item.Note.empty() ? "" : " (" + item.Note + ")"));
    return out;
  };
  // Units keep the project's order. The missing ones are unticked, disabled and noted "not found".
  const std::vector<std::string> shown = {"Main.pas [x]", "Far.pas [ ] off (not found)",
                                          "Data.pas [x]", "Gone.pas [ ] off (not found)",
                                          "Extra.pas [x]"};
  EXPECT_EQ(lines(), shown);

  // Deselect all and select all leave the missing units unticked.
  form.btDeselect.Click();
  form.btSelect.Click();
  EXPECT_EQ(lines(), shown);
  // SetItemChecked returns false for a disabled item and leaves it as it was.
  EXPECT_FALSE(form.lbModules.SetItemChecked(1, true));
  EXPECT_TRUE(form.lbModules.SetItemChecked(4, false));
  EXPECT_EQ(lines()[1], "Far.pas [ ] off (not found)");
  EXPECT_EQ(lines()[4], "Extra.pas [ ]");

  Next(form);
  Next(form);
  ASSERT_EQ(PageOf(form), "FinalStepSheet");
  form.btFinish.Click();
  // The ticked units, then the ones not on disk, which the run is to skip.
  EXPECT_EQ(options.Units, "Main.pas\r\nData.pas\r\nFar.pas\r\nGone.pas\r\n");
  // SkipMissing is set because two of the units are not on disk.
  EXPECT_TRUE(options.SkipMissing);
}

TEST_F(WizardTest, UnitCheckMarksSurviveGoingBackAndSwitchingDestination) {
  OpenProject({"A.pas", "B.pas", "C.pas"});
  TWizardForm form;
  Show(form);
  Next(form);
  Next(form);
  // B is unticked on the unit page before going back.
  form.lbModules.Items[1].Checked = false;
  Back(form);
  form.rbDestFolder.Click();
  form.cbDirectory.UserSetText(MakeDir("elsewhere"));
  Next(form);
  // Folder mode leads to the folder page, not the unit page.
  EXPECT_EQ(PageOf(form), "Step3DirSheet");
  Back(form);
  form.rbDestProject.Click();
  Next(form);
  // After switching back to the project destination, the list still holds three units and B is
  // still unticked.
  ASSERT_EQ(form.lbModules.Items.size(), 3u);
  EXPECT_TRUE(form.lbModules.Items[0].Checked);
  EXPECT_FALSE(form.lbModules.Items[1].Checked);
  EXPECT_TRUE(form.lbModules.Items[2].Checked);
}

TEST_F(WizardTest, StepThreeNeedsACheckedUnit) {
  // Three ways to reach the unit page with nothing checked: no .pas module at all, only a unit
  // that is not on disk, or every unit deselected by hand.
  enum Kind { NoUnits, NoneOnDisk, AllDeselected };
  for (Kind kind : {NoUnits, NoneOnDisk, AllDeselected}) {
    SCOPED_TRACE(kind);
    const bool empty = kind != AllDeselected;
    // Main.dfm is not a unit, and the absolute Lib/A.pas is never made on disk.
    OpenProject(kind == NoUnits      ? std::vector<std::string>{"Main.dfm"}
                : kind == NoneOnDisk ? std::vector<std::string>{(root / "Lib" / "A.pas").string()}
                                     : std::vector<std::string>{"A.pas"});
    // Each pass records its messages in its own local services, so the count of one is per pass.
    TScriptedUIServices local;
    TUIServicesScope scope(local);
    TWizardForm form;
    Show(form);
    Next(form);
    Next(form);
    if (!empty) {
      form.btDeselect.Click();
      EXPECT_FALSE(form.lbModules.Items[0].Checked);
    }
    Next(form);
    EXPECT_EQ(PageOf(form), "Step3ProjSheet");
    ASSERT_EQ(local.Events().size(), 1u);
    // This refusal uses MessageDlg, not the MessageBox used on the other pages.
    EXPECT_EQ(local.Events()[0].Kind, TKind::MessageDlg);
    EXPECT_EQ(local.Events()[0].Text, "At least one unit should be selected.");
    EXPECT_EQ(local.Events()[0].DlgType, TMsgDlgType::mtInformation);
    EXPECT_EQ(local.Events()[0].Flags, mbOK);
    EXPECT_TRUE(form.lbModules.Focused());
    // After re-selecting, the same Next goes through to the options page.
    if (!empty) {
      form.btSelect.Click();
      Next(form);
      EXPECT_EQ(PageOf(form), "Step4Sheet");
    }
  }
}

TEST_F(WizardTest, OptionControlsFollowTheirCheckBoxes) {
  OpenProject({"A.pas"});
  TWizardForm form;
  Show(form);
  EXPECT_TRUE(form.cbBackupDir.Enabled);
  // Unticking the backup box disables its label, folder box and browse button once Idle has run.
  form.chMakeBackup.Click();
  form.Idle();
  EXPECT_FALSE(form.chMakeBackup.Checked);
  for (TControl* c : std::initializer_list<TControl*>{&form.lBackupFolder, &form.cbBackupDir,
                                                      &form.btBrowseBackFolder})
    EXPECT_FALSE(c->Enabled) << c->Name;
  form.chWriteLog.Click();
  form.Idle();
  // Without a log written there is nothing to view, so the view option and its note are disabled.
  EXPECT_FALSE(form.chViewLog.Enabled);
  EXPECT_FALSE(form.lblLogNote.Enabled);
  form.chWriteLog.Click();
  form.chMakeBackup.Click();
  form.Idle();
  EXPECT_TRUE(form.chViewLog.Enabled && form.lblLogNote.Enabled && form.cbBackupDir.Enabled &&
              form.btBrowseBackFolder.Enabled && form.lBackupFolder.Enabled);
}

TEST_F(WizardTest, FinishInProjectModeKeepsOnlyCheckedUnits) {
  OpenProject({"Main.pas", "Data.pas", "Extra.pas", "Last.pas"});
  options.Directory = "/old";
  options.Units = "old\r\n";
  // The leftover value must be cleared, since every unit of this project exists on disk.
  options.SkipMissing = true;  // left from a run that had units not on disk
  TWizardForm form;
  Show(form);
  Next(form);
  Next(form);
  // Extra.pas is unticked, so it is missing from Units below.
  form.lbModules.Items[2].Checked = false;
  Next(form);
  Next(form);
  ASSERT_EQ(PageOf(form), "FinalStepSheet");
  form.btFinish.Click();
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_EQ(options.Dest, 0);
  EXPECT_EQ(options.Units, "Main.pas\r\nData.pas\r\nLast.pas\r\n");
  EXPECT_FALSE(options.SkipMissing);
  // Finish also removes the unticked unit from the list.
  ASSERT_EQ(form.lbModules.Items.size(), 3u);
  // In project mode, Directory keeps its old value.
  EXPECT_EQ(options.Directory, "/old");
  // The backup folder defaults to RBackup inside the project's folder.
  EXPECT_EQ(options.BackupDir, (root / "App" / "RBackup").string());
  // The directory and backup boxes get the chosen values added to their history lists.
  EXPECT_EQ(form.cbDirectory.Items, std::vector<std::string>{"/old"});
  EXPECT_EQ(form.cbBackupDir.Items, std::vector<std::string>{options.BackupDir});
}

TEST_F(WizardTest, FinishInFolderModeLeavesUnitsAlone) {
  OpenProject({"Main.pas"});
  options.Units = "Kept.pas\r\n";
  TWizardForm form;
  Show(form);
  Next(form);
  // The destination is switched to a folder on the second page.
  form.rbDestFolder.Click();
  Next(form);
  const std::string folder = MakeDir("Sources");
  form.cbDirectory.UserSetText(folder);
  form.chSubDirs.Click();
  Next(form);
  form.chMakeBackup.Click();
  form.chViewLog.Click();
  EXPECT_FALSE(form.chComplete.Checked) << "the specified conversion unless asked for";
  form.chComplete.Click();
  Next(form);
  form.btFinish.Click();
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_EQ(options.Dest, 1);
  // Units keep their old value, since no unit list was used.
  EXPECT_EQ(options.Units, "Kept.pas\r\n");
  EXPECT_EQ(options.Directory, folder);
  EXPECT_TRUE(options.IncludeSubDirs);
  EXPECT_FALSE(options.MakeBackup);
  EXPECT_TRUE(options.WriteLog);
  EXPECT_TRUE(options.ViewLog);
  EXPECT_TRUE(options.CompleteConversion);
  // The backup folder is still set, to RBackup inside the chosen folder, even though no backup was
  // asked for.
  EXPECT_EQ(options.BackupDir, folder + "/RBackup");
}

TEST_F(WizardTest, CancelLeavesTheOptionsUnchanged) {
  OpenProject({"Main.pas"});
  options.Directory = "/keep";
  // The three handlers are queued and used by the three ShowModal calls in order: the Cancel
  // button, the Escape key and the close box.
  ui.OnModal([](TForm& f) {
    auto& form = dynamic_cast<TWizardForm&>(f);
    form.btNext.Click();
    form.rbDestFolder.Click();
    // The first handler changes the directory before cancelling. The check below shows that this
    // change never reaches the options.
    form.cbDirectory.UserSetText("/changed");
    form.btCancel.Click();
  });
  ui.OnModal([](TForm& f) { f.PressEscape(); });
  ui.OnModal([](TForm& f) { f.CloseBox(); });
  for (int i = 0; i < 3; ++i) {
    TWizardForm form;
    form.FOptions = &options;
    form.FProductName = "Velkora";
    // Each of the three ways of closing returns mrCancel.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_TRUE(form.lbModules.Items.empty());  // FormClose
  }
  // Directory and Dest are still what they were before the three runs.
  EXPECT_EQ(options.Directory, "/keep");
  EXPECT_EQ(options.Dest, 0);
}

TEST_F(WizardTest, BrowseHandlers) {
  NoProject();
  TWizardForm form;
  Show(form);
  form.edUndoFile.Text = "/srv/backup/RExpert.reu";
  // std::nullopt acts as a cancelled dialog, and the field keeps its text.
  ui.AnswerOpenFile(std::nullopt);
  form.btRestoreBrowse.Click();
  EXPECT_EQ(form.edUndoFile.Text, "/srv/backup/RExpert.reu");
  ui.AnswerOpenFile("/other/RExpert.reu");
  form.btRestoreBrowse.Click();
  EXPECT_EQ(form.edUndoFile.Text, "/other/RExpert.reu");
  auto opens = ui.EventsOf(TKind::OpenDialog);
  ASSERT_EQ(opens.size(), 2u);
  // The open dialog starts in the folder of the path already in the field.
  EXPECT_EQ(opens[0].InitialDir, "/srv/backup");
  EXPECT_EQ(opens[0].Filter, "Undo files (*.reu)|*.reu|All files (*.*)|*.*");
  EXPECT_TRUE(form.OpenDialog.FileMustExist && form.OpenDialog.PathMustExist &&
              form.OpenDialog.HideReadOnly && form.OpenDialog.EnableSizing);

  ui.AnswerDirectory(std::nullopt);
  form.btBrowseFolder.Click();
  // A cancelled folder dialog leaves the empty directory box empty.
  EXPECT_EQ(form.cbDirectory.Text, "");
  ui.AnswerDirectory("/src");
  form.btBrowseFolder.Click();
  EXPECT_EQ(form.cbDirectory.Text, "/src");
  // Browsing for the source folder does not mark the backup folder as edited; only choosing a
  // backup folder does.
  EXPECT_FALSE(form.FBackupDirEdited);
  ui.AnswerDirectory(std::nullopt);
  form.btBrowseBackFolder.Click();
  EXPECT_FALSE(form.FBackupDirEdited);
  ui.AnswerDirectory("/safe");
  form.btBrowseBackFolder.Click();
  EXPECT_EQ(form.cbBackupDir.Text, "/safe");
  EXPECT_TRUE(form.FBackupDirEdited);
  for (const auto& browse : ui.EventsOf(TKind::SelectDirectory)) {
    EXPECT_EQ(browse.Caption, "Select directory");
    // Every folder dialog starts with no initial folder.
    EXPECT_EQ(browse.InitialDir, "");
  }
}

TEST_F(WizardTest, SetNamesFillsTheWelcomeText) {
  TWizardForm form;
  // The two names are filled into the welcome text, and FormShow is not needed for that.
  form.SetNames("BDE/IBX", "Velkora");
  EXPECT_EQ(form.Label2.Caption,
            "Wizard facilitates converting your application to Velkora. It replaces all standard "
            "BDE/IBX components to corresponding Velkora components. You may need to make some "
            "changes manually to compile your application successfully.");
}

}  // namespace
}  // namespace vkr::testing
