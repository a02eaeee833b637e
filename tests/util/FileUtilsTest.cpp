/*
 * Checks the path and folder helpers under Windows and POSIX path rules: string functions are
 * driven by case tables, folder functions run first over a TMemFileSystem installed by a
 * TFileSystemScope and then on the real disk inside a temporary folder. Helpers called without a
 * file system act on the one the live scope installed, which is why the tests can inspect Mem
 * afterwards. A TFaultFileSystem wrapped around Mem passes calls through, counts them per
 * operation and fails chosen ones, so a test can tell how many folders a call asked for. The last
 * test compares WriteEncodedText with EncodeText and the running sum.
 */
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"
#include "support/TestPlatform.h"
#include "util/FileUtils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/FileSystem.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;

// Short aliases, so that the case tables can point at either rule set row by row.
const TPathRules& Win = WindowsPathRules;
const TPathRules& Posix = PosixPathRules;

// One row: Dir joined with Name under Rules must give Expected; the pointer lets one table mix
// both path styles.
struct TJoinCase {
  const char* Dir;
  const char* Name;
  const TPathRules* Rules;
  const char* Expected;
};

// One rule finds files of Windows projects on case-sensitive disks: the exact name, else the
// first case-blind match in byte order; folders only when asked for.
TEST(FileUtils, MatchIgnoringCase) {
  // Three files whose names differ only in letter case, plus one folder.
  const std::vector<TDirEntry> Entries{
      {"main.DFM", false}, {"Main.dfm", false}, {"MAIN.dfm", false}, {"Sub", true}};
  struct Case {
    const char* Name;
    bool Folders;
    const char* Expected;
  };
  // Trace of the second case: "main.dfm" has no exact match, and all three files match it
  // case-blind; in byte order 'M' sorts before 'm' and "MA" before "Ma", so "MAIN.dfm" wins. "sub"
  // finds the folder only when Folders is true.
  for (const Case& C :
       {Case{"Main.dfm", false, "Main.dfm"}, Case{"main.dfm", false, "MAIN.dfm"},
        Case{"sub", false, ""}, Case{"sub", true, "Sub"}, Case{"Other.dfm", false, ""}})
    EXPECT_EQ(MatchIgnoringCase(Entries, C.Name, C.Folders), C.Expected) << C.Name;
}

TEST(FileUtils, JoinPath) {
  // Under Windows rules a delimiter ending Dir or starting Name is not doubled, and an empty Name
  // keeps the trailing delimiter. With an empty Dir the leading delimiter of Name is dropped
  // unless Name is nothing else. Under POSIX rules a backslash is an ordinary character.
  const TJoinCase Cases[] = {
      {"C:\\Work", "Unit1.pas", &Win, "C:\\Work\\Unit1.pas"},
      {"C:\\Work\\", "Unit1.pas", &Win, "C:\\Work\\Unit1.pas"},
      {"C:\\Work", "\\Sub", &Win, "C:\\Work\\Sub"},
      {"C:\\Work", "", &Win, "C:\\Work\\"},
      {"", "\\abc", &Win, "abc"},
      {"", "\\", &Win, "\\"},
      {"", "", &Win, ""},
      {"/srv/work", "Unit1.pas", &Posix, "/srv/work/Unit1.pas"},
      {"/srv/work/", "/Sub", &Posix, "/srv/work/Sub"},
      {"/", "etc", &Posix, "/etc"},
      {"/srv", "a\\b", &Posix, "/srv/a\\b"},
  };
  for (const TJoinCase& C : Cases) {
    EXPECT_EQ(JoinPath(C.Dir, C.Name, *C.Rules), C.Expected) << C.Dir << " + " << C.Name;
  }
}

// One row: the name, folder, extension and backup name expected for Path under Rules.
struct TPathCase {
  const char* Path;
  const TPathRules* Rules;
  const char* Name;
  const char* Dir;
  const char* Ext;
  const char* Backup;
};

TEST(FileUtils, PathPartsAndBackupNames) {
  // The extension starts at the last dot of the name part only, so the dot in "dir.x" does not
  // count. The backup name puts '~' after that dot, or appends ".~" when there is no extension.
  // The delimiter before the name is dropped from the folder, except after a drive, at a root, or
  // where it is doubled. Under POSIX rules "C:" is plain text, not a drive.
  const TPathCase Cases[] = {
      {"C:\\P\\Unit1.pas", &Win, "Unit1.pas", "C:\\P", ".pas", "C:\\P\\Unit1.~pas"},
      {"Main.dfm", &Win, "Main.dfm", "", ".dfm", "Main.~dfm"},
      {"Makefile", &Win, "Makefile", "", "", "Makefile.~"},
      {"a.b.c", &Win, "a.b.c", "", ".c", "a.b.~c"},
      {"C:\\dir.x\\file", &Win, "file", "C:\\dir.x", "", "C:\\dir.x\\file.~"},
      {"Readme.", &Win, "Readme.", "", ".", "Readme.~"},
      {"C:\\Unit1.pas", &Win, "Unit1.pas", "C:\\", ".pas", "C:\\Unit1.~pas"},
      {"C:Unit1.pas", &Win, "Unit1.pas", "C:", ".pas", "C:Unit1.~pas"},
      {"\\\\Server\\Share", &Win, "Share", "\\\\Server", "", "\\\\Server\\Share.~"},
      {"C:\\A\\\\x.DFM", &Win, "x.DFM", "C:\\A\\\\", ".DFM", "C:\\A\\\\x.~DFM"},
      {"\\x.pas", &Win, "x.pas", "\\", ".pas", "\\x.~pas"},
      {"/srv/p/Unit1.pas", &Posix, "Unit1.pas", "/srv/p", ".pas", "/srv/p/Unit1.~pas"},
      {"/Unit1.pas", &Posix, "Unit1.pas", "/", ".pas", "/Unit1.~pas"},
      {"/srv/dir.x/file", &Posix, "file", "/srv/dir.x", "", "/srv/dir.x/file.~"},
      {"/srv/C:x.pas", &Posix, "C:x.pas", "/srv", ".pas", "/srv/C:x.~pas"},
  };
  // Tags every failure in this round with the path being tested.
  for (const TPathCase& C : Cases) {
    SCOPED_TRACE(C.Path);
    EXPECT_EQ(ExtractFileName(C.Path, *C.Rules), C.Name);
    EXPECT_EQ(ExtractFileDir(C.Path, *C.Rules), C.Dir);
    EXPECT_EQ(ExtractFileExt(C.Path, *C.Rules), C.Ext);
    EXPECT_EQ(GetBackupFileName(C.Path, *C.Rules), C.Backup);
  }
}

TEST(FileUtils, ChangeFileExtAndTrailingDelimiter) {
  EXPECT_EQ(ChangeFileExt("C:\\App\\Main.pas", ".DFM", Win), "C:\\App\\Main.DFM");
  // Only the name part's extension is replaced: "dir.x" stays as it is and the new one is added.
  EXPECT_EQ(ChangeFileExt("C:\\dir.x\\Main", ".DFM", Win), "C:\\dir.x\\Main.DFM");
  EXPECT_EQ(ChangeFileExt("Main.pas", "", Win), "Main");
  EXPECT_EQ(ChangeFileExt("/a.b/c", ".x", Posix), "/a.b/c.x");
  // Unlike ExtractFileDir, ExtractFilePath keeps the trailing delimiter.
  EXPECT_EQ(ExtractFilePath("C:\\App\\Main.pas", Win), "C:\\App\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\Src", Win), "C:\\Src\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/src/", Posix), "/src/");
  // An empty path gets no delimiter, so it cannot turn into a root.
  EXPECT_EQ(IncludeTrailingPathDelimiter("", Posix), "");
}

TEST(FileUtils, ExtractRelativePath) {
  // Windows rules compare folders case-blind and give back Dest whole when the drive differs.
  // POSIX rules are case-sensitive, so "/Src/" and "/src/" share only the root and the result
  // climbs one level.
  struct {
    const char* Base;
    const char* Dest;
    const TPathRules* Rules;
    const char* Expected;
  } Cases[] = {
      {"C:\\Src\\", "C:\\Src\\Sub\\Unit1.pas", &Win, "Sub\\Unit1.pas"},
      {"C:\\Src\\", "C:\\Src\\Unit1.pas", &Win, "Unit1.pas"},
      {"c:\\src\\", "C:\\SRC\\A\\X.pas", &Win, "A\\X.pas"},
      {"C:\\Src\\Deep\\", "C:\\Src\\Other\\X.pas", &Win, "..\\Other\\X.pas"},
      {"C:\\Src\\", "D:\\Src\\X.pas", &Win, "D:\\Src\\X.pas"},
      {"/src/", "/src/Sub/Unit1.pas", &Posix, "Sub/Unit1.pas"},
      {"/src/", "/src/Unit1.pas", &Posix, "Unit1.pas"},
      {"/Src/", "/src/Unit1.pas", &Posix, "../src/Unit1.pas"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ExtractRelativePath(C.Base, C.Dest, *C.Rules), C.Expected) << C.Dest;
  }
}

// --- Folder functions over an in-memory file system ------------------------------------------

TEST(FileUtils, ForceDirWithWindowsPaths) {
  TMemFileSystem Mem('\\');
  TFileSystemScope Scope(Mem);
  // ForceDir takes a drive root as already there and asks the file system for nothing.
  EXPECT_TRUE(ForceDir("C:\\", Win));
  EXPECT_TRUE(Mem.Paths().empty()) << "a drive root is never created";
  EXPECT_TRUE(ForceDir("C:\\A\\B\\", Win));
  // Missing parents are made first, outermost first.
  EXPECT_EQ(Mem.Paths(), (std::vector<std::string>{"C:\\A", "C:\\A\\B"}));
  EXPECT_TRUE(ForceDir("C:\\A\\B", Win)) << "an existing folder";
  EXPECT_TRUE(ForceDir("C:\\A\\C", Win));
  EXPECT_EQ(Mem.Stat("C:\\A\\C"), TFileKind::Directory);

  // Under Windows rules a UNC share, a path rooted without a drive and an empty name are all
  // refused; the count staying at 3 shows none of them made a partial folder.
  EXPECT_FALSE(ForceDir("\\\\Server\\Share\\X", Win));
  EXPECT_FALSE(ForceDir("\\Root\\X", Win));
  EXPECT_FALSE(ForceDir("", Win));
  EXPECT_EQ(Mem.Paths().size(), 3u) << "nothing made for the failed calls";
}

TEST(FileUtils, ForceDirWithPosixPathsAndAFileInTheWay) {
  TMemFileSystem Mem('/');
  // Fault forwards every call to Mem and counts it; assertions read Mem directly.
  TFaultFileSystem Fault(Mem);
  TFileSystemScope Scope(Fault);
  EXPECT_TRUE(ForceDir("/a/b", Posix));
  EXPECT_EQ(Mem.Paths(), (std::vector<std::string>{"/a", "/a/b"}));
  EXPECT_TRUE(ForceDir("/", Posix));
  // A relative path is made relative to the in-memory file system, and its trailing delimiter is
  // ignored.
  EXPECT_TRUE(ForceDir("rel/x/", Posix));
  EXPECT_EQ(Mem.Stat("rel/x"), TFileKind::Directory);

  ASSERT_TRUE(Mem.WriteFile("/a/file", ""));
  // A file in the way fails the call, whether it stands on the path or is the target itself.
  EXPECT_FALSE(ForceDir("/a/file/sub", Posix));
  EXPECT_FALSE(ForceDir("/a/file", Posix)) << "a file of that name is no folder";

  // It gives up at the first folder that can be neither made nor found.
  Fault.FailPath(TFileOp::MakeDir, "/q");
  // /q fails, so exactly one MakeDir is counted: /q/r and /q/r/s are never asked for.
  int Before = Fault.Count(TFileOp::MakeDir);
  EXPECT_FALSE(ForceDir("/q/r/s", Posix));
  EXPECT_EQ(Fault.Count(TFileOp::MakeDir) - Before, 1);
}

TEST(FileUtils, ForceDirWithinARunAsksOnlyForFoldersNotSeenYet) {
  TMemFileSystem Mem('/');
  TFaultFileSystem Fault(Mem);
  TFileSystemScope Scope(Fault);
  ASSERT_EQ(Mem.MakeDir("/a"), TMakeDirResult::Created);
  // Made holds the folders already known in this run; ForceDir adds to it and skips what it holds.
  std::set<std::string> Made;
  auto Asked = [&](const std::string& Path) {
    const int Before = Fault.Count(TFileOp::MakeDir);
    EXPECT_TRUE(ForceDir(Path, Made, Posix)) << Path;
    return Fault.Count(TFileOp::MakeDir) - Before;
  };
  // /a exists but is not yet in Made, so the count is 3: /a, /a/b and /a/b/c.
  EXPECT_EQ(Asked("/a/b/c"), 3) << "an existing folder is asked for once too";
  EXPECT_EQ(Asked("/a/b/c"), 0);
  // Only d is new, and its trailing delimiter is dropped, so the next call without one finds it in
  // Made.
  EXPECT_EQ(Asked("/a/b/d/"), 1);
  EXPECT_EQ(Asked("/a/b/d"), 0);
  EXPECT_EQ(Mem.Stat("/a/b/d"), TFileKind::Directory);

  // Another run starts knowing nothing, so a folder removed meanwhile is made again.
  ASSERT_TRUE(Mem.RemoveDir("/a/b/c"));
  // Clearing Made starts a new run, so all three levels are asked for again.
  Made.clear();
  EXPECT_EQ(Asked("/a/b/c"), 3);
  EXPECT_EQ(Mem.Stat("/a/b/c"), TFileKind::Directory);

  // A folder that cannot be made is not taken as made.
  ASSERT_TRUE(Mem.WriteFile("/a/f", ""));
  // Neither the blocked parent nor the child goes into Made, so a later call tries them again.
  EXPECT_FALSE(ForceDir("/a/f/g", Made, Posix));
  EXPECT_EQ(Made.count("/a/f"), 0u);
  EXPECT_EQ(Made.count("/a/f/g"), 0u);
}

TEST(FileUtils, CreateTempDirTakesTheNextFreeNumber) {
  // MakeDir below creates /tmp, because CreateTempDir needs that folder to exist.
  TMemFileSystem Mem('/', "/tmp/");
  TFileSystemScope Scope(Mem);
  ASSERT_EQ(Mem.MakeDir("/tmp"), TMakeDirResult::Created);
  // The name is the temporary folder, then the prefix, then the number in hex.
  EXPECT_EQ(CreateTempDir("$DS", 1, Posix), "/tmp/$DS1");
  EXPECT_EQ(CreateTempDir("$DS", 1, Posix), "/tmp/$DS2") << "$DS1 is now taken by a folder";
  // Only three characters of "$DSX" are used, and 10 is written as "A".
  EXPECT_EQ(CreateTempDir("$DSX", 10, Posix), "/tmp/$DSA") << "three characters, hex number";
  EXPECT_EQ(Mem.Stat("/tmp/$DSA"), TFileKind::Directory);

  ASSERT_TRUE(Mem.WriteFile("/tmp/$DS3", "a file"));
  // A file holding the name stops the search with "" instead of moving on to 4, and no folder is
  // made.
  EXPECT_EQ(CreateTempDir("$DS", 3, Posix), "") << "a file takes the name: no folder";
  EXPECT_EQ(Mem.Stat("/tmp/$DS4"), TFileKind::None);

  ASSERT_TRUE(Mem.RemoveFile("/tmp/$DS3"));
  // Trace: 0xFFFF is free, so it is taken. The next call finds FFFF taken, wraps to 1 (skipping
  // 0), finds 1 and 2 taken, and takes 3, freed just above.
  EXPECT_EQ(CreateTempDir("$DS", 0xFFFF, Posix), "/tmp/$DSFFFF");
  EXPECT_EQ(CreateTempDir("$DS", 0xFFFF, Posix), "/tmp/$DS3") << "wraps past 0 to 1";
}

TEST(FileUtils, CreateTempDirFailsWithoutATemporaryFolder) {
  TMemFileSystem Mem('/', "/tmp/");
  TFaultFileSystem Fault(Mem);
  TFileSystemScope Scope(Fault);
  // The first TempPath query fails. The second works, but /tmp was never made here, so it fails as
  // well.
  Fault.FailNth(TFileOp::TempPath, 1);
  EXPECT_EQ(CreateTempDir("$DS", 1, Posix), "");
  EXPECT_EQ(CreateTempDir("$DS", 1, Posix), "") << "/tmp itself is missing in this file system";
}

TEST(FileUtils, CopyDirStopsAFolderAtItsFirstFailedEntry) {
  TMemFileSystem Mem;
  TFileSystemScope Scope(Mem);
  // Listed in the order made: a, sub (with s1, s2), b, c.
  ASSERT_TRUE(ForceDir("/src", Posix));
  ASSERT_TRUE(Mem.WriteFile("/src/a", "A"));
  for (const char* D : {"/src/sub", "/dst/sub"}) ASSERT_TRUE(ForceDir(D, Posix));
  ASSERT_TRUE(Mem.WriteFile("/src/sub/s1", "S1"));
  ASSERT_TRUE(Mem.WriteFile("/src/sub/s2", "S2"));
  ASSERT_TRUE(Mem.WriteFile("/src/b", "B"));
  ASSERT_TRUE(Mem.WriteFile("/src/c", "C"));
  ASSERT_TRUE(Mem.WriteFile("/dst/sub/s1", "old"));
  Mem.SetReadOnly("/dst/sub/s1", true);
  ASSERT_TRUE(Mem.WriteFile("/dst/b", "old"));

  // First run: a copies; in sub, s1 fails on its read-only target and s2 is skipped; the parent
  // goes on, replaces b and copies c; the result is false.
  EXPECT_FALSE(CopyDir("/src", "/dst", Posix));
  EXPECT_EQ(Mem.Contents("/dst/a"), "A");
  EXPECT_EQ(Mem.Contents("/dst/sub/s1"), "old") << "read-only target";
  EXPECT_EQ(Mem.Stat("/dst/sub/s2"), TFileKind::None) << "the subfolder stops at its failure";
  EXPECT_EQ(Mem.Contents("/dst/b"), "B") << "the parent goes on and replaces files";
  EXPECT_EQ(Mem.Contents("/dst/c"), "C");

  Mem.SetReadOnly("/dst/sub/s1", false);
  Mem.SetReadOnly("/dst/a", true);
  ASSERT_TRUE(Mem.WriteFile("/src/a", "A2"));
  // Second run: the copy of a fails, and /src stops there, so sub is never entered and s1 keeps
  // "old" although it is now writable.
  EXPECT_FALSE(CopyDir("/src", "/dst", Posix));
  EXPECT_EQ(Mem.Contents("/dst/sub/s1"), "old") << "nothing after the failed entry of /src";
}

TEST(FileUtils, CopyDirEdges) {
  TMemFileSystem Mem;
  TFileSystemScope Scope(Mem);
  ASSERT_TRUE(ForceDir("/empty", Posix));
  ASSERT_TRUE(ForceDir("/dst", Posix));
  // An empty source and a missing one both succeed without making anything.
  EXPECT_TRUE(CopyDir("/empty", "/dst", Posix));
  EXPECT_TRUE(CopyDir("/missing", "/dst", Posix));
  std::vector<TDirEntry> Entries;
  ASSERT_TRUE(Mem.ListDir("/dst", Entries));
  EXPECT_TRUE(Entries.empty());

  ASSERT_TRUE(ForceDir("/src", Posix));
  ASSERT_TRUE(Mem.WriteFile("/src/x", "X"));
  EXPECT_FALSE(CopyDir("/src", "", Posix)) << "an empty target would mean the current folder";
  ASSERT_TRUE(ForceDir("/src/d", Posix));
  ASSERT_TRUE(Mem.WriteFile("/dst/d", "a file where the folder goes"));
  // A file at the place of the subfolder d makes the copy fail.
  EXPECT_FALSE(CopyDir("/src", "/dst", Posix));
}

// --- Folder functions on the disk ------------------------------------------------------------

class DiskTree : public ::testing::Test {
 protected:
  // test::MakeTempDir gives a new folder for each test.
  void SetUp() override { Root = test::MakeTempDir("vkr-fu-"); }
  void TearDown() override {
    std::error_code Ec;
    // Owner rights are added back first, so the entries the tests set to 0444 can be removed; the
    // error_code overloads keep TearDown from throwing.
    for (auto& E : fs::recursive_directory_iterator(Root, Ec)) {
      fs::permissions(E.path(), fs::perms::owner_all, fs::perm_options::add, Ec);
    }
    fs::remove_all(Root, Ec);
  }
  void Write(const std::string& Rel, const std::string& Data) {
    // Missing parent folders are made, so one call can place a file deep in the tree.
    fs::create_directories(fs::path(Root + "/" + Rel).parent_path());
    std::ofstream(Root + "/" + Rel, std::ios::binary) << Data;
  }
  std::string Read(const std::string& Rel) {
    std::ifstream In(Root + "/" + Rel, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  std::string Root;
};

TEST_F(DiskTree, ForceDirAndCopyDirOnDisk) {
  // Without a rules argument the helpers use the host's own rules.
  EXPECT_TRUE(ForceDir(Root + "/dst/x/y/"));
  EXPECT_TRUE(fs::is_directory(Root + "/dst/x/y"));
  Write("src/Unit1.pas", "new1");
  Write("src/Sub/Deep/Unit2.pas", "new2");
  Write("src/.hidden", "h");
  Write("dst/Unit1.pas", "old1");
  // Nested folders are made, a dot file is copied and an existing target is replaced.
  EXPECT_TRUE(CopyDir(Root + "/src", Root + "/dst"));
  EXPECT_EQ(Read("dst/Unit1.pas"), "new1");
  EXPECT_EQ(Read("dst/Sub/Deep/Unit2.pas"), "new2");
  EXPECT_EQ(Read("dst/.hidden"), "h");
}

TEST_F(DiskTree, CopyDirFailsOnAReadOnlyTarget) {
  Write("src/a.pas", "new");
  Write("dst/a.pas", "old");
  // 0444 makes the target read-only; the old bytes must survive the failed copy.
  ASSERT_EQ(::chmod((Root + "/dst/a.pas").c_str(), 0444), 0);
  EXPECT_FALSE(CopyDir(Root + "/src", Root + "/dst"));
  EXPECT_EQ(Read("dst/a.pas"), "old");
}

TEST_F(DiskTree, CreateTempDirOnDisk) {
  // The variable is saved here and restored before the checks, so a failing check cannot leave it
  // pointing at Root.
  std::string Old = getenv(test::kTempDirVar) ? getenv(test::kTempDirVar) : "";
  bool Had = getenv(test::kTempDirVar) != nullptr;
  test::SetEnvVar(test::kTempDirVar, Root);
  std::string First = CreateTempDir("$DS", 1);
  std::string Second = CreateTempDir("$DS", 1);
  Write("$DS3", "file");
  // $DS1 and $DS2 are taken by then, and $DS3 is a file, so the search stops with "".
  std::string Third = CreateTempDir("$DS", 3);
  if (Had) {
    test::SetEnvVar(test::kTempDirVar, Old);
  } else {
    test::UnsetEnvVar(test::kTempDirVar);
  }
  EXPECT_EQ(First, Root + "/$DS1");
  EXPECT_EQ(Second, Root + "/$DS2");
  EXPECT_EQ(Third, "");
  EXPECT_TRUE(fs::is_directory(First));
}

TEST_F(DiskTree, DeleteDirRemovesANestedTree) {
  Write("t/a.txt", "a");
  Write("t/s1/s2/s3/b.txt", "b");
  Write("t/s1/.c", "c");
  fs::create_directories(Root + "/t/empty");
  EXPECT_TRUE(DeleteDir(Root + "/t"));
  EXPECT_FALSE(fs::exists(Root + "/t"));
  // A second call finds nothing to remove and reports false.
  EXPECT_FALSE(DeleteDir(Root + "/t")) << "nothing to remove";
}

TEST_F(DiskTree, DeleteDirLeavesWhatCannotBeDeleted) {
  Write("t/a.txt", "a");
  Write("t/s1/s2/locked.txt", "l");
  Write("t/s1/s2/z.txt", "z");
  Write("t/other/o.txt", "o");
  ASSERT_EQ(::chmod((Root + "/t/s1/s2/locked.txt").c_str(), 0444), 0);
  // Deletion goes on past the locked file: its sibling, a.txt and the whole other folder are
  // removed.
  EXPECT_FALSE(DeleteDir(Root + "/t"));
  EXPECT_TRUE(fs::exists(Root + "/t/s1/s2/locked.txt"));
  EXPECT_FALSE(fs::exists(Root + "/t/s1/s2/z.txt")) << "the other deletions go on";
  EXPECT_FALSE(fs::exists(Root + "/t/a.txt"));
  EXPECT_FALSE(fs::exists(Root + "/t/other"));
}

TEST_F(DiskTree, DeleteDirDoesNotFollowLinksOutOfTheTree) {
  Write("outside/keep.txt", "keep");
  Write("t/a.txt", "a");
  // Where no link can be made the test is skipped.
  if (!test::MakeSymlink(Root + "/outside", Root + "/t/link")) GTEST_SKIP() << "no symbolic links";
  // The link is removed, but the folder it points to keeps its file.
  EXPECT_TRUE(DeleteDir(Root + "/t"));
  EXPECT_EQ(Read("outside/keep.txt"), "keep");
  EXPECT_FALSE(DeleteDir("")) << "an empty name would address the current folder";
}

// The text written in place is the file EncodeText makes, and its sum is the sum of those bytes
// (the sum taken in two pieces, mark and text, equals the sum of the whole).
TEST(FileUtils, WriteEncodedTextWritesTheMarkAndTheText) {
  // The text has multi-byte UTF-8 sequences and a CR LF, so every encoding has something to
  // convert.
  const std::string Text = "unit A; // \xC3\xA9 \xF0\x9F\x98\x80\r\nend.";
  for (Encoding Enc : {Encoding::Default, Encoding::UTF8, Encoding::Unicode}) {
    TMemFileSystem Fs;
    std::unique_ptr<TWriteFile> File = Fs.CreateFile("/out.pas");
    ASSERT_TRUE(File);
    TContentSum Sum;
    std::string Err;
    ASSERT_TRUE(WriteEncodedText(*File, Enc, Text, &Sum, &Err)) << Err;
    ASSERT_TRUE(File->Close(&Err)) << Err;
    const std::string Bytes = Fs.Contents("/out.pas");
    // Whatever mark an encoding writes is part of the file and of EncodeText's result alike.
    EXPECT_EQ(Bytes, EncodeText(Enc, Text));
    EXPECT_EQ(Sum, SumOf(Bytes));
  }
  // SumOn extends a sum with more bytes; adding nothing to the sum of nothing leaves it unchanged.
  EXPECT_EQ(SumOn(SumOf("ab"), "cd"), SumOf("abcd"));
  EXPECT_EQ(SumOn(SumOf(""), ""), SumOf(""));
}

}  // namespace
}  // namespace vkr
