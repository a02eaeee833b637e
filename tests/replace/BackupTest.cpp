/*
 * Checks how TComponentReplacer backs up originals before a run, keeps the undo file, and restores
 * from it, on an in-memory file system. A fault layer wraps that file system, counts operations
 * and fails chosen ones. CreateBackupFolder comes first: it makes the folder, checks any earlier
 * undo file, and retires entries whose files changed. BackupFile then copies each original to a
 * mirrored "~" name and records an entry, and WriteUndoFile saves the entries with a sums file.
 * Restore reads an undo file and copies every backup back. ReplaceFileAtomic, the step that puts
 * new content in place, is tested on real temporary folders for permissions, read-only targets and
 * links.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"
#include "util/ContentSum.h"

namespace vkr {
namespace {

// A replacer in folder mode over /src with backups into /bak, on a file system in memory.
class BackupTest : public ::testing::Test {
 protected:
  // X.pas appears at three levels, so backups only stay apart if the folder structure under /src
  // is mirrored.
  BackupTest() {
    Options.Dest = sdFolder;
    Options.Directory = "/src";
    Options.BackupDir = "/bak";
    for (const char* D : {"/src", "/src/A", "/src/B"}) Mem.MakeDir(D, nullptr);
    Mem.WriteFile("/src/X.pas", "unit X;");
    Mem.WriteFile("/src/A/X.pas", "unit AX;");
    Mem.WriteFile("/src/B/X.pas", "unit BX;");
    Mem.WriteFile("/src/A/Main.DFM", "object Main: TForm end");
  }
  std::string Undo() { return Mem.Contents("/bak/RExpert.reu"); }

  // Members are built in declaration order, so Fault can wrap Mem, Scope can take Fault, and R is
  // made last from Options. Tests change Options after R exists and R sees the change.
  TMemFileSystem Mem;
  TFaultFileSystem Fault{Mem};
  TFileSystemScope Scope{Fault};
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", "", Options};
};

TEST_F(BackupTest, FolderModeMirrorsFoldersAndWritesUndoInOrder) {
  R.CreateBackupFolder();
  EXPECT_TRUE(Mem.DirExists("/bak"));
  // The path relative to /src is kept under /bak, and "~" is put in front of the extension: .pas
  // becomes .~pas.
  EXPECT_EQ(R.BackupNameOf("/src/X.pas"), "/bak/X.~pas");
  EXPECT_EQ(R.BackupNameOf("/src/A/Main.DFM"), "/bak/A/Main.~DFM");
  for (const char* F : {"/src/A/X.pas", "/src/B/X.pas", "/src/A/Main.DFM"}) R.BackupFile(F);
  EXPECT_EQ(Mem.Contents("/bak/A/X.~pas"), "unit AX;");
  EXPECT_EQ(Mem.Contents("/bak/B/X.~pas"), "unit BX;");
  EXPECT_EQ(Mem.Contents("/bak/A/Main.~DFM"), "object Main: TForm end");
  // Entries are written as "original=backup" lines with CR LF, in the order BackupFile was called.
  R.WriteUndoFile();
  EXPECT_EQ(Undo(),
            "/src/A/X.pas=/bak/A/X.~pas\r\n/src/B/X.pas=/bak/B/X.~pas\r\n"
            "/src/A/Main.DFM=/bak/A/Main.~DFM\r\n");
  EXPECT_EQ(R.UndoFilePath(), "/bak/RExpert.reu");
}

TEST_F(BackupTest, BackupNamesWithoutExtension) {
  // With no extension, or a bare trailing dot, the name simply ends in ".~".
  EXPECT_EQ(R.BackupNameOf("/src/Readme"), "/bak/Readme.~");
  EXPECT_EQ(R.BackupNameOf("/src/A/odd."), "/bak/A/odd.~");
}

TEST_F(BackupTest, NoBackupsMeansNoFolder) {
  Options.MakeBackup = false;
  R.CreateBackupFolder();
  EXPECT_FALSE(Mem.DirExists("/bak"));
  // A MakeDir count of zero shows the folder was not even tried.
  EXPECT_EQ(Fault.Count(TFileOp::MakeDir), 0);
}

TEST_F(BackupTest, FolderThatCannotBeCreatedStopsWithTheHostMessage) {
  Fault.FailPath(TFileOp::MakeDir, "/bak");
  try {
    R.CreateBackupFolder();
    FAIL();
  } catch (const EFCreateError& E) {
    // The message is the host's "Failed to create directory." text, then the quoted path and the
    // fault's reason.
    EXPECT_STREQ(E.what(), "Failed to create directory. \"/bak\": injected failure of MakeDir");
  }
  // An empty BackupDir is refused with its own reason.
  Options.BackupDir = "";
  try {
    R.CreateBackupFolder();
    FAIL();
  } catch (const EFCreateError& E) {
    EXPECT_STREQ(E.what(), "Failed to create directory. No backup folder was given.");
  }
}

// The first copy succeeds and is listed. The failed second copy names both the original and its
// backup and adds no entry.
TEST_F(BackupTest, FailedCopyStopsWithTheFileNamedAndNotesNothing) {
  R.CreateBackupFolder();
  Fault.FailPath(TFileOp::Copy, "/src/B/X.pas");
  R.BackupFile("/src/A/X.pas");
  try {
    R.BackupFile("/src/B/X.pas");
    FAIL();
  } catch (const EFCreateError& E) {
    std::string M = E.what();
    EXPECT_NE(M.find("\"/src/B/X.pas\""), std::string::npos) << M;
    EXPECT_NE(M.find("\"/bak/B/X.~pas\""), std::string::npos) << M;
  }
  EXPECT_EQ(R.UndoList().Text(), "/src/A/X.pas=/bak/A/X.~pas\r\n");
}

// "=" separates original from backup in an undo line, so this name cannot be recorded. It is
// refused before any copy, leaving no backup without an entry.
TEST_F(BackupTest, AnOriginalWithEqualsInItsNameStopsBeforeAnyCopy) {
  Mem.MakeDir("/src/a=b", nullptr);
  Mem.WriteFile("/src/a=b/Y.pas", "unit Y;");
  R.CreateBackupFolder();
  try {
    R.BackupFile("/src/a=b/Y.pas");
    FAIL();
  } catch (const EUndoFileError& E) {
    EXPECT_EQ(
        std::string(E.what()).rfind("\"/src/a=b/Y.pas\" cannot be listed in the undo file", 0), 0u)
        << E.what();
  }
  EXPECT_EQ(Fault.Count(TFileOp::Copy), 0);
  EXPECT_EQ(R.UndoList().Count(), 0);
}

// An earlier run's undo file in the folder, with the sums of what that run left. A file still
// as it was left keeps its backup (the true original); one changed since, or gone, is a new
// original: its entry and backup move to RExpert-1.reu, and this run backs it up afresh.
TEST_F(BackupTest, EarlierEntriesStayOnlyForFilesAsTheRunLeftThem) {
  Mem.MakeDir("/bak", nullptr);
  for (const char* D : {"/bak/A", "/bak/B"}) Mem.MakeDir(D, nullptr);
  Mem.WriteFile("/bak/A/X.~pas", "first original of A");
  Mem.WriteFile("/bak/B/X.~pas", "first original of B");
  Mem.WriteFile("/bak/Y.~pas", "first original of Y");
  // This stands for an undo file left by an earlier run.
  Mem.WriteFile(
      "/bak/RExpert.reu",
      "/src/A/X.pas=/bak/A/X.~pas\r\n/src/B/X.pas=/bak/B/X.~pas\r\n/gone/Y.pas=/bak/Y.~pas\r\n");
  // A is as the run left it; B was edited since (its sums are of other content); Y is gone.
  Mem.WriteFile("/bak/RExpert.sum",
                "/src/A/X.pas=1:0000000000000000," + SumOf("unit AX;").ToString() + "\r\n" +
                    "/src/B/X.pas=" + SumOf("unit BX, converted;").ToString() + "\r\n" +
                    "/gone/Y.pas=" + SumOf("unit Y;").ToString() + "\r\n");
  // B and Y leave the undo file for RExpert-1.reu. Their backups are renamed with the same -1
  // number, and A's entry stays as it was.
  R.CreateBackupFolder();
  // The entries that left are kept with their backups under names of their own.
  EXPECT_EQ(Mem.Contents("/bak/RExpert-1.reu"),
            "/src/B/X.pas=/bak/B/X-1.~pas\r\n/gone/Y.pas=/bak/Y-1.~pas\r\n");
  EXPECT_EQ(Mem.Contents("/bak/B/X-1.~pas"), "first original of B");
  EXPECT_EQ(Mem.Contents("/bak/Y-1.~pas"), "first original of Y");
  EXPECT_EQ(Undo(), "/src/A/X.pas=/bak/A/X.~pas\r\n");
  // B is copied afresh. A already has a backup, so it is not copied again, even when named in
  // another case. That makes one copy in all.
  R.BackupFile("/src/B/X.pas");
  R.BackupFile("/src/A/x.PAS");  // the same original, written in another case
  EXPECT_EQ(Mem.Contents("/bak/A/X.~pas"), "first original of A");
  EXPECT_EQ(Mem.Contents("/bak/B/X.~pas"), "unit BX;");
  EXPECT_EQ(Fault.Count(TFileOp::Copy), 1);
  R.WriteUndoFile();
  EXPECT_EQ(Undo(), "/src/A/X.pas=/bak/A/X.~pas\r\n/src/B/X.pas=/bak/B/X.~pas\r\n");
  // Files this run did not rewrite are listed with what they hold now.
  EXPECT_EQ(Mem.Contents("/bak/RExpert.sum"),
            "/src/A/X.pas=" + SumOf("unit AX;").ToString() +
                "\r\n/src/B/X.pas=" + SumOf("unit BX;").ToString() + "\r\n");
  // A second retirement takes the next free number.
  Mem.WriteFile("/bak/RExpert.sum", "");
  R.CreateBackupFolder();
  EXPECT_EQ(Mem.Contents("/bak/RExpert-2.reu"),
            "/src/A/X.pas=/bak/A/X-2.~pas\r\n/src/B/X.pas=/bak/B/X-2.~pas\r\n");
  EXPECT_EQ(Undo(), "");
}

TEST_F(BackupTest, DamagedOrUnreadableUndoFileStopsBeforeAnyCopy) {
  Mem.MakeDir("/bak", nullptr);
  struct Case {
    const char* Text;
    int Line;
  };
  // The cases are a line with no "=", an empty original, an empty backup, and a blank line between
  // entries. Lines are counted from 1.
  for (const Case& C :
       {Case{"/a.pas=/bak/a.~pas\r\nno pair here\r\n", 2}, Case{"=/bak/a.~pas\r\n", 1},
        Case{"/a.pas=\r\n", 1}, Case{"/a.pas=/bak/a.~pas\r\n\r\n/b.pas=/bak/b.~pas\r\n", 2}}) {
    Mem.WriteFile("/bak/RExpert.reu", C.Text);
    try {
      R.CreateBackupFolder();
      FAIL() << C.Text;
    } catch (const EUndoFileError& E) {
      EXPECT_EQ(std::string(E.what()), "The undo file \"/bak/RExpert.reu\" is damaged: line " +
                                           std::to_string(C.Line) +
                                           " pairs no original file with a backup.");
    }
  }
  Mem.WriteFile("/bak/RExpert.reu", "");
  // An empty undo file is valid here, unlike for Restore below.
  EXPECT_NO_THROW(R.CreateBackupFolder());  // an empty undo file is valid
  Fault.FailPath(TFileOp::Read, "RExpert.reu");
  // A read failure is an open error, not damage. No case above copied anything.
  EXPECT_THROW(R.CreateBackupFolder(), EFOpenError);
  EXPECT_EQ(Fault.Count(TFileOp::Copy), 0);
}

TEST_F(BackupTest, UndoFileWriteFailureLeavesTheOldOneWhole) {
  Mem.MakeDir("/bak", nullptr);
  Mem.WriteFile("/bak/RExpert.reu", "/src/A/X.pas=/bak/A/X.~pas\r\n");
  Mem.WriteFile("/bak/RExpert.sum", "/src/A/X.pas=" + SumOf("unit AX;").ToString() + "\r\n");
  R.CreateBackupFolder();
  R.BackupFile("/src/X.pas");
  // The new undo file is prepared under a side name and renamed over the old one. When the rename
  // fails, the old file is kept whole and no side file is left.
  Fault.FailPath(TFileOp::Rename, "RExpert.reu");
  EXPECT_THROW(R.WriteUndoFile(), EFCreateError);
  EXPECT_EQ(Undo(), "/src/A/X.pas=/bak/A/X.~pas\r\n");
  for (const auto& P : Mem.Paths()) EXPECT_EQ(P.find("vkrnew"), std::string::npos) << P;
}

// Each of the three originals now holds new content, and the undo file pairs each with a backup
// holding the old content.
class RestoreTest : public BackupTest {
 protected:
  RestoreTest() {
    Mem.MakeDir("/bak", nullptr);
    Mem.WriteFile("/bak/1", "one");
    Mem.WriteFile("/bak/2", "two");
    Mem.WriteFile("/bak/3", "three");
    Mem.WriteFile("/src/1.pas", "new1");
    Mem.WriteFile("/src/2.pas", "new2");
    Mem.WriteFile("/src/3.pas", "new3");
    Mem.WriteFile("/bak/RExpert.reu",
                  "/src/1.pas=/bak/1\r\n/src/2.pas=/bak/2\r\n/src/3.pas=/bak/3\r\n");
  }
  std::string State() {
    return Mem.Contents("/src/1.pas") + "," + Mem.Contents("/src/2.pas") + "," +
           Mem.Contents("/src/3.pas");
  }
};

TEST_F(RestoreTest, CopiesEveryBackupBackAndCanBeRepeated) {
  // Restore returns true when every copy succeeds. It leaves the backups in place, so it can be
  // run again, and it does not fill Files().
  EXPECT_TRUE(R.Restore("/bak/RExpert.reu"));
  EXPECT_EQ(State(), "one,two,three");
  EXPECT_EQ(R.Files().Count(), 0);
  Mem.WriteFile("/src/2.pas", "changed again");
  EXPECT_TRUE(R.Restore("/bak/RExpert.reu"));
  EXPECT_EQ(State(), "one,two,three");
  EXPECT_EQ(Mem.Contents("/bak/2"), "two");
}

TEST_F(RestoreTest, ReadsUndoFilesWithAByteOrderMarkOrInTheAnsiCodePage) {
  // The same name is given once as UTF-8 after a byte order mark and once as single bytes. Both
  // must reach the file written below.
  for (const std::string Undo : {"\xEF\xBB\xBF/src/Gr\xC3\xB6\xC3\x9F"
                                 "e.pas=/bak/1\r\n",
                                 "/src/Gr\xF6\xDF"
                                 "e.pas=/bak/1\r\n"}) {
    Mem.WriteFile("/src/Größe.pas", "new");
    Mem.WriteFile("/bak/RExpert.reu", Undo);
    EXPECT_TRUE(R.Restore("/bak/RExpert.reu")) << Undo;
    EXPECT_EQ(Mem.Contents("/src/Größe.pas"), "one") << Undo;
  }
}

TEST_F(RestoreTest, NothingIsCopiedWhenABackupIsMissing) {
  struct Case {
    const char* Undo;
    const char* Why;
  };
  // A missing backup or any bad line makes Restore copy nothing and return false, as does an undo
  // file with no lines. Only the missing backup is reported as a per-file failure.
  for (const Case& C :
       {Case{"/src/1.pas=/bak/1\r\n/src/2.pas=/bak/none\r\n", "missing backup"},
        Case{"/src/1.pas=/bak/1\r\n/src/a=b.pas=/bak/2\r\n", "\"=\" in a name"},
        Case{"/src/1.pas=/bak/1\r\njust a name\r\n", "line without \"=\""}, Case{"", "no lines"}}) {
    Mem.WriteFile("/bak/RExpert.reu", C.Undo);
    EXPECT_FALSE(R.Restore("/bak/RExpert.reu")) << C.Why;
    if (std::string(C.Why) == "missing backup") {
      ASSERT_EQ(R.RestoreFailures().size(), 1u);
      EXPECT_EQ(R.RestoreFailures()[0].first, "/src/2.pas");
      EXPECT_EQ(R.RestoreFailures()[0].second, "its backup \"/bak/none\" is missing");
    }
    EXPECT_EQ(State(), "new1,new2,new3") << C.Why;
    EXPECT_EQ(R.Files().Count(), 0);
  }
}

// A file that cannot be copied back is named with the reason; the others are restored.
TEST_F(RestoreTest, FailedCopyBackIsNamedAndTheOthersAreRestored) {
  // The failed rename of 2.pas is reported with the fault's reason. 1.pas and 3.pas are still
  // restored, and the side file of 2.pas is removed.
  Fault.FailPath(TFileOp::Rename, "2.pas");
  EXPECT_FALSE(R.Restore("/bak/RExpert.reu"));
  EXPECT_EQ(State(), "one,new2,three");
  ASSERT_EQ(R.RestoreFailures().size(), 1u);
  EXPECT_EQ(R.RestoreFailures()[0].first, "/src/2.pas");
  EXPECT_EQ(R.RestoreFailures()[0].second, "injected failure of Rename");
  for (const auto& P : Mem.Paths()) EXPECT_EQ(P.find("vkrnew"), std::string::npos) << P;
  // An undo file that cannot be opened throws instead of returning false.
  EXPECT_THROW(R.Restore("/bak/none.reu"), EFOpenError);
}

// A run killed while replacing leaves ".Name.vkrnew~" beside a file; a restore removes the one
// beside every file it restores, first, so that a restore stopped by a failed copy leaves none
// beside the others either. Files of other names, or beside files it does not restore, stay.
TEST_F(RestoreTest, RemovesTheSideFilesLeftBesideTheFilesItRestores) {
  // These files are kept: one has the wrong leading dot, one has an extra "~", and 4.pas is not in
  // the undo file.
  const char* Kept[] = {"/src/1.pas.vkrnew~", "/src/.1.pas.vkrnew~~", "/src/.4.pas.vkrnew~"};
  for (const char* P : Kept) Mem.WriteFile(P, "not ours");
  for (bool CopyFails : {true, false}) {
    SCOPED_TRACE(CopyFails ? "first copy fails" : "all copies succeed");
    Mem.WriteFile("/src/.1.pas.vkrnew~", "half a conversion");
    Mem.WriteFile("/src/.3.pas.vkrnew~", "half a conversion, longer than the backup");
    Fault.ClearRules();
    // The copy of /bak/1 fails, yet the side files of all three are removed first, as the
    // expectations below show.
    if (CopyFails) Fault.FailPath(TFileOp::Copy, "/bak/1");
    // Restore reports success only when every copy succeeded.
    EXPECT_EQ(R.Restore("/bak/RExpert.reu"), !CopyFails);
    EXPECT_EQ(State(), CopyFails ? "new1,two,three" : "one,two,three");
    for (const char* P : {"/src/.1.pas.vkrnew~", "/src/.2.pas.vkrnew~", "/src/.3.pas.vkrnew~"})
      EXPECT_FALSE(Mem.FileExists(P)) << P;
    for (const char* P : Kept) EXPECT_EQ(Mem.Contents(P), "not ours") << P;
    EXPECT_TRUE(R.RestoreNotes().empty());
  }
}

// A side file that cannot be removed is only noted. The copy of the backup then overwrites it and
// is renamed into place.
TEST_F(RestoreTest, ASideFileThatCannotBeRemovedIsNotedAndTheRestoreGoesOn) {
  Mem.WriteFile("/src/.2.pas.vkrnew~", "half a conversion");
  Fault.FailPath(TFileOp::RemoveFile, ".2.pas.vkrnew~");
  EXPECT_TRUE(R.Restore("/bak/RExpert.reu"));
  EXPECT_EQ(State(), "one,two,three");
  ASSERT_EQ(R.RestoreNotes().size(), 1u);
  EXPECT_NE(R.RestoreNotes()[0].find("\"/src/.2.pas.vkrnew~\""), std::string::npos)
      << R.RestoreNotes()[0];
  // The copy of the backup went over it and was renamed into place.
  EXPECT_FALSE(Mem.FileExists("/src/.2.pas.vkrnew~"));
}

// Writes text in binary mode.
void Write(const std::filesystem::path& P, const char* S) {
  std::ofstream(P, std::ios::binary) << S;
}

// Reads a whole file as bytes.
std::string Read(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

TEST(ReplaceFileAtomic, KeepsPermissionsAndRefusesReadOnlyTargets) {
  namespace fs = std::filesystem;
  // The random seed and a stack address make the folder name unlikely to clash between runs.
  fs::path Dir =
      fs::temp_directory_path() /
      ("vkr-atomic-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       std::to_string(reinterpret_cast<std::uintptr_t>(&Dir)));
  fs::create_directories(Dir);
  Write(Dir / "new", "new text");
  Write(Dir / "target", "old text");
  fs::permissions(Dir / "target",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(
      TComponentReplacer::ReplaceFileAtomic((Dir / "new").string(), (Dir / "target").string()));
  EXPECT_EQ(Read(Dir / "target"), "new text");
  // The target keeps its owner-read, owner-write and group-read permissions after it is replaced.
  EXPECT_EQ(fs::status(Dir / "target").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  Write(Dir / "locked", "locked text");
  // A file only the owner can read counts as read-only and is refused.
  fs::permissions(Dir / "locked", fs::perms::owner_read);
  std::string Err;
  EXPECT_FALSE(TComponentReplacer::ReplaceFileAtomic((Dir / "new").string(),
                                                     (Dir / "locked").string(), &Err));
  EXPECT_FALSE(Err.empty());
  EXPECT_EQ(Read(Dir / "locked"), "locked text");
  int Entries = 0;
  for ([[maybe_unused]] auto& E : fs::directory_iterator(Dir)) ++Entries;
  // The three entries are new, target and locked.
  EXPECT_EQ(Entries, 3);  // no side file left behind
  // Write permission is given back so remove_all can delete the folder.
  fs::permissions(Dir / "locked", fs::perms::owner_all);
  fs::remove_all(Dir);
}

// A rewritten file of the run's own is renamed over the original on the same volume: nothing
// is copied beside it, the original's permissions stay, and a read-only original is refused
// with the rewritten file left where it was.
TEST(ReplaceFileAtomic, MovesTheRunsOwnFileWithinAVolume) {
  namespace fs = std::filesystem;
  fs::path Dir = fs::temp_directory_path() / ("vkr-move-" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir / "work");
  const auto Perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  Write(Dir / "work" / "U.pas", "new");
  Write(Dir / "U.pas", "old text");
  fs::permissions(Dir / "U.pas", Perms);
  // With the last argument true, the rewritten file is moved rather than copied. The source is
  // gone afterwards, and no side file remains beside the target.
  EXPECT_TRUE(TComponentReplacer::ReplaceFileAtomic((Dir / "work" / "U.pas").string(),
                                                    (Dir / "U.pas").string(), nullptr, true));
  EXPECT_EQ(Read(Dir / "U.pas"), "new");
  EXPECT_EQ(fs::status(Dir / "U.pas").permissions() & fs::perms::all, Perms);
  EXPECT_FALSE(fs::exists(Dir / "work" / "U.pas"));
  EXPECT_FALSE(fs::exists(Dir / ".U.pas.vkrnew~"));

  Write(Dir / "work" / "L.pas", "new");
  Write(Dir / "L.pas", "locked text");
  fs::permissions(Dir / "L.pas", fs::perms::owner_read);
  std::string Err;
  EXPECT_FALSE(TComponentReplacer::ReplaceFileAtomic((Dir / "work" / "L.pas").string(),
                                                     (Dir / "L.pas").string(), &Err, true));
  EXPECT_FALSE(Err.empty());
  EXPECT_EQ(Read(Dir / "L.pas"), "locked text");
  // When the target is refused, the rewritten file stays in the work folder.
  EXPECT_EQ(Read(Dir / "work" / "L.pas"), "new");
  fs::permissions(Dir / "L.pas", fs::perms::owner_all);
  fs::remove_all(Dir);
}

// The name beside the target is where the new content is prepared: a stale file there is
// overwritten whole; a link there (to a file, or dangling) is neither written through nor put
// in place of the target, by the replacement or by a restore, and is left as it is.
TEST(ReplaceFileAtomic, AStaleSideFileIsOverwrittenAndALinkIsNeverFollowed) {
  namespace fs = std::filesystem;
  fs::path Dir = fs::temp_directory_path() / ("vkr-side-" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir / "bak");
  const fs::path Target = Dir / "U.pas", Side = Dir / ".U.pas.vkrnew~";
  Write(Dir / "new", "new");
  Write(Target, "old text");
  // The stale side file is longer than the new content, so reading "new" shows it was overwritten
  // whole, not just over its start.
  Write(Side, "a much longer side file left by a killed run");
  EXPECT_TRUE(TComponentReplacer::ReplaceFileAtomic((Dir / "new").string(), Target.string()));
  EXPECT_EQ(Read(Target), "new");
  // symlink_status is used so that a dangling link would also count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Side)));

  Write(Dir / "elsewhere", "someone else's file");
  Write(Dir / "bak" / "U.~pas", "original");
  Write(Dir / "bak" / "RExpert.reu",
        (Target.string() + "=" + (Dir / "bak" / "U.~pas").string()).c_str());
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", "", Options};
  // The side name is made a link, first to an existing file and then to nothing.
  for (const char* LinkTo : {"elsewhere", "nowhere"}) {
    SCOPED_TRACE(LinkTo);
    fs::create_symlink(Dir / LinkTo, Side);
    std::string Err;
    EXPECT_FALSE(
        TComponentReplacer::ReplaceFileAtomic((Dir / "new").string(), Target.string(), &Err));
    // Both the replacement and the restore fail, and the error names the side path.
    EXPECT_NE(Err.find(Side.string()), std::string::npos) << Err;
    EXPECT_FALSE(R.Restore((Dir / "bak" / "RExpert.reu").string()));
    // The target stays a plain file with the content it had. The linked file is unchanged, and the
    // dangling link's target is never created.
    EXPECT_FALSE(fs::is_symlink(Target));
    EXPECT_EQ(Read(Target), "new");
    EXPECT_TRUE(fs::is_symlink(Side));
    EXPECT_EQ(Read(Dir / "elsewhere"), "someone else's file");
    EXPECT_FALSE(fs::exists(Dir / "nowhere"));
    fs::remove(Side);
  }
  fs::remove_all(Dir);
}

}  // namespace
}  // namespace vkr
