// What users do between runs (restore, edit, convert again, run twice at once, keep units in
// links or outside the tree) never costs them a file, and every failure names its file.
// Driven through the built vkrmig, on the disk.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "RunTestUtil.h"
#include "platform/FileSystem.h"

namespace vkr {
namespace {

using namespace vkr::test;

class Trust : public VkrmigCliTest {
 protected:
  void SetUp() override {
    VkrmigCliTest::SetUp();
    App = W.CopyIn(Examples() / "bde-orders", "app");
    Dpr = App / "Orders.dpr";
    Undo = App / "RBackup" / "RExpert.reu";
  }
  // The project's files without the backups and the log.
  std::map<std::string, std::string> Sources() {
    return Snapshot(App, {"RBackup", "Wiz_Log.txt", ".vkrmig.lock"});
  }

  fs::path App, Dpr, Undo;
};

// Convert, restore, edit a unit, convert again, restore: the edit is what comes back, for a
// unit the second run changes and for one it leaves alone. Nothing of the first run is lost:
// its backups and lines move to an undo file of their own.
TEST_F(Trust, AnEditAfterARestoreSurvivesTheNextConversionAndRestore) {
  const auto Original = Sources();
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  ASSERT_EQ(Run("restore -q " + Q(Undo)), 0) << Err;
  EXPECT_EQ(Sources(), Original);
  // Main.pas keeps a BDE class, so the second run changes it; OrderUtils.pas loses its only
  // ones, so the second run leaves it as the user wrote it.
  const std::string EditedMain = ReadBytes(App / "Main.pas") + "{ edited after the restore }\r\n";
  WriteBytes(App / "Main.pas", EditedMain);
  const std::string EditedUtils = "unit OrderUtils;\r\ninterface\r\nimplementation\r\nend.\r\n";
  WriteBytes(App / "OrderUtils.pas", EditedUtils);
  auto Edited = Sources();

  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  EXPECT_NE(ReadBytes(App / "Main.pas"), EditedMain);
  EXPECT_EQ(ReadBytes(App / "OrderUtils.pas"), EditedUtils);
  ASSERT_EQ(Run("restore " + Q(Undo)), 0) << Err;
  EXPECT_EQ(Sources(), Edited);
  EXPECT_EQ(Out.find("OrderUtils.pas"), std::string::npos)
      << "restored a file the run left: " << Out;

  // The first run's backups are kept with RExpert-1.reu, which brings back the first originals.
  ASSERT_TRUE(fs::exists(App / "RBackup" / "RExpert-1.reu"));
  ASSERT_EQ(Run("restore -q " + Q(App / "RBackup" / "RExpert-1.reu")), 0) << Err;
  EXPECT_EQ(ReadBytes(App / "Main.pas"), Original.at("Main.pas"));
  EXPECT_EQ(ReadBytes(App / "OrderUtils.pas"), Original.at("OrderUtils.pas"));
}

// A second run over the converted tree finds every file as the first left it: the undo file
// keeps the first run's lines and a restore brings back the true originals.
TEST_F(Trust, ARunOverItsOwnResultKeepsTheTrueOriginals) {
  const auto Original = Sources();
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  const std::string FirstUndo = ReadBytes(Undo);
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  EXPECT_EQ(ReadBytes(Undo), FirstUndo);
  EXPECT_FALSE(fs::exists(App / "RBackup" / "RExpert-1.reu"));
  ASSERT_EQ(Run("restore -q " + Q(Undo)), 0) << Err;
  EXPECT_EQ(Sources(), Original);
}

// A run that finds the tree locked by another is refused at once and changes nothing; a lock
// left behind by a killed run is no obstacle. Two runs started together: whichever way they
// meet, a restore from the undo file gives back every original byte.
TEST_F(Trust, OneRunAtATime) {
  const auto Original = Sources();
  {
    TDiskFileSystem Disk;
    TLockResult Result{};
    auto Held = Disk.LockFile((App / ".vkrmig.lock").string(), Result);
    ASSERT_EQ(Result, TLockResult::Locked);
    EXPECT_EQ(Run("convert -q " + Q(Dpr)), 1);
    EXPECT_EQ(Err, "vkrmig: Another conversion or restore is working here: its lock \"" +
                       (App / ".vkrmig.lock").string() +
                       "\" is held. Nothing was changed; run again when it has finished.\n");
    EXPECT_EQ(Sources(), Original);
  }
  WriteBytes(App / ".vkrmig.lock", "");  // as a killed run leaves it
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  EXPECT_FALSE(fs::exists(App / ".vkrmig.lock"));
  {
    TDiskFileSystem Disk;
    TLockResult Result{};
    auto Held = Disk.LockFile((App / "RBackup" / ".vkrmig.lock").string(), Result);
    ASSERT_EQ(Result, TLockResult::Locked);
    EXPECT_EQ(Run("restore -q " + Q(Undo)), 1);
    EXPECT_NE(Err.find("its lock \"" + (App / "RBackup" / ".vkrmig.lock").string() + "\" is held"),
              std::string::npos)
        << Err;
  }
  ASSERT_EQ(Run("restore -q " + Q(Undo)), 0) << Err;
  EXPECT_EQ(Sources(), Original);

  // Two at once, on a project large enough for them to overlap.
  fs::path Big = W.Root / "big";
  std::string Uses = "program Big;\r\nuses\r\n";
  for (int I = 0; I < 300; ++I) {
    const std::string N = "U" + std::to_string(I);
    WriteBytes(Big / (N + ".pas"), "unit " + N +
                                       ";\r\ninterface\r\nuses DBTables;\r\nvar\r\n  Q: TQuery;\r\n"
                                       "  T: TTable;\r\nimplementation\r\nend.\r\n");
    Uses += "  " + N + " in '" + N + ".pas'" + (I + 1 < 300 ? ",\r\n" : ";\r\n");
  }
  WriteBytes(Big / "Big.dpr", Uses + "begin\r\nend.\r\n");
  const auto BigOriginal = Snapshot(Big);
  int Codes[2] = {-1, -1};
  std::string Errs[2];
  auto Start = [&](int K) {
    fs::path E = W.Root / ("err" + std::to_string(K));
    std::string Cmd = "'" + Exe.string() + "' convert -q '" + (Big / "Big.dpr").string() + "' 2>'" +
                      E.string() + "'";
    int Status = std::system(Cmd.c_str());
    Codes[K] = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Errs[K] = ReadBytes(E);
  };
  std::thread A(Start, 0), B(Start, 1);
  A.join();
  B.join();
  EXPECT_TRUE(Codes[0] == 0 || Codes[1] == 0) << Errs[0] << Errs[1];
  for (int K : {0, 1}) {
    if (Codes[K] != 0) {
      EXPECT_NE(Errs[K].find("is held"), std::string::npos) << Errs[K];
    }
  }
  ASSERT_EQ(Run("restore -q " + Q(Big / "RBackup" / "RExpert.reu")), 0) << Err;
  EXPECT_EQ(Snapshot(Big, {"RBackup", "Wiz_Log.txt"}), BigOriginal);
}

// Units the project names that are not on disk are all listed before anything changes; with
// --skip-missing the rest is converted and the summary and the report name the skipped ones.
TEST_F(Trust, MissingUnitsAreListedOrSkipped) {
  std::string Project = ReadBytes(Dpr);
  Project.replace(Project.find("uses") + 4, 0,
                  "\r\n  Gone in 'lib\\Gone.pas',\r\n  Patched in 'C:\\vcl\\Patched.pas',");
  WriteBytes(Dpr, Project);
  const auto Before = Sources();
  EXPECT_EQ(Run("convert " + Q(Dpr)), 1);
  EXPECT_EQ(Err,
            "vkrmig: The project names 2 unit(s) that are not on disk; nothing was changed:\n  " +
                (App / "lib" / "Gone.pas").string() + "\n  " +
                (App / "C:" / "vcl" / "Patched.pas").string() +
                "\nvkrmig: --skip-missing converts the other units and names these\n");
  EXPECT_EQ(Sources(), Before);
  EXPECT_FALSE(fs::exists(App / "RBackup"));
  // The impact scan reports them as work to do, and changes nothing either.
  EXPECT_EQ(Run("scan " + Q(Dpr)), 3);
  EXPECT_NE(Out.find("  lib/Gone.pas: missing-unit: Gone.pas\n"), std::string::npos) << Out;
  EXPECT_EQ(Sources(), Before);

  EXPECT_EQ(Run("convert --skip-missing --report " + Q(W.Root / "r.json") + " " + Q(Dpr)), 0)
      << Err;
  EXPECT_NE(Out.find("  skipped, not found: lib/Gone.pas\n"), std::string::npos) << Out;
  EXPECT_NE(Out.find("skipped (not found): 2\n"), std::string::npos) << Out;
  EXPECT_NE(ReadBytes(App / "Wiz_Log.txt")
                .find("Unit not found, skipped: " + (App / "lib" / "Gone.pas").string()),
            std::string::npos);
  EXPECT_NE(ReadBytes(W.Root / "r.json").find("\"skippedNotFound\": [\"lib/Gone.pas\", "),
            std::string::npos);
  EXPECT_NE(ReadBytes(App / "Main.pas"), Before.at("Main.pas"));
}

// A unit kept as a link: the file it leads to is converted and backed up, the link stays a
// link, and the restore writes through it again.
TEST_F(Trust, LinksStayLinks) {
  fs::path Shared = W.Root / "shared";
  fs::create_directories(Shared);
  fs::rename(App / "OrderUtils.pas", Shared / "OrderUtils.pas");
  fs::create_symlink(Shared / "OrderUtils.pas", App / "OrderUtils.pas");
  const std::string Original = ReadBytes(Shared / "OrderUtils.pas");
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  EXPECT_TRUE(fs::is_symlink(App / "OrderUtils.pas"));
  EXPECT_NE(ReadBytes(Shared / "OrderUtils.pas"), Original);
  EXPECT_NE(ReadBytes(Shared / "OrderUtils.pas").find("TVKR"), std::string::npos);
  EXPECT_EQ(ReadBytes(App / "RBackup" / "OrderUtils.~pas"), Original);
  ASSERT_EQ(Run("restore -q " + Q(Undo)), 0) << Err;
  EXPECT_TRUE(fs::is_symlink(App / "OrderUtils.pas"));
  EXPECT_EQ(ReadBytes(Shared / "OrderUtils.pas"), Original);
}

// A restore that cannot put some files back restores the others and names each failure with
// its reason.
TEST_F(Trust, ARestoreNamesEveryFileItCouldNotRestore) {
  const auto Original = Sources();
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  const auto Converted = Sources();
  for (const char* F : {"Main.pas", "Reports.pas"}) fs::permissions(App / F, fs::perms::owner_read);
  EXPECT_EQ(Run("restore -q " + Q(Undo)), 1);
  EXPECT_EQ(Err, "vkrmig: Failed to restore files.\n  " + (App / "Main.pas").string() +
                     ": Access is denied (the file is read-only)\n  " +
                     (App / "Reports.pas").string() +
                     ": Access is denied (the file is read-only)\n");
  auto Now = Sources();
  for (const auto& [Rel, Bytes] : Now)
    EXPECT_EQ(Bytes,
              Rel == "Main.pas" || Rel == "Reports.pas" ? Converted.at(Rel) : Original.at(Rel))
        << Rel;
}

// The flat layout (every backup directly in the backup folder, units in two folders) and a
// backup folder moved with its undo file both restore without --force.
TEST_F(Trust, FlatAndMovedBackupFoldersRestore) {
  const auto Original = Sources();
  ASSERT_EQ(Run("convert -q " + Q(Dpr)), 0) << Err;
  const auto Converted = Sources();
  fs::path Flat = W.Root / "flat";
  fs::create_directories(Flat);
  std::string Lines;
  for (const char* F : {"Main.pas", "forms/Customers.pas", "forms/Customers.dfm"}) {
    fs::path B = Flat / fs::path(F).filename().replace_extension(
                            ".~" + fs::path(F).extension().string().substr(1));
    fs::copy_file(Examples() / "bde-orders" / F, B);
    Lines += (App / F).string() + "=" + B.string() + "\r\n";
  }
  WriteBytes(Flat / "RExpert.reu", Lines);
  ASSERT_EQ(Run("restore -q " + Q(Flat / "RExpert.reu")), 0) << Err;
  for (const char* F : {"Main.pas", "forms/Customers.pas", "forms/Customers.dfm"})
    EXPECT_EQ(ReadBytes(App / F), Original.at(F)) << F;
  EXPECT_EQ(ReadBytes(App / "DataMod.pas"), Converted.at("DataMod.pas"));

  // The run's own backup folder, moved elsewhere with its undo file.
  fs::rename(App / "RBackup", W.Root / "moved");
  ASSERT_EQ(Run("restore -q " + Q(W.Root / "moved" / "RExpert.reu")), 0) << Err;
  EXPECT_EQ(Sources(), Original);
}

// Smaller faults: a report that cannot be written stops the run before it converts anything;
// a warning of the log is printed once as a warning.
TEST_F(Trust, AReportThatCannotBeWrittenStopsTheRunFirst) {
  const auto Before = Sources();
  EXPECT_EQ(Run("convert --report " + Q(W.Root / "no" / "such" / "r.md") + " " + Q(Dpr)), 1);
  EXPECT_EQ(Err, "vkrmig: " + (W.Root / "no" / "such" / "r.md").string() +
                     ": cannot write the file: No such file or directory\n");
  EXPECT_EQ(Sources(), Before);
  EXPECT_FALSE(fs::exists(App / "RBackup"));
  // Named like a unit, the report would be renamed over the converted unit after the run.
  EXPECT_EQ(Run("convert --report " + Q(App / "Main.pas") + " " + Q(Dpr)), 1);
  EXPECT_EQ(Err, "vkrmig: " + (App / "Main.pas").string() +
                     ": the report cannot take the name of a unit, project or form file\n");
  EXPECT_EQ(Sources(), Before);
}

}  // namespace
}  // namespace vkr
