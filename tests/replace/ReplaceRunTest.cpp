/*
 * Runs TComponentReplacer over an in-memory file system that a fault injector wraps and records,
 * and checks what each run leaves behind: converted files, backups, the RExpert.reu list of
 * original=backup pairs, the log's entries in order, the busy indicator's phases and whether the
 * log is opened. The fixture installs the file system and the indicator through scope objects, and
 * swaps the shell opener for one that records file names. Error cases inject failures by operation
 * and path, then expect the originals untouched, no temporary folder left, and one start and one
 * stop of the indicator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "host/HostIDE.h"
#include "host/ShellExecute.h"
#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

// Uses DBTables, declares a TQuery field and names its form by {$R *.DFM}; the first test's log
// gives it 2 change(s).
const char* const kMainPas =
    "unit Main;\r\ninterface\r\nuses Forms, DBTables;\r\ntype TMain = class(TForm)\r\n"
    "  Q: TQuery;\r\nend;\r\nimplementation\r\n{$R *.DFM}\r\nend.\r\n";
// The form's TQuery object has a property spread over two lines.
const char* const kMainDfm =
    "object Main: TMain\r\n  Left = 8\r\n  object Q: TQuery\r\n    SQL.Strings = (\r\n"
    "      'select 1')\r\n  end\r\nend\r\n";
// Holds nothing to replace, so it is logged as No changes and never written back.
const char* const kPlainPas = "unit Plain;\r\ninterface\r\nuses SysUtils;\r\nend.\r\n";

// Counts StartWait and StopWait calls and records each phase as name:total. A test can then check
// that a run starts and stops the indicator once, and that progress stays within each phase's
// announced total.
struct CountingIndicator : TBusyIndicator {
  int Starts = 0, Stops = 0;
  std::vector<std::string> Phases;  // "name:total"
  std::size_t PhaseTotal = 0;
  bool TotalsFixed = true;  // every report of a phase had its total and Done <= Total
  void StartWait() override { ++Starts; }
  void StopWait() override { ++Stops; }
  void BeginPhase(const std::string& Name, std::size_t Total) override {
    Phases.push_back(Name + ":" + std::to_string(Total));
    PhaseTotal = Total;
  }
  void Progress(std::size_t Done, std::size_t Total, const std::string&) override {
    // The && keeps the flag false from the first report that differs from the phase's total or
    // passes it.
    TotalsFixed = TotalsFixed && Total == PhaseTotal && Done <= Total;
  }
};

// A replace run over an in-memory disk: /src holds the files, /bak the backups, /tmp the
// temporary folders. Every file operation passes the fault injector.
class ReplaceRunTest : public ::testing::Test {
 public:
  ReplaceRunTest() {
    R.AddClass("TQuery", "TVKRQuery");
    R.AddClass("TDatabase", "TVKRConnection");
    // A fixed clock makes the time-stamp line read Created at: NOW, which LogEntries drops.
    R.Log().Clock = [] { return std::string("NOW"); };
    for (const char* D : {"/tmp", "/src", "/src/Sub"}) Mem.MakeDir(D, nullptr);
    // The temporary folder on a volume of its own, as it often is: rewritten files are copied
    // beside their originals and renamed over them.
    Mem.MountVolume("/tmp");
    Put("/src/Main.pas", kMainPas);
    Put("/src/Main.DFM", kMainDfm);
    Put("/src/Plain.pas", kPlainPas);
    // Holds the class name, but a .txt file is not processed in folder mode.
    Put("/src/Notes.txt", "TQuery");
    // Reached only when IncludeSubDirs is set.
    Put("/src/Sub/Deep.pas", "unit Deep; var Q: TQuery; end.");
    Options.Dest = sdFolder;
    Options.Directory = "/src";
    Options.BackupDir = "/bak";
    // SetShellOpener returns the opener it replaces. The destructor puts that opener back, so the
    // recording lambda, which captures this, does not outlive the fixture.
    Previous = SetShellOpener([this](const std::string& F) {
      Opened.push_back(F);
      return true;
    });
  }
  ~ReplaceRunTest() override { SetShellOpener(Previous); }

  // Every file written here is remembered, so tests can check after a run that originals are
  // unchanged.
  void Put(const std::string& Path, const std::string& Text) {
    Mem.WriteFile(Path, Text);
    Originals[Path] = Text;
  }
  // The log's entries, heading and time stamp left out.
  std::vector<std::string> LogEntries(const std::string& Path) {
    std::vector<std::string> Out;
    std::istringstream In(Mem.Contents(Path));
    std::string L;
    std::getline(In, L);
    // getline splits only at LF, so each line keeps the CR of its CRLF ending. The heading is
    // compared with the CR still on; later lines have it removed.
    EXPECT_EQ(L, "BDE/IBX Migration Wizard log\r");
    while (std::getline(In, L)) {
      if (!L.empty() && L.back() == '\r') L.pop_back();
      if (!L.empty() && L != "Created at: NOW") Out.push_back(L);
    }
    return Out;
  }
  // Paths of the user's folder that the run wrote to (created, copied or renamed onto).
  std::vector<std::string> UserWrites() {
    std::vector<std::string> W;
    for (const auto& C : Fault.Calls()) {
      // A Create writes at Path; a Copy or Rename writes at its destination, Path2.
      const std::string& Target = C.Op == TFileOp::Create ? C.Path : C.Path2;
      if ((C.Op == TFileOp::Create || C.Op == TFileOp::Copy || C.Op == TFileOp::Rename) &&
          Target.rfind("/src/", 0) == 0 && Target != "/src/Wiz_Log.txt")
        W.push_back(Target);
    }
    return W;
  }
  bool TempLeft() {
    for (const auto& P : Mem.Paths())
      if (P.rfind("/tmp/", 0) == 0) return true;
    return false;
  }
  bool Untouched(const std::string& Path) { return Mem.Contents(Path) == Originals[Path]; }

  // Declared in this order so that Fault wraps Mem and Scope installs Fault. Members are destroyed
  // in reverse order, so the scope ends before the file systems it refers to.
  TMemFileSystem Mem;
  TFaultFileSystem Fault{Mem};
  TFileSystemScope Scope{Fault};
  CountingIndicator Busy;
  TBusyIndicatorScope BusyScope{&Busy};
  TReplaceOptions Options{"BDE/IBX"};
  // Tests change Options after R is built, including by assigning it anew, and expect each run to
  // follow those changes, so R works from this member.
  TComponentReplacer R{FormParserClass(), "DBTables", ", VKR", Options};
  std::map<std::string, std::string> Originals;
  std::vector<std::string> Opened;
  TShellOpener Previous;
};

TEST_F(ReplaceRunTest, FolderModeRewritesChangedFilesOnlyAndLogsInOrder) {
  ASSERT_TRUE(R.Replace());
  EXPECT_EQ(LogEntries("/src/Wiz_Log.txt"),
            (std::vector<std::string>{
                "Initializing unit list", "Creating backup folder", "Allocating temporary folder",
                "Processing file: /src/Main.pas", "2 change(s)", "Processing file: /src/Plain.pas",
                "No changes", "Processing file: /src/Main.DFM", "1 change(s)",
                "Replacing original files with changed versions", "Backup file: /bak/RExpert.reu",
                "Removing temporary folder", "Replace procedure was performed sucessfully."}));
  EXPECT_NE(Mem.Contents("/src/Main.pas").find("Q: TVKRQuery;"), std::string::npos);
  EXPECT_NE(Mem.Contents("/src/Main.DFM").find("TVKRQuery"), std::string::npos);
  // Each backup keeps the file name with a tilde before the extension and holds the text as it was
  // before the run.
  EXPECT_EQ(Mem.Contents("/bak/Main.~pas"), kMainPas);
  EXPECT_EQ(Mem.Contents("/bak/Main.~DFM"), kMainDfm);
  // One original=backup pair for each changed file, in processing order; Plain.pas is unchanged
  // and has none.
  EXPECT_EQ(Mem.Contents("/bak/RExpert.reu"),
            "/src/Main.pas=/bak/Main.~pas\r\n/src/Main.DFM=/bak/Main.~DFM\r\n");
  // Unchanged files, other extensions and subfolders are left alone.
  EXPECT_EQ(UserWrites(), (std::vector<std::string>{"/src/.Main.pas.vkrnew~", "/src/Main.pas",
                                                    "/src/.Main.DFM.vkrnew~", "/src/Main.DFM"}));
  EXPECT_TRUE(Untouched("/src/Sub/Deep.pas"));
  EXPECT_FALSE(TempLeft());
  // The work list is empty after the run, while the undo list keeps the two replaced files.
  EXPECT_EQ(R.Files().Count(), 0);
  EXPECT_EQ(R.UndoList().Count(), 2);
  EXPECT_EQ(Busy.Starts, 1);
  EXPECT_EQ(Busy.Stops, 1);
  // ViewLog is off by default, so nothing is opened.
  EXPECT_TRUE(Opened.empty());
}

TEST_F(ReplaceRunTest, SubfoldersAreMirroredIntoTempAndBackups) {
  Options.IncludeSubDirs = true;
  ASSERT_TRUE(R.Replace());
  EXPECT_EQ(Mem.Contents("/src/Sub/Deep.pas"), "unit Deep; var Q: TVKRQuery; end.");
  EXPECT_EQ(Mem.Contents("/bak/Sub/Deep.~pas"), "unit Deep; var Q: TQuery; end.");
  bool SawTempSub = false;
  // A Create under the temporary folder for Sub/Deep.pas shows that the subfolder was mirrored
  // there.
  for (const auto& C : Fault.Calls())
    if (C.Op == TFileOp::Create && C.Path.find("/Sub/Deep.pas") != std::string::npos &&
        C.Path.rfind("/tmp/$DS", 0) == 0)
      SawTempSub = true;
  EXPECT_TRUE(SawTempSub);
  EXPECT_FALSE(TempLeft());
}

TEST_F(ReplaceRunTest, ASecondRunFindsTheTreeAsItIsThen) {
  // A run learns which folders it made and what a folder lists; the next run of the same
  // replacer must not trust that: here the backups and the temporary folder are gone, and a
  // form found only by its letter case has come into a folder listed before.
  Options.IncludeSubDirs = true;
  // Deep.pas names *.DFM while the form on disk is Deep.dfm, so the form is found only when letter
  // case is ignored.
  Put("/src/Sub/Deep.pas", "unit Deep; var Q: TQuery;\r\n{$R *.DFM}\r\nend.");
  Put("/src/Sub/Deep.dfm", "object Deep: TDeep\r\n  object Q: TQuery\r\n  end\r\nend\r\n");
  ASSERT_TRUE(R.Replace());
  EXPECT_NE(Mem.Contents("/src/Sub/Deep.dfm").find("TVKRQuery"), std::string::npos);
  // With every backup and both folders gone, the second run finds no backup folder even though the
  // first run made one.
  for (const char* F : {"/bak/Sub/Deep.~pas", "/bak/Sub/Deep.~dfm", "/bak/Main.~pas",
                        "/bak/Main.~DFM", "/bak/RExpert.reu", "/bak/RExpert.sum"})
    ASSERT_TRUE(Mem.RemoveFile(F)) << F;
  ASSERT_TRUE(Mem.RemoveDir("/bak/Sub"));
  ASSERT_TRUE(Mem.RemoveDir("/bak"));
  // New files appear in Sub, a folder the first run had already listed.
  Put("/src/Sub/Two.pas", "unit Two; var Q: TQuery;\r\n{$R *.DFM}\r\nend.");
  Put("/src/Sub/Two.dfm", "object Two: TTwo\r\n  object Q: TQuery\r\n  end\r\nend\r\n");

  ASSERT_TRUE(R.Replace());
  EXPECT_NE(Mem.Contents("/src/Sub/Two.dfm").find("TVKRQuery"), std::string::npos);
  // These backups need a /bak/Sub that the second run must create again.
  EXPECT_EQ(Mem.Contents("/bak/Sub/Two.~dfm"), Originals["/src/Sub/Two.dfm"]);
  EXPECT_EQ(Mem.Contents("/bak/Sub/Two.~pas"), Originals["/src/Sub/Two.pas"]);
  EXPECT_FALSE(TempLeft());
}

TEST_F(ReplaceRunTest, FoldersNamedLikeUnitsAreNoUnits) {
  // A folder whose name ends in .pas, with another such folder inside it, must be neither listed
  // as a unit nor entered.
  Mem.MakeDir("/src/Old.pas", nullptr);
  Mem.MakeDir("/src/Old.pas/Inner.pas", nullptr);
  for (bool Recurse : {false, true}) {
    Options.IncludeSubDirs = Recurse;
    // Builds the work list that Files returns without converting anything.
    R.InitUnitList();
    std::vector<std::string> Want{"/src/Main.pas", "/src/Plain.pas"};
    if (Recurse) Want.push_back("/src/Sub/Deep.pas");
    std::vector<std::string> Got = R.Files().Items();  // in the file system's order
    std::sort(Got.begin(), Got.end());
    std::sort(Want.begin(), Want.end());
    EXPECT_EQ(Got, Want) << Recurse;
    // A full run must also cope with these folders, both without and with subfolders.
    EXPECT_TRUE(R.Replace()) << Recurse;
  }
}

TEST_F(ReplaceRunTest, ExtensionsDecideBetweenUnitAndForm) {
  // The same text is a unit by its upper-cased extension and a form file otherwise; as a form
  // file it holds no object, so nothing changes.
  struct Case {
    const char* Name;
    bool Changes;
  };
  // .pas, .Dpr and .PAS count as units whatever their case; .dfm, no extension and .txt are
  // handled as form files.
  for (const Case& C :
       {Case{"/src/a.pas", true}, Case{"/src/b.Dpr", true}, Case{"/src/c.PAS", true},
        Case{"/src/d.dfm", false}, Case{"/src/e", false}, Case{"/src/f.txt", false}}) {
    Mem.WriteFile(C.Name, "var Q: TQuery;");
    // ChangedFiles counts across calls, so each case compares with the count taken before its own
    // call.
    int Before = R.ChangedFiles();
    R.ProcessFile(C.Name, "/tmp");
    EXPECT_EQ(R.ChangedFiles() > Before, C.Changes) << C.Name;
  }
}

TEST_F(ReplaceRunTest, ProjectModeRewritesUnitsThenFormsAndKeepsSameNamesApart) {
  auto Host = THostIDE::Create();
  // The host is reached through the global BorlandIDEServices. It is reset before the ASSERT
  // below, because a failed assertion returns at once and would leave the global set.
  BorlandIDEServices = Host->AsServices();
  Mem.MakeDir("/src/lib", nullptr);
  Put("/src/lib/Main.pas", "unit Main2; var T: TDatabase; end.");
  // Two modules whose files are both named Main.pas, one in /src and one in /src/lib.
  Host->OpenProjectUnits("/src/P.dpr", {{"Main", "", "/src/Main.pas"},
                                        {"Plain", "", "/src/Plain.pas"},
                                        {"Main2", "", "/src/lib/Main.pas"}});
  Options.Dest = sdProject;
  // main.pas and Main.pas differ only in case; together with the two Main.pas modules, each file
  // ends up processed once.
  Options.Units = "main.pas\r\nMain.pas\r\nPlain.pas";
  bool Ok = R.Replace();
  BorlandIDEServices.reset();
  ASSERT_TRUE(Ok);
  std::vector<std::pair<std::string, bool>> Expected{{"/src/Main.pas", true},
                                                     {"/src/lib/Main.pas", true},
                                                     {"/src/Plain.pas", false},
                                                     {"/src/Main.DFM", true}};
  // Units come first, in this order, and the form of Main.pas after them.
  EXPECT_EQ(R.ProcessedFiles(), Expected);
  EXPECT_EQ(Mem.Contents("/src/lib/Main.pas"), "unit Main2; var T: TVKRConnection; end.");
  EXPECT_NE(Mem.Contents("/src/Main.pas").find("Q: TVKRQuery;"), std::string::npos);
  EXPECT_EQ(Mem.Contents("/bak/RExpert.reu"),
            "/src/Main.pas=/bak/Main.~pas\r\n/src/lib/Main.pas=/bak/lib/Main.~pas\r\n"
            "/src/Main.DFM=/bak/Main.~DFM\r\n");
  // The lib unit's backup goes under /bak/lib, so the two Main.~pas backups stay apart.
  EXPECT_EQ(Mem.Contents("/bak/lib/Main.~pas"), "unit Main2; var T: TDatabase; end.");
  auto Log = LogEntries("/src/Wiz_Log.txt");
  ASSERT_GE(Log.size(), 11u);
  // Three setup entries come first, so index 3 is the first file. Each unit takes two entries, its
  // name and its count, so the three units fill 3 to 8 and the form falls at 9.
  EXPECT_EQ(Log[3], "Processing file: /src/Main.pas");
  EXPECT_EQ(Log[9], "Processing file: /src/Main.DFM");
  // Progress in phases whose totals are known when they begin and never grow.
  EXPECT_EQ(Busy.Phases, (std::vector<std::string>{"Converting units:3", "Reading forms:1",
                                                   "Converting forms:1", "Replacing files:3"}));
  EXPECT_TRUE(Busy.TotalsFixed);
}

// A replacer whose pre-scan keeps at most Bytes of form text for the rewriting.
struct TKeepingReplacer : TComponentReplacer {
  TKeepingReplacer(TReplaceOptions& Options, std::size_t Bytes)
      : TComponentReplacer(FormParserClass(), "DBTables", ", VKR", Options) {
    AddClass("TQuery", "TVKRQuery");
    AddClass("TDatabase", "TVKRConnection");
    Log().Clock = [] { return std::string("NOW"); };
    FKeptFormBytes = Bytes;
  }
};

TEST_F(ReplaceRunTest, ProjectFormsAreReadOnceWhenTheyFitAndAgainOtherwiseToTheSameResult) {
  // Main.DFM's query names a database that only the data module, later in the list, defines;
  // the pre-scan must have seen it before Main.DFM is rewritten, whichever way the form
  // comes to the rewriting.
  Put("/src/Main.DFM",
      "object Main: TMain\r\n  object Q: TQuery\r\n    DatabaseName = 'Sales'\r\n  end\r\nend\r\n");
  Put("/src/DM.pas", "unit DM;\r\ninterface\r\n{$R *.dfm}\r\nend.\r\n");
  Put("/src/DM.dfm",
      "object DataModule1: TDataModule1\r\n  object Database1: TDatabase\r\n"
      "    DatabaseName = 'Sales'\r\n  end\r\nend\r\n");
  auto Host = THostIDE::Create();
  BorlandIDEServices = Host->AsServices();
  Host->OpenProjectUnits("/src/P.dpr", {{"Main", "", "/src/Main.pas"}, {"DM", "", "/src/DM.pas"}});
  Options.Dest = sdProject;
  Options.Units = "Main.pas\r\nDM.pas";

  const std::size_t MainSize = Originals["/src/Main.DFM"].size();
  std::map<std::string, std::string> First;
  // Nothing kept, the first form only, both.
  for (std::size_t Keep : {std::size_t{0}, MainSize, std::size_t{8} << 20}) {
    SCOPED_TRACE(Keep);
    // Each pass starts from the original files and without the backups of the pass before.
    for (const auto& [Path, Text] : Originals) Mem.WriteFile(Path, Text);
    for (const char* F : {"/bak/Main.~pas", "/bak/Main.~DFM", "/bak/DM.~dfm", "/bak/RExpert.reu"})
      Mem.RemoveFile(F, nullptr);
    TKeepingReplacer K(Options, Keep);
    // Calls are recorded across passes, so only the reads made from here on are counted.
    const std::size_t CallsBefore = Fault.Calls().size();
    ASSERT_TRUE(K.Replace());
    std::map<std::string, int> Reads;
    for (std::size_t I = CallsBefore; I < Fault.Calls().size(); ++I)
      if (Fault.Calls()[I].Op == TFileOp::Read) ++Reads[Fault.Calls()[I].Path];
    // With Keep equal to MainSize, Main.DFM fits and is read once. DM.dfm then no longer fits, so
    // it is read by the pre-scan and again for its rewrite: twice.
    EXPECT_EQ(Reads["/src/Main.DFM"], Keep >= MainSize ? 1 : 2);
    EXPECT_EQ(Reads["/src/DM.dfm"], Keep > MainSize ? 1 : 2);
    EXPECT_EQ(Reads["/src/Main.pas"], 1);
    // The query's database now refers to the data module's Database1, known only from the pre-scan
    // of DM.dfm.
    EXPECT_NE(Mem.Contents("/src/Main.DFM").find("DataModule1.Database1"), std::string::npos)
        << Mem.Contents("/src/Main.DFM");
    std::map<std::string, std::string> Now;
    for (const char* F : {"/src/Main.DFM", "/src/DM.dfm", "/src/Main.pas", "/bak/RExpert.reu"})
      Now[F] = Mem.Contents(F);
    Now["log"] = Mem.Contents("/src/Wiz_Log.txt");
    // The first pass is the reference: the converted files, undo list and log must be the same
    // whatever was kept.
    if (First.empty()) First = Now;
    EXPECT_EQ(Now, First);
  }
  BorlandIDEServices.reset();
}

// A form that was not kept is read a turn early, while the form before it is rewritten; when
// that read fails, the run still stops at the form's own turn, saying what failed, with the
// form before it converted and every original untouched.
TEST_F(ReplaceRunTest, AFormReadAheadThatFailsStopsTheRunAtItsOwnTurn) {
  Put("/src/Main.DFM",
      "object Main: TMain\r\n  object Q: TQuery\r\n    DatabaseName = 'Sales'\r\n  end\r\nend\r\n");
  Put("/src/DM.pas", "unit DM;\r\ninterface\r\n{$R *.dfm}\r\nend.\r\n");
  Put("/src/DM.dfm", "object DataModule1: TDataModule1\r\n  object Q2: TQuery\r\n  end\r\nend\r\n");
  auto Host = THostIDE::Create();
  BorlandIDEServices = Host->AsServices();
  Host->OpenProjectUnits("/src/P.dpr", {{"Main", "", "/src/Main.pas"}, {"DM", "", "/src/DM.pas"}});
  Options.Dest = sdProject;
  Options.Units = "Main.pas\r\nDM.pas";
  // Nothing is kept, so DM.dfm is read once by the pre-scan and once more for its rewrite.
  TKeepingReplacer K(Options, 0);
  int DMReads = 0;  // the pre-scan's read passes, the rewriting's fails
  Fault.FailWhen([&](const TFileCall& Call, int) {
    return Call.Op == TFileOp::Read && Call.Path == "/src/DM.dfm" && ++DMReads == 2;
  });
  EXPECT_THROW(K.Replace(), EFOpenError);
  auto Log = LogEntries("/src/Wiz_Log.txt");
  ASSERT_GE(Log.size(), 4u);
  const auto Main = std::find(Log.begin(), Log.end(), "Processing file: /src/Main.DFM");
  ASSERT_NE(Main, Log.end());
  // Main.DFM was converted, with one change, before DM.dfm's turn came.
  EXPECT_EQ(Main[1], "1 change(s)");
  EXPECT_EQ(Log[Log.size() - 2], "Processing file: /src/DM.dfm");
  EXPECT_EQ(Log.back(),
            "Replace failed: Cannot open file \"/src/DM.dfm\". injected failure of Read");
  // Main.DFM's conversion never reached its original: every file still holds the text it was put
  // with.
  for (const auto& [Path, Text] : Originals) EXPECT_EQ(Mem.Contents(Path), Text) << Path;
  BorlandIDEServices.reset();
}

TEST_F(ReplaceRunTest, ARunWithoutChangesWritesNothingOfTheUsers) {
  // Only Plain.pas remains, with nothing to change, and Sub is not searched.
  Mem.RemoveFile("/src/Main.pas", nullptr);
  Mem.RemoveFile("/src/Main.DFM", nullptr);
  ASSERT_TRUE(R.Replace());
  auto Log = LogEntries("/src/Wiz_Log.txt");
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "Replacing original files with changed versions"),
            0);
  EXPECT_TRUE(UserWrites().empty());
  // The undo file is still written, but empty, and restoring from it returns false.
  EXPECT_EQ(Mem.Contents("/bak/RExpert.reu"), "");
  EXPECT_TRUE(Mem.FileExists("/bak/RExpert.reu"));
  EXPECT_FALSE(R.Restore("/bak/RExpert.reu"));
}

TEST_F(ReplaceRunTest, LogAndViewerFollowTheOptions) {
  struct Case {
    bool WriteLog, ViewLog, MakeBackup;
    bool LogExpected, Opened;
  };
  // Case one: a log that is not written is not opened, even with ViewLog set. Case two: a written
  // log is not opened without ViewLog. Case three: with backups off, a written log is still
  // opened.
  for (const Case& C : {Case{false, true, true, false, false}, Case{true, false, true, true, false},
                        Case{true, true, false, true, true}}) {
    Mem.RemoveFile("/src/Wiz_Log.txt", nullptr);
    Opened.clear();
    Options.WriteLog = C.WriteLog;
    Options.ViewLog = C.ViewLog;
    Options.MakeBackup = C.MakeBackup;
    ASSERT_TRUE(R.Replace());
    EXPECT_EQ(Mem.FileExists("/src/Wiz_Log.txt"), C.LogExpected);
    EXPECT_EQ(Opened,
              C.Opened ? std::vector<std::string>{"/src/Wiz_Log.txt"} : std::vector<std::string>{});
  }
}

TEST_F(ReplaceRunTest, BackupsOffCreateNoFolderAndNoUndoFile) {
  Options.MakeBackup = false;
  ASSERT_TRUE(R.Replace());
  // With backups off there is no backup folder, no undo path and no log entry about creating a
  // backup folder.
  EXPECT_FALSE(Mem.DirExists("/bak"));
  EXPECT_EQ(R.UndoFilePath(), "");
  auto Log = LogEntries("/src/Wiz_Log.txt");
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "Creating backup folder"), 0);
}

TEST_F(ReplaceRunTest, DryRunTouchesNothingOfTheUsers) {
  Options.ViewLog = true;
  R.SetDryRun(true);
  ASSERT_TRUE(R.Replace());
  EXPECT_TRUE(UserWrites().empty());
  EXPECT_FALSE(Mem.FileExists("/src/Wiz_Log.txt"));
  EXPECT_FALSE(Mem.DirExists("/bak"));
  EXPECT_FALSE(TempLeft());
  EXPECT_TRUE(Opened.empty());
  // The dry run still converts and counts: Main.pas and Main.DFM change and three files are
  // processed, with Main.pas first.
  EXPECT_EQ(R.ChangedFiles(), 2);
  ASSERT_EQ(R.ProcessedFiles().size(), 3u);
  EXPECT_TRUE(R.ProcessedFiles()[0].second);
}

// Errors stop the run with the originals untouched, the temporary folder removed, the work
// list emptied, the busy indicator stopped and no undo file.
TEST_F(ReplaceRunTest, ErrorsBeforeTheEndLeaveTheOriginalsUntouched) {
  struct Case {
    const char* What;
    std::function<void(ReplaceRunTest&)> Arrange;
    std::string Message;  // a part of the error's message
  };
  // Each case arranges one failure and gives part of the message the run must throw.
  const Case Cases[] = {
      {"unreadable unit", [](ReplaceRunTest& T) { T.Fault.FailPath(TFileOp::Read, "Plain.pas"); },
       "Cannot open file \"/src/Plain.pas\"."},
      {"failing backup copy",
       [](ReplaceRunTest& T) { T.Fault.FailPath(TFileOp::Copy, "/bak/Main.~DFM"); },
       "\"/src/Main.DFM\""},
      {"no temporary folder",
       [](ReplaceRunTest& T) { T.Fault.FailPath(TFileOp::MakeDir, "/tmp/"); },
       "Failed to allocate a temporary folder"},
      {"no backup folder", [](ReplaceRunTest& T) { T.Fault.FailPath(TFileOp::MakeDir, "/bak"); },
       "Failed to create directory."},
      {"damaged undo file",
       [](ReplaceRunTest& T) {
         // An undo file is already present, with content the run must report as damaged.
         T.Mem.MakeDir("/bak", nullptr);
         T.Mem.WriteFile("/bak/RExpert.reu", "garbage\r\n");
       },
       "is damaged"},
      {"unit name that matches no module",
       [](ReplaceRunTest& T) {
         T.Options.Dest = sdProject;
         T.Options.Units = "Main.pas";
       },
       "The project names 1 unit(s) that are not on disk; nothing was changed:\n  Main.pas"},
  };
  // Every case shares the fixture, so fault rules, options and indicator counts are reset before
  // each one.
  for (const Case& C : Cases) {
    ReplaceRunTest& T = *this;
    T.Fault.ClearRules();
    // Options gets a fresh value; R follows it, as it follows every change to Options.
    T.Options = TReplaceOptions("BDE/IBX");
    T.Options.Dest = sdFolder;
    T.Options.Directory = "/src";
    T.Options.BackupDir = "/bak";
    T.Options.ViewLog = true;
    C.Arrange(T);
    Busy.Starts = Busy.Stops = 0;
    try {
      R.Replace();
      ADD_FAILURE() << C.What << ": no error";
    } catch (const Exception& E) {
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos)
          << C.What << ": " << E.what();
    }
    for (const auto& [Path, Text] : Originals)
      EXPECT_EQ(Mem.Contents(Path), Text) << C.What << " " << Path;
    EXPECT_FALSE(TempLeft()) << C.What;
    EXPECT_EQ(R.Files().Count(), 0) << C.What;
    EXPECT_EQ(Busy.Starts, 1) << C.What;
    EXPECT_EQ(Busy.Stops, 1) << C.What;
    EXPECT_TRUE(Opened.empty()) << C.What;
    // That case wrote the undo file itself before the run, so only the other cases must leave
    // none.
    if (std::string(C.What) != "damaged undo file") {
      EXPECT_FALSE(Mem.FileExists("/bak/RExpert.reu")) << C.What;
    }
    // Removes the backups a case left, so the next case starts without a backup folder.
    for (const auto& Path :
         {"/bak/Main.~pas", "/bak/Main.~DFM", "/bak/RExpert.reu", "/bak/RExpert.sum", "/bak"})
      if (Mem.FileExists(Path)) Mem.RemoveFile(Path, nullptr);
    Mem.RemoveDir("/bak", nullptr);
  }
}

TEST_F(ReplaceRunTest, LogStopsAtTheErrorAndSaysWhatFailed) {
  Fault.FailPath(TFileOp::Read, "Plain.pas");
  EXPECT_THROW(R.Replace(), EFOpenError);
  // The log is closed once the run has thrown.
  EXPECT_FALSE(R.Log().IsOpen());
  auto Log = LogEntries("/src/Wiz_Log.txt");
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[Log.size() - 2], "Processing file: /src/Plain.pas");
  EXPECT_EQ(Log.back(),
            "Replace failed: Cannot open file \"/src/Plain.pas\". injected failure of Read");
}

TEST_F(ReplaceRunTest, ATargetThatCannotBeReplacedFailsTheRunAfterTheOthers) {
  // A read-only original cannot be replaced. The run goes on with the other files and returns
  // false instead of throwing.
  Mem.SetReadOnly("/src/Main.pas", true);
  EXPECT_FALSE(R.Replace());
  EXPECT_EQ(Mem.Contents("/src/Main.pas"), kMainPas);
  EXPECT_NE(Mem.Contents("/src/Main.DFM"), kMainDfm);
  // The undo list still holds both pairs, including the one whose original was not replaced.
  EXPECT_EQ(Mem.Contents("/bak/RExpert.reu"),
            "/src/Main.pas=/bak/Main.~pas\r\n/src/Main.DFM=/bak/Main.~DFM\r\n");
  ASSERT_EQ(R.FailedFiles().size(), 1u);
  EXPECT_EQ(R.FailedFiles()[0].first, "/src/Main.pas");
  auto Log = LogEntries("/src/Wiz_Log.txt");
  // The failure entry, fourth from the end, names the file and then gives a reason in parentheses.
  EXPECT_EQ(Log[Log.size() - 4].rfind("Failed to replace file: /src/Main.pas (", 0), 0u)
      << Log[Log.size() - 4];
  EXPECT_EQ(Log.back(),
            "Replace procedure was not completed: 1 changed file(s) could not replace their "
            "originals: /src/Main.pas");
  EXPECT_FALSE(TempLeft());
  // No rewritten .vkrnew~ copy is left beside the originals either.
  for (const auto& P : Mem.Paths()) EXPECT_EQ(P.find("vkrnew"), std::string::npos) << P;
}

}  // namespace
}  // namespace vkr
