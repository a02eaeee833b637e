/*
 * Tests the migration wizard form's settings logic through the WizardTest fixture: directory
 * histories, where the backup folder resolves and what is proposed, saving and loading settings in
 * the store under one section, and the replace summary text. Table-driven tests set form fields
 * directly and call one method. Flow tests step the shown form with Next and Back to check what
 * survives a page change. The last test covers the free text helpers for formatting, history text
 * and drive extraction.
 */
#include <gtest/gtest.h>

#include "WizardFixture.h"
#include "wizard/WizardText.h"

namespace vkr::testing {
namespace {

// Every store read and write in these tests uses this one section, so a save and a later load see
// the same keys.
const char* const kSection = "BDE/IBX Migration Wizard";

// Builds "/dir1" through "/dirN", which gives a full history list of a known size.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back("/dir" + std::to_string(i));
  return items;
}

TEST_F(WizardTest, AddToHistory) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string text;
    std::vector<std::string> after;
  };
  // Ten entries is the cap: adding "/new" to a full list puts it first and drops "/dir10", so the
  // expected list is "/new" followed by "/dir1".."/dir9".
  std::vector<std::string> full = Numbered(10);
  std::vector<std::string> cut = Numbered(9);
  cut.insert(cut.begin(), "/new");
  // Repeats are matched without regard to case ("/b" against "/B", "/DIR10" against "/dir10"). A
  // repeat leaves the list exactly as it was, neither moved to the front nor trimmed.
  const Case cases[] = {
      {"first entry", {}, "/a", {"/a"}},
      {"new goes first", {"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
      {"repeat keeps its place", {"/a", "/B", "/c"}, "/b", {"/a", "/B", "/c"}},
      {"empty adds nothing", {"/a"}, "", {"/a"}},
      {"cut at ten", full, "/new", cut},
      {"ten stay ten on a repeat", full, "/DIR10", full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWizardForm form;
    form.cbDirectory.Items = c.before;
    form.cbDirectory.Text = c.text;
    form.AddToHistory(form.cbDirectory);
    EXPECT_EQ(form.cbDirectory.Items, c.after);
  }
}

TEST_F(WizardTest, BackupFolderResolution) {
  struct Case {
    const char* typed;
    bool projectMode;
    const char* expected;
  };
  // A relative folder is joined to the project's folder in project mode and to the scan folder
  // otherwise. A drive or UNC path is kept as typed, ".." is not collapsed, and empty text yields
  // the base folder with its trailing backslash.
  const Case cases[] = {
      {"Backup", true, "C:\\App\\Backup"},
      {"D:\\Safe", true, "D:\\Safe"},
      {"\\\\srv\\share\\bk", true, "\\\\srv\\share\\bk"},
      {"", true, "C:\\App\\"},
      {"..\\Safe", true, "C:\\App\\..\\Safe"},
      {"Backup", false, "E:\\Src\\Backup"},
      {"", false, "E:\\Src\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TWizardForm form;
    form.PathRules = WindowsPathRules;
    form.FProjectFileName = "C:\\App\\App.dpr";
    form.cbDirectory.Text = "E:\\Src";
    (c.projectMode ? form.rbDestProject : form.rbDestFolder).SetChecked(true);
    form.cbBackupDir.Text = c.typed;
    EXPECT_EQ(form.GetBackupDir(), c.expected);
  }
}

TEST_F(WizardTest, BackupFolderProposalUntilTheUserChoosesOne) {
  OpenProject({"A.pas"});
  TWizardForm form;
  Show(form);
  Next(form);
  Next(form);
  Next(form);
  // After three pages the proposal is "RBackup" under the opened project's folder.
  const std::string proposed = (root / "App" / "RBackup").string();
  EXPECT_EQ(form.cbBackupDir.Text, proposed);
  // Going back to a folder proposes again below that folder.
  Back(form);
  Back(form);
  form.rbDestFolder.Click();
  Next(form);
  const std::string folder = MakeDir("Src");
  form.cbDirectory.UserSetText(folder);
  Next(form);
  EXPECT_EQ(form.cbBackupDir.Text, folder + "/RBackup");
  // Following the scan folder is still a proposal, so the flag stays false and later page changes
  // may replace it.
  EXPECT_FALSE(form.FBackupDirEdited);

  // Whether the folder is picked through the browse dialog or typed, it must survive a Back and
  // Next instead of being overwritten by a new proposal.
  for (bool browse : {true, false}) {
    SCOPED_TRACE(browse ? "browsed" : "typed");
    TWizardForm other;
    Show(other);
    Next(other);
    Next(other);
    Next(other);
    if (browse) {
      ui.AnswerDirectory("/mine");
      other.btBrowseBackFolder.Click();
    } else {
      other.cbBackupDir.UserSetText("/mine");
    }
    Back(other);
    Next(other);
    EXPECT_EQ(other.cbBackupDir.Text, "/mine");
  }
}

TEST_F(WizardTest, NothingStoredOpensInReplaceModeWithEmptyHistories) {
  TWizardForm form;
  form.cbDirectory.Items = {"stale"};
  form.edUndoFile.Text = "stale";
  // Position is captured so the test can prove that a load with nothing stored leaves the form
  // where it was and only asks for screen centring.
  const int left = form.Left, top = form.Top;
  form.LoadHistory(store, kSection);
  EXPECT_TRUE(form.rbModeReplace.Checked());
  EXPECT_FALSE(form.rbModeRestore.Checked());
  EXPECT_TRUE(form.cbDirectory.Items.empty());
  EXPECT_TRUE(form.cbBackupDir.Items.empty());
  EXPECT_EQ(form.edUndoFile.Text, "");
  EXPECT_EQ(form.Left, left);
  EXPECT_EQ(form.Top, top);
  EXPECT_EQ(form.Position, TPosition::poScreenCenter);
}

TEST_F(WizardTest, HistoryRoundTrip) {
  TWizardForm form;
  form.PathRules = WindowsPathRules;
  form.FProjectFileName = "C:\\App\\App.dpr";
  form.Left = 120;
  form.Top = 80;
  form.cbDirectory.Items = {"C:\\A", "C:\\B"};
  form.cbBackupDir.Items = {"D:\\Bk"};
  form.cbBackupDir.Text = "Bk";
  // LastUndo is the resolved backup folder plus "RExpert.reu": "Bk" in project mode becomes
  // "C:\App\Bk\RExpert.reu". Histories are stored as text with each entry ended by CRLF.
  form.SaveHistory(store, kSection);
  EXPECT_EQ(store.ReadString(kSection, "Left", ""), "120");
  EXPECT_EQ(store.ReadString(kSection, "Top", ""), "80");
  EXPECT_EQ(store.ReadString(kSection, "DirHistory", ""), "C:\\A\r\nC:\\B\r\n");
  EXPECT_EQ(store.ReadString(kSection, "BackDirHistory", ""), "D:\\Bk\r\n");
  EXPECT_TRUE(store.ReadBool(kSection, "ReplaceMode", false));
  EXPECT_EQ(store.ReadString(kSection, "LastUndo", ""), "C:\\App\\Bk\\RExpert.reu");

  TWizardForm next;
  next.LoadHistory(store, kSection);
  EXPECT_EQ(next.Left, 120);
  EXPECT_EQ(next.Top, 80);
  // Stored coordinates switch the form to designed placement so Left and Top are honoured.
  EXPECT_EQ(next.Position, TPosition::poDesigned);
  EXPECT_EQ(next.cbDirectory.Items, form.cbDirectory.Items);
  EXPECT_EQ(next.cbBackupDir.Items, form.cbBackupDir.Items);
  EXPECT_EQ(next.edUndoFile.Text, "C:\\App\\Bk\\RExpert.reu");
}

TEST_F(WizardTest, LastUndoIsEmptyWithoutBackup) {
  TWizardForm form;
  form.chMakeBackup.Checked = false;
  form.cbBackupDir.Text = "/bk";
  store.WriteString(kSection, "LastUndo", "/old/RExpert.reu");
  form.SaveHistory(store, kSection);
  EXPECT_TRUE(store.ValueExists(kSection, "LastUndo"));
  EXPECT_EQ(store.ReadString(kSection, "LastUndo", "<none>"), "");
  TWizardForm next;
  next.LoadHistory(store, kSection);
  EXPECT_EQ(next.edUndoFile.Text, "");
}

TEST_F(WizardTest, RestoreRunKeepsTheUndoFileItRestoredFrom) {
  // The backup folder of the replace pages is not part of a restore; the undo file is.
  OpenProject({"A.pas"});
  const std::string undo = MakeFile("Safe/RExpert.reu");
  TWizardForm form;
  Show(form);
  form.rbModeRestore.Click();
  Next(form);
  form.edUndoFile.UserSetText(undo);
  Next(form);
  form.btFinish.Click();
  form.SaveHistory(store, kSection);
  // The default of true means this passes only if false was actually written.
  EXPECT_FALSE(store.ReadBool(kSection, "ReplaceMode", true));
  EXPECT_EQ(store.ReadString(kSection, "LastUndo", ""), undo);
  TWizardForm next;
  next.LoadHistory(store, kSection);
  EXPECT_TRUE(next.rbModeRestore.Checked());
  EXPECT_EQ(next.edUndoFile.Text, undo);
}

TEST_F(WizardTest, ReplaceSummary) {
  struct Case {
    const char* name;
    bool project, backup, log, view;
    const char* expected;
    // Only the last case sets this, so the other brace lists may leave it out.
    bool complete = false;
  };
  const Case cases[] = {
      {"project, backup, log", true, true, true, false,
       "Mode: Replace BDE/IBX components\n\nScan destination: Current open project\n\n"
       "Backup dir: \"C:\\App\\RBackup\"\n\nWrite log file\n\nUnits list:\nMain.pas\nData.pas\n"},
      {"view log", true, false, true, true,
       "Mode: Replace BDE/IBX components\n\nScan destination: Current open project\n\n"
       "Write log file\n\nView log afer replace\n\nUnits list:\nMain.pas\nData.pas\n"},
      {"viewing without a log says nothing", false, true, false, true,
       "Mode: Replace BDE/IBX components\n\nScan destination: Folder \"E:\\Src\"\n\n"
       "Backup dir: \"E:\\Src\\RBackup\"\n\n"},
      {"complete conversion", false, false, false, false,
       "Mode: Replace BDE/IBX components\n\nScan destination: Folder \"E:\\Src\"\n\n"
       "Also complete uses clauses, descendant forms and connections\n\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWizardForm form;
    form.FOptions = &options;
    form.PathRules = WindowsPathRules;
    form.FProjectFileName = "C:\\App\\App.dpr";
    form.cbDirectory.Text = "E:\\Src";
    (c.project ? form.rbDestProject : form.rbDestFolder).SetChecked(true);
    // Only checked modules are listed, and only in project mode: Skip.pas never appears, and
    // folder scans print no units list.
    form.lbModules.Items = {{"Main.pas", true}, {"Skip.pas", false}, {"Data.pas", true}};
    form.chMakeBackup.Checked = c.backup;
    form.chWriteLog.Checked = c.log;
    form.chViewLog.Checked = c.view;
    form.chComplete.Checked = c.complete;
    // The backup line shows the default "RBackup" under the base folder, so the default is set
    // before the summary is built.
    form.SetDefaultBackupDir();
    form.BuildReplaceSummary();
    EXPECT_EQ(form.lSummary.Caption, c.expected);
  }
}

// Placeholders are filled in order from the strings given. "%%" yields one percent sign, and
// inserted text is not scanned again. Splitting accepts CRLF or LF, drops the trailing empty piece
// but keeps an inner blank line. Joining ends every entry with CRLF.
TEST(WizardText, FormatSplitAndDrive) {
  EXPECT_EQ(FormatText("%s Migration Wizard - Step %d of %d", {"Velkora", "2", "5"}),
            "Velkora Migration Wizard - Step 2 of 5");
  EXPECT_EQ(FormatText("100%% \"%s\"", {"50%s"}), "100% \"50%s\"");
  EXPECT_EQ(HistoryFromText("a\r\nb\nc\r\n"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(HistoryFromText("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(HistoryFromText("").empty());
  EXPECT_EQ(HistoryToText({"a", "b"}), "a\r\nb\r\n");
  struct Case {
    const char* path;
    const char* drive;
  };
  // Windows drives are a drive letter or "\\server\share". A bare server, a rooted path without a
  // drive, a relative path or an empty path all give an empty drive.
  for (const Case c :
       {Case{"C:\\App", "C:"}, Case{"d:", "d:"}, Case{"\\\\srv\\share\\bk", "\\\\srv\\share"},
        Case{"\\\\srv\\share", "\\\\srv\\share"}, Case{"\\\\srv", ""}, Case{"\\Root", ""},
        Case{"Backup", ""}, Case{"", ""}})
    EXPECT_EQ(ExtractFileDrive(c.path, WindowsPathRules), c.drive) << c.path;
  // Under POSIX rules an absolute path's drive is "/" and a relative path has none.
  EXPECT_EQ(ExtractFileDrive("/srv/backup", PosixPathRules), "/");
  EXPECT_EQ(ExtractFileDrive("backup", PosixPathRules), "");
}

}  // namespace
}  // namespace vkr::testing
