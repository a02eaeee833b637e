// Whole conversions of the example applications through the engine, on the disk: project and
// folder mode, BDE and IBX, backups and undo file, restore, the log, and the failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "RunTestUtil.h"
#include "host/HostIDE.h"
#include "platform/FileSystem.h"
#include "support/FaultFileSystem.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

using namespace vkr::test;

// The engine as the command line and the expert drive it: the shared replacers and a host
// with the project open.
class EngineRun {
 public:
  // The constructor points the global BorlandIDEServices at this host's services and the
  // destructor clears it. A test that needs two runs therefore scopes each EngineRun in its own
  // block, so the second constructor runs after the first destructor. Copying is deleted, so the
  // global is cleared only by the one object that set it.
  EngineRun() { BorlandIDEServices = Host->AsServices(); }
  ~EngineRun() { BorlandIDEServices.reset(); }
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  TReplaceOptions& Options() { return Replacers.ReplaceOptions(); }
  // The static_cast gives both branches of the conditional the same type, TComponentReplacer&, so
  // either replacer comes back through the shared base.
  TComponentReplacer& Replacer(bool Ibx) {
    return Ibx ? static_cast<TComponentReplacer&>(Replacers.IBXReplacer())
               : Replacers.BDEReplacer();
  }
  // Project mode over every unit of Dpr, backups into Backup.
  void Project(const fs::path& Dpr, const fs::path& Backup) {
    // ASSERT_TRUE in a void helper returns only from Project. The calling test keeps running, and
    // its next assertion reports the failure.
    ASSERT_TRUE(Host->OpenProject(Dpr.string(), true));
    auto Project = Host->Project();
    Options().Dest = sdProject;
    // Units is rebuilt from scratch as bare file names, each followed by CRLF. A module at
    // forms/Customers.pas adds "Customers.pas\r\n", and its folder is dropped.
    Options().Units.clear();
    for (int I = 0; I < Project->GetModuleCount(); ++I)
      Options().Units +=
          fs::path(Project->GetModule(I)->GetFileName()).filename().string() + "\r\n";
    Options().BackupDir = Backup.string();
  }
  void Folder(const fs::path& Dir, bool Recursive, const fs::path& Backup) {
    Options().Dest = sdFolder;
    Options().Directory = Dir.string();
    Options().IncludeSubDirs = Recursive;
    Options().BackupDir = Backup.string();
  }

  TVKRReplacers Replacers;
  // Each EngineRun creates its own host, so one project opened in one run is not seen by the next.
  std::shared_ptr<THostIDE> Host = THostIDE::Create();
};

// The log's entries after its heading and time stamp.
std::vector<std::string> LogEntries(const fs::path& Log) {
  // Blank lines are skipped, and the trailing CR of CRLF lines is stripped. Because of the
  // short-circuit, only non-empty lines advance N, so the first two non-empty lines are dropped.
  // For the lines "heading", "stamp", "" and "Initializing unit list", the result starts at
  // "Initializing unit list".
  std::istringstream In(ReadBytes(Log));
  std::vector<std::string> E;
  std::string L;
  int N = 0;
  while (std::getline(In, L)) {
    if (!L.empty() && L.back() == '\r') L.pop_back();
    if (L.empty() || ++N <= 2) continue;
    E.push_back(L);
  }
  return E;
}

// Builds the expected undo file text, one "original=backup\r\n" line per pair, in the order given.
std::string UndoOf(const std::vector<std::pair<fs::path, fs::path>>& Pairs) {
  std::string S;
  for (const auto& [O, B] : Pairs) S += O.string() + "=" + B.string() + "\r\n";
  return S;
}

// Compares a converted tree with its expected outputs; VKR_UPDATE_GOLDEN=1 rewrites them.
void ExpectGolden(const std::map<std::string, std::string>& Got, const fs::path& Expected) {
  // Only the variable's presence is checked. When it is set, the expected tree is wiped and
  // rewritten from Got before the comparison below runs.
  if (std::getenv("VKR_UPDATE_GOLDEN")) {
    fs::remove_all(Expected);
    for (const auto& [Rel, Bytes] : Got) WriteBytes(Expected / Rel, Bytes);
  }
  ASSERT_TRUE(fs::exists(Expected)) << Expected;
  auto Want = Snapshot(Expected);
  // The size check, together with finding every expected path in Got, means both maps have the
  // same keys. Each file's bytes are then compared.
  ASSERT_EQ(Got.size(), Want.size());
  for (const auto& [Rel, Bytes] : Want) {
    auto It = Got.find(Rel);
    ASSERT_NE(It, Got.end()) << Rel;
    EXPECT_EQ(It->second, Bytes) << Rel << " differs from " << (Expected / Rel);
  }
}

TEST(Runs, BdeProjectConvertsBacksUpLogsAndRestores) {
  WorkFolder W;
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  EngineRun E;
  E.Project(App / "Orders.dpr", App / "RBackup");
  ASSERT_TRUE(E.Replacer(false).Replace());

  // Units in the project's order, then their form files in the order the units named them.
  const std::vector<std::string> Order = {
      "DataMod.pas", "Main.pas", "forms/Customers.pas", "Reports.pas", "OrderUtils.pas",
      "DataMod.dfm", "Main.dfm", "forms/Customers.dfm", "Reports.DFM"};
  std::vector<std::pair<fs::path, fs::path>> Undo;
  for (const auto& Rel : Order) {
    // The backup keeps the unit's subfolder, and ".~" replaces the extension's dot.
    // "forms/Customers.pas" becomes RBackup/forms/Customers.~pas, and "Reports.DFM" becomes
    // RBackup/Reports.~DFM with its case kept.
    fs::path B =
        App / "RBackup" / fs::path(Rel).parent_path() /
        (fs::path(Rel).stem().string() + ".~" + fs::path(Rel).extension().string().substr(1));
    // The undo line is expected with the normalized backup path. B itself is used unnormalized for
    // the read below.
    Undo.emplace_back(App / Rel, B.lexically_normal());
    EXPECT_EQ(ReadBytes(B), Before[Rel]) << "backup of " << Rel;
    EXPECT_NE(ReadBytes(App / Rel), Before[Rel]) << Rel << " was not converted";
  }
  // The undo file lists the files in the processing order above. The project file is neither
  // converted nor backed up.
  EXPECT_EQ(ReadBytes(App / "RBackup" / "RExpert.reu"), UndoOf(Undo));
  EXPECT_EQ(ReadBytes(App / "Orders.dpr"), Before["Orders.dpr"]);

  auto Log = LogEntries(App / "Wiz_Log.txt");
  // The count is 3 opening lines, 2 lines per file and 4 closing lines. For the 9 files this is 3
  // + 18 + 4 = 25.
  ASSERT_EQ(Log.size(), 3 + 2 * Order.size() + 4);
  EXPECT_EQ(std::vector<std::string>(Log.begin(), Log.begin() + 3),
            (std::vector<std::string>{"Initializing unit list", "Creating backup folder",
                                      "Allocating temporary folder"}));
  for (std::size_t I = 0; I < Order.size(); ++I) {
    EXPECT_EQ(Log[3 + 2 * I], "Processing file: " + (App / Order[I]).string());
    // Only the " change(s)" suffix is checked, because the number of changes differs per file.
    EXPECT_NE(Log[4 + 2 * I].find(" change(s)"), std::string::npos) << Log[4 + 2 * I];
  }
  EXPECT_EQ(std::vector<std::string>(Log.end() - 4, Log.end()),
            (std::vector<std::string>{"Replacing original files with changed versions",
                                      "Backup file: " + (App / "RBackup" / "RExpert.reu").string(),
                                      "Removing temporary folder",
                                      "Replace procedure was performed sucessfully."}));
  EXPECT_TRUE(W.TempEmpty());
  // The backup folder and the log are excluded, so the golden tree holds only the converted
  // sources.
  ExpectGolden(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), RunFixtures() / "bde-orders-expected");

  // The restore must bring back every byte of the first snapshot, the untouched project file
  // included.
  ASSERT_TRUE(E.Replacer(false).Restore((App / "RBackup" / "RExpert.reu").string()));
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before);
}

TEST(Runs, FolderModeWithAndWithoutSubfolders) {
  // A fresh work folder and engine for each mode keep the two runs apart. The backup folder lies
  // outside App, so the snapshots exclude only the log.
  for (bool Recursive : {false, true}) {
    WorkFolder W;
    fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
    auto Before = Snapshot(App);
    EngineRun E;
    E.Folder(App, Recursive, W.Root / "backup");
    ASSERT_TRUE(E.Replacer(false).Replace());
    auto After = Snapshot(App, {"Wiz_Log.txt"});
    // The subfolder's unit and its form change only when subfolders are included.
    EXPECT_EQ(After["forms/Customers.pas"] != Before["forms/Customers.pas"], Recursive);
    EXPECT_EQ(After["forms/Customers.dfm"] != Before["forms/Customers.dfm"], Recursive);
    EXPECT_NE(After["Main.pas"], Before["Main.pas"]);
    EXPECT_NE(After["Reports.DFM"], Before["Reports.DFM"]);
    EXPECT_EQ(fs::exists(W.Root / "backup" / "forms" / "Customers.~pas"), Recursive);
    EXPECT_EQ(ReadBytes(W.Root / "backup" / "Main.~pas"), Before["Main.pas"]);
    EXPECT_TRUE(W.TempEmpty());
    ASSERT_TRUE(E.Replacer(false).Restore((W.Root / "backup" / "RExpert.reu").string()));
    EXPECT_EQ(Snapshot(App, {"Wiz_Log.txt"}), Before) << "recursive " << Recursive;
  }
}

TEST(Runs, IbxProjectConvertsAndRestores) {
  WorkFolder W;
  fs::path App = W.CopyIn(Examples() / "ibx-inventory", "app");
  auto Before = Snapshot(App);
  EngineRun E;
  E.Project(App / "Inventory.dpr", App / "RBackup");
  ASSERT_TRUE(E.Replacer(true).Replace());
  auto After = Snapshot(App, {"RBackup", "Wiz_Log.txt"});
  EXPECT_NE(After["InvData.dfm"].find("TVKRConnection"), std::string::npos);
  EXPECT_NE(After["InvData.pas"].find("TVKRTransaction"), std::string::npos);
  EXPECT_NE(After["DbSetup.pas"].find("TVKRScript"), std::string::npos);
  EXPECT_EQ(After["InvData.dfm"].find("TIBDataSet"), std::string::npos);
  ASSERT_TRUE(E.Replacer(true).Restore((App / "RBackup" / "RExpert.reu").string()));
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before);
}

// A BDE run and then an IBX run into the same backup folder: the backups stay the true
// originals and the undo file brings back the state before the first run.
TEST(Runs, SecondRunIntoTheSameBackupFolderKeepsTheOriginals) {
  WorkFolder W;
  // The mixed fixture has Stock/Stock.pas, which only the IBX run converts, and Shared.pas, which
  // both runs change.
  fs::path App = W.CopyIn(RunFixtures() / "mixed", "app");
  auto Before = Snapshot(App);
  fs::path Undo = App / "RBackup" / "RExpert.reu";
  {
    EngineRun E;
    E.Project(App / "Mixed.dpr", App / "RBackup");
    ASSERT_TRUE(E.Replacer(false).Replace());
  }
  std::string FirstUndo = ReadBytes(Undo);
  auto AfterBde = Snapshot(App, {"RBackup", "Wiz_Log.txt"});
  EXPECT_EQ(AfterBde["Stock/Stock.pas"], Before["Stock/Stock.pas"]);
  {
    EngineRun E;
    E.Project(App / "Mixed.dpr", App / "RBackup");
    ASSERT_TRUE(E.Replacer(true).Replace());
  }
  auto AfterIbx = Snapshot(App, {"RBackup", "Wiz_Log.txt"});
  EXPECT_NE(AfterIbx["Shared.pas"], AfterBde["Shared.pas"]);          // changed by both runs
  EXPECT_NE(AfterIbx["Stock/Stock.pas"], Before["Stock/Stock.pas"]);  // only by the second
  // After two runs the backup still holds the bytes from before the first run, not the BDE run's
  // output.
  EXPECT_EQ(ReadBytes(App / "RBackup" / "Shared.~pas"), Before["Shared.pas"]);
  // The first run's lines first and unchanged, then the originals only the second run changed.
  std::string SecondUndo = ReadBytes(Undo);
  // An rfind at position 0 is a starts-with test: the first run's lines must open the second undo
  // file unchanged.
  ASSERT_EQ(SecondUndo.rfind(FirstUndo, 0), 0u) << SecondUndo;
  EXPECT_EQ(SecondUndo.substr(FirstUndo.size()),
            UndoOf({{App / "Stock" / "Stock.pas", App / "RBackup" / "Stock" / "Stock.~pas"},
                    {App / "Stock" / "Stock.dfm", App / "RBackup" / "Stock" / "Stock.~dfm"}}));
  // A third engine restores from the combined undo file with the BDE replacer, undoing both runs
  // at once.
  EngineRun E;
  ASSERT_TRUE(E.Replacer(false).Restore(Undo.string()));
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before);
}

// The failure paths on the disk, with faults injected into the file operations.
TEST(Runs, FailuresLeaveTheOriginalsAndNoTemporaryFolder) {
  // Each case fails one file operation on one named file.
  struct Case {
    const char* What;
    TFileOp Op;
    const char* Path;
  };
  for (const Case& C : {Case{"unreadable unit", TFileOp::Read, "Reports.pas"},
                        Case{"failing backup link", TFileOp::HardLink, "Main.~dfm"},
                        Case{"unwritable output", TFileOp::Create, "OrderUtils.pas"}}) {
    WorkFolder W;
    fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
    auto Before = Snapshot(App);
    TDiskFileSystem Disk;
    TFaultFileSystem Fault(Disk);
    Fault.FailPath(C.Op, C.Path);
    // Scope is declared after Disk and Fault, and E after Scope. Destruction therefore runs E,
    // then Scope, then Fault, then Disk, and the engine never outlives the file system it was
    // given.
    TFileSystemScope Scope(Fault);
    EngineRun E;
    E.Project(App / "Orders.dpr", App / "RBackup");
    // A fault during the run is thrown as Exception, not returned as false. The following checks
    // show a throw leaves no trace: the tree is unchanged, there is no undo file, the temporary
    // folder is gone, and the replacer's file list is empty.
    EXPECT_THROW(E.Replacer(false).Replace(), Exception) << C.What;
    EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before) << C.What;
    EXPECT_FALSE(fs::exists(App / "RBackup" / "RExpert.reu")) << C.What;
    EXPECT_TRUE(W.TempEmpty()) << C.What;
    EXPECT_EQ(E.Replacer(false).Files().Count(), 0) << C.What;
  }
}

TEST(Runs, ATargetThatCannotBeReplacedIsReportedAndTheRestRestorable) {
  WorkFolder W;
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  auto Before = Snapshot(App);
  // The permissions leave Main.pas readable but not writable by its owner, so only its replacement
  // can fail.
  fs::permissions(App / "Main.pas", fs::perms::owner_read | fs::perms::group_read);
  EngineRun E;
  E.Project(App / "Orders.dpr", App / "RBackup");
  // A target that cannot be replaced makes Replace return false rather than throw. The other files
  // are still replaced and the undo file is still written.
  EXPECT_FALSE(E.Replacer(false).Replace());
  ASSERT_EQ(E.Replacer(false).FailedFiles().size(), 1u);
  EXPECT_EQ(E.Replacer(false).FailedFiles()[0].first, (App / "Main.pas").string());
  EXPECT_EQ(ReadBytes(App / "Main.pas"), Before["Main.pas"]);
  EXPECT_NE(ReadBytes(App / "Main.dfm"), Before["Main.dfm"]);
  EXPECT_TRUE(fs::exists(App / "RBackup" / "RExpert.reu"));
  auto Log = LogEntries(App / "Wiz_Log.txt");
  // Exactly one log line starts with the failure text for Main.pas.
  EXPECT_EQ(std::count_if(Log.begin(), Log.end(),
                          [&](const std::string& L) {
                            return L.rfind("Failed to replace file: " + (App / "Main.pas").string(),
                                           0) == 0;
                          }),
            1);
  EXPECT_TRUE(W.TempEmpty());
  // Write permission is restored first, because the restore itself writes Main.pas.
  fs::permissions(App / "Main.pas", fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(E.Replacer(false).Restore((App / "RBackup" / "RExpert.reu").string()));
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before);
}

// The disk without links, as on a file system that has none (or a backup folder on another
// volume): backups are copies.
class TDiskWithoutLinks : public TDiskFileSystem {
 public:
  // Every link attempt reports Unsupported, and the message is set only when Err is non-null.
  TLinkResult HardLink(const std::string&, const std::string&, std::string* Err) override {
    if (Err) *Err = "no links here";
    return TLinkResult::Unsupported;
  }
};

// Every backup file below Backup, the undo file and its sums aside.
std::vector<fs::path> BackupFiles(const fs::path& Backup) {
  // The search is recursive, so backups in subfolders such as forms are counted. Only names
  // containing ".~" are backups.
  std::vector<fs::path> Files;
  for (const auto& E : fs::recursive_directory_iterator(Backup))
    if (E.is_regular_file() && E.path().filename().string().find(".~") != std::string::npos)
      Files.push_back(E.path());
  return Files;
}

// See note [linked backups]: a backup is a link where it can be, a copy where it cannot, and
// never a second name of a file the run leaves in place.
TEST(Runs, BackupsAreLinksOnOneVolumeAndCopiesElsewhere) {
  for (const bool Links : {true, false}) {
    WorkFolder W;
    fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
    auto Before = Snapshot(App);
    TDiskFileSystem Disk;
    TDiskWithoutLinks NoLinks;
    // As in Replacer, the cast gives both branches the type TFileSystem&.
    TFaultFileSystem Fault(Links ? static_cast<TFileSystem&>(Disk) : NoLinks);
    TFileSystemScope Scope(Fault);
    EngineRun E;
    E.Project(App / "Orders.dpr", App / "RBackup");
    ASSERT_TRUE(E.Replacer(false).Replace()) << Links;
    auto Backups = BackupFiles(App / "RBackup");
    // The 9 backups are the 5 units and 4 forms of bde-orders.
    ASSERT_EQ(Backups.size(), 9u);
    // A link is tried for all 9 backups in both modes. Without links, each attempt fails and is
    // followed by a copy, so the copy count below is 9.
    EXPECT_EQ(Fault.Count(TFileOp::HardLink), 9) << Links;
    int Copies = 0;
    // Only copies whose destination has ".~" in its name are counted, so copies made for any other
    // purpose are not.
    for (const TFileCall& C : Fault.Calls())
      Copies += C.Op == TFileOp::Copy && C.Path2.find(".~") != std::string::npos;
    EXPECT_EQ(Copies, Links ? 0 : 9);
    // A link count of 1 means the backup has no second name. Even in link mode it is not shared
    // with a converted file that now holds the original's name.
    for (const fs::path& B : Backups) EXPECT_EQ(fs::hard_link_count(B), 1u) << B;
    ASSERT_TRUE(E.Replacer(false).Restore((App / "RBackup" / "RExpert.reu").string()));
    EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Before) << Links;
  }
}

TEST(Runs, ARunThatEndsWithoutReplacingAFileLeavesItsBackupACopy) {
  struct Case {
    const char* What;
    TFileOp Op;        // the operation failed
    const char* Path;  // on this file
    bool Throws;       // the run stops (otherwise one replacement fails)
  };
  // Only the failed rename returns false; the other two faults stop the run with an exception.
  for (const Case& C : {Case{"a failed replacement", TFileOp::Rename, "Main.pas", false},
                        Case{"a failed undo file", TFileOp::Create, "RExpert.sum", true},
                        Case{"a failed read of a form", TFileOp::Read, "Reports.DFM", true}}) {
    WorkFolder W;
    fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
    TDiskFileSystem Disk;
    TFaultFileSystem Fault(Disk);
    Fault.FailPath(C.Op, C.Path);
    TFileSystemScope Scope(Fault);
    EngineRun E;
    E.Project(App / "Orders.dpr", App / "RBackup");
    if (C.Throws)
      EXPECT_THROW(E.Replacer(false).Replace(), Exception) << C.What;
    else
      EXPECT_FALSE(E.Replacer(false).Replace()) << C.What;
    auto Backups = BackupFiles(App / "RBackup");
    ASSERT_FALSE(Backups.empty()) << C.What;
    // Each fault comes after at least one backup link, so the link-count check below is not met
    // trivially.
    EXPECT_GT(Fault.Count(TFileOp::HardLink), 0) << C.What;
    for (const fs::path& B : Backups) {
      // The equivalence check compares each backup with every file left in the tree, for all three
      // ways a run can end early.
      EXPECT_EQ(fs::hard_link_count(B), 1u) << C.What << ": " << B;
      // Writing into an original in place, as an editor may, leaves the backups alone.
      for (const auto& [Rel, Bytes] : Snapshot(App, {"RBackup", "Wiz_Log.txt"}))
        EXPECT_FALSE(fs::equivalent(B, App / Rel)) << C.What << ": " << B << " is " << Rel;
    }
    EXPECT_TRUE(W.TempEmpty()) << C.What;
  }
}

TEST(Runs, RestoreWithAMissingBackupCopiesNothing) {
  WorkFolder W;
  fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  EngineRun E;
  E.Project(App / "Orders.dpr", App / "RBackup");
  ASSERT_TRUE(E.Replacer(false).Replace());
  auto Converted = Snapshot(App, {"RBackup", "Wiz_Log.txt"});
  // With one backup gone, Restore returns false and the tree keeps its converted bytes: a missing
  // backup stops the whole restore before any file is copied.
  fs::remove(App / "RBackup" / "Reports.~DFM");
  EXPECT_FALSE(E.Replacer(false).Restore((App / "RBackup" / "RExpert.reu").string()));
  EXPECT_EQ(Snapshot(App, {"RBackup", "Wiz_Log.txt"}), Converted);
}

}  // namespace
}  // namespace vkr
