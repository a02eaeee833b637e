/*
 * Runs the TFileSystem contract twice: against TDiskFileSystem inside a temporary folder, and
 * against the in-memory TMemFileSystem under "/work". The FileSystemContract fixture hides the few
 * steps that differ between the two, such as making a file read-only or a link. Further tests
 * cover behaviour found only on the disk or only in memory. They also cover TFaultFileSystem,
 * which wraps another system, records and counts its calls, and fails the ones it is told to.
 * Finally they cover TFileSystemScope, which changes the instance FileSystem() returns until the
 * scope ends.
 */
#include "platform/FileSystem.h"

#include "platform/FaultInjection.h"
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace vkr {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
 public:
  // The folder is made at construction and removed at destruction, so each test starts in an empty
  // one.
  TTempFolder() { path_ = test::MakeTempDir("vkr-fs-"); }
  ~TTempFolder() {
    // The error_code overloads report failures in Ec instead of throwing, which keeps the
    // destructor from throwing during cleanup.
    std::error_code Ec;
    // Give write permission back so that removal works whatever a test left behind.
    for (auto& E : fs::recursive_directory_iterator(path_, Ec)) {
      fs::permissions(E.path(), fs::perms::owner_all, fs::perm_options::add, Ec);
    }
    fs::remove_all(path_, Ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The contract every file system keeps, run against the disk and the in-memory one.
struct TFsCase {
  // Labels the case in test names and in failure messages.
  const char* Name;
  // Builds a fresh file system for each test, so no state passes from one test to the next.
  std::function<std::unique_ptr<TFileSystem>()> Make;
  // Selects a temporary folder as root and the real chmod and symlink calls in the helpers below.
  bool Disk;
};
// gtest calls PrintTo to show a parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const TFsCase& C, std::ostream* Os) {
  *Os << C.Name;
}

class FileSystemContract : public ::testing::TestWithParam<TFsCase> {
 protected:
  void SetUp() override {
    Fs = GetParam().Make();
    if (GetParam().Disk) {
      Temp = std::make_unique<TTempFolder>();
      Root = Temp->Path();
    } else {
      // The assertion shows the memory system starts without this folder, so SetUp must make it
      // before any test writes under it.
      Root = "/work";
      ASSERT_EQ(Fs->MakeDir(Root), TMakeDirResult::Created);
    }
  }
  std::string P(const std::string& Name) const { return Root + "/" + Name; }
  void MakeReadOnly(const std::string& Path) {
    if (GetParam().Disk) {
      // Mode 0444 grants read to everyone and write to no one.
      ASSERT_EQ(::chmod(Path.c_str(), 0444), 0);
    } else {
      // The cast relies on Make building a TMemFileSystem whenever Disk is false.
      static_cast<TMemFileSystem&>(*Fs).SetReadOnly(Path, true);
    }
  }

  // True where the disk under test has POSIX permission bits (Windows has a read-only
  // attribute only, see TWinFileSystem) and links a test can make.
  bool DiskIsPosix() const {
#ifdef _WIN32
    return !GetParam().Disk;
#else
    return true;
#endif
  }

  void MakeLink(const std::string& Target, const std::string& Link) {
    if (GetParam().Disk) {
      if (!test::MakeSymlink(Target, Link)) GTEST_SKIP() << "no symbolic links here";
    } else {
      ASSERT_TRUE(static_cast<TMemFileSystem&>(*Fs).MakeLink(Target, Link));
    }
  }
  // When the bits cannot be read, Mode records a failure and returns 0, so the caller's comparison
  // fails as well.
  unsigned Mode(const std::string& Path) {
    unsigned M = 0;
    EXPECT_TRUE(Fs->GetPermissions(Path, M)) << Path;
    return M;
  }

  std::unique_ptr<TFileSystem> Fs;
  // Stays null for the memory system. For the disk it owns Root and removes it when the fixture is
  // destroyed.
  std::unique_ptr<TTempFolder> Temp;
  std::string Root;
};

TEST_P(FileSystemContract, WritesAndReadsBytesExactly) {
  // The data holds a NUL, a byte with the top bit set and a CR LF pair, so translating line ends
  // or stopping at NUL would show up as a mismatch.
  const std::string Data("a\0b\xff\r\n", 6);
  ASSERT_TRUE(Fs->WriteFile(P("f.bin"), Data));
  std::string Back;
  ASSERT_TRUE(Fs->ReadFile(P("f.bin"), Back));
  EXPECT_EQ(Back, Data);
  // Creating again replaces the whole content.
  ASSERT_TRUE(Fs->WriteFile(P("f.bin"), "x"));
  ASSERT_TRUE(Fs->ReadFile(P("f.bin"), Back));
  EXPECT_EQ(Back, "x");
  EXPECT_EQ(Fs->Stat(P("f.bin")), TFileKind::File);
  EXPECT_EQ(Fs->Stat(Root), TFileKind::Directory);
  EXPECT_EQ(Fs->Stat(P("missing")), TFileKind::None);
}

// A failed read empties Contents rather than leaving "stale" in it.
TEST_P(FileSystemContract, ReportsFailuresWithAMessage) {
  std::string Contents = "stale", Err;
  EXPECT_FALSE(Fs->ReadFile(P("missing"), Contents, &Err));
  EXPECT_FALSE(Err.empty());
  EXPECT_TRUE(Contents.empty());
  Err.clear();
  EXPECT_EQ(Fs->CreateFile(P("no/such/folder/f"), &Err), nullptr);
  EXPECT_FALSE(Err.empty());
  EXPECT_FALSE(Fs->ReadFile(Root, Contents)) << "a folder is not read as a file";
  EXPECT_FALSE(Fs->RemoveFile(Root)) << "RemoveFile does not remove folders";
}

// The copy replaces the target completely, since "old content" is longer than "new" yet leaves no
// tail behind. A failed copy creates no target.
TEST_P(FileSystemContract, CopiesOverAndRenames) {
  ASSERT_TRUE(Fs->WriteFile(P("a"), "new"));
  ASSERT_TRUE(Fs->WriteFile(P("b"), "old content"));
  ASSERT_TRUE(Fs->CopyFile(P("a"), P("b")));
  std::string Back;
  ASSERT_TRUE(Fs->ReadFile(P("b"), Back));
  EXPECT_EQ(Back, "new");
  EXPECT_FALSE(Fs->CopyFile(P("missing"), P("c")));
  EXPECT_EQ(Fs->Stat(P("c")), TFileKind::None);

  ASSERT_TRUE(Fs->RenameFile(P("b"), P("c")));
  EXPECT_EQ(Fs->Stat(P("b")), TFileKind::None);
  ASSERT_TRUE(Fs->ReadFile(P("c"), Back));
  EXPECT_EQ(Back, "new");
}

TEST_P(FileSystemContract, ReadOnlyFilesAreNeitherReplacedNorDeleted) {
  // Runs as any user, root included: see note [read-only files].
  ASSERT_TRUE(Fs->WriteFile(P("ro"), "keep"));
  ASSERT_TRUE(Fs->WriteFile(P("src"), "other"));
  MakeReadOnly(P("ro"));
  EXPECT_FALSE(Fs->CopyFile(P("src"), P("ro")));
  EXPECT_EQ(Fs->CreateFile(P("ro")), nullptr);
  EXPECT_FALSE(Fs->RenameFile(P("src"), P("ro")));
  EXPECT_FALSE(Fs->RemoveFile(P("ro")));
  std::string Back;
  ASSERT_TRUE(Fs->ReadFile(P("ro"), Back));
  EXPECT_EQ(Back, "keep");
}

// Created, AlreadyExists and Failed are told apart: a missing parent, an empty path and a file in
// the way all give Failed.
TEST_P(FileSystemContract, MakesListsAndRemovesFolders) {
  EXPECT_EQ(Fs->MakeDir(P("d")), TMakeDirResult::Created);
  EXPECT_EQ(Fs->MakeDir(P("d")), TMakeDirResult::AlreadyExists);
  EXPECT_EQ(Fs->MakeDir(P("x/y")), TMakeDirResult::Failed) << "parent missing";
  EXPECT_EQ(Fs->MakeDir(""), TMakeDirResult::Failed);
  ASSERT_TRUE(Fs->WriteFile(P("file"), ""));
  EXPECT_EQ(Fs->MakeDir(P("file")), TMakeDirResult::Failed) << "a file is in the way";

  ASSERT_TRUE(Fs->WriteFile(P("d/.hidden"), "h"));
  ASSERT_EQ(Fs->MakeDir(P("d/sub")), TMakeDirResult::Created);
  std::vector<TDirEntry> Entries;
  ASSERT_TRUE(Fs->ListDir(P("d"), Entries));
  // Sorting by name makes the checks independent of the order ListDir returns. The listing
  // includes names that start with a dot and marks folders.
  std::sort(Entries.begin(), Entries.end(),
            [](const TDirEntry& A, const TDirEntry& B) { return A.Name < B.Name; });
  ASSERT_EQ(Entries.size(), 2u);
  EXPECT_EQ(Entries[0].Name, ".hidden");
  EXPECT_FALSE(Entries[0].IsDir);
  EXPECT_EQ(Entries[1].Name, "sub");
  EXPECT_TRUE(Entries[1].IsDir);

  // RemoveDir refuses a folder that still has entries, so the file and the subfolder are removed
  // first and the outer folder last.
  EXPECT_FALSE(Fs->RemoveDir(P("d"))) << "not empty";
  EXPECT_FALSE(Fs->ListDir(P("missing"), Entries));
  ASSERT_TRUE(Fs->RemoveFile(P("d/.hidden")));
  ASSERT_TRUE(Fs->RemoveDir(P("d/sub")));
  EXPECT_TRUE(Fs->RemoveDir(P("d")));
  EXPECT_EQ(Fs->Stat(P("d")), TFileKind::None);
}

// Written bytes must be readable before Close. A second Close succeeds without doing anything, and
// a Write after Close fails without changing the file.
TEST_P(FileSystemContract, WritesGoStraightToTheFile) {
  auto F = Fs->CreateFile(P("log"));
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(F->Write("one"));
  std::string Back;
  ASSERT_TRUE(Fs->ReadFile(P("log"), Back));
  EXPECT_EQ(Back, "one") << "written bytes are visible before Close";
  ASSERT_TRUE(F->Write("two"));
  ASSERT_TRUE(F->Close());
  EXPECT_TRUE(F->Close()) << "closing twice does nothing";
  EXPECT_FALSE(F->Write("three"));
  ASSERT_TRUE(Fs->ReadFile(P("log"), Back));
  EXPECT_EQ(Back, "onetwo");
}

// A replaced file keeps its permission bits; a new name takes the source's; a read-only file
// is not replaced.
TEST_P(FileSystemContract, ReplacingAFileKeepsItsPermissions) {
  if (!DiskIsPosix()) GTEST_SKIP() << "no permission bits on this disk";
  // Trace for 0600: old gets 0600 and new gets 0644. After ReplaceFile, old holds new's bytes and
  // still reads 0600, and new is gone. The 0750 round shows the bits are the target's own and not
  // some default.
  for (unsigned Kept : {0600u, 0750u}) {
    SCOPED_TRACE(Kept);
    ASSERT_TRUE(Fs->WriteFile(P("old"), "old"));
    ASSERT_TRUE(Fs->WriteFile(P("new"), "new"));
    ASSERT_TRUE(Fs->SetPermissions(P("old"), Kept));
    ASSERT_TRUE(Fs->SetPermissions(P("new"), 0644));
    std::string Err;
    ASSERT_TRUE(Fs->ReplaceFile(P("new"), P("old"), &Err)) << Err;
    EXPECT_EQ(Fs->Stat(P("new")), TFileKind::None);
    std::string Back;
    ASSERT_TRUE(Fs->ReadFile(P("old"), Back));
    EXPECT_EQ(Back, "new");
    EXPECT_EQ(Mode(P("old")), Kept);
  }
  ASSERT_TRUE(Fs->WriteFile(P("src"), "s"));
  ASSERT_TRUE(Fs->SetPermissions(P("src"), 0640));
  // fresh does not exist yet, so it takes the source's 0640.
  ASSERT_TRUE(Fs->ReplaceFile(P("src"), P("fresh")));
  EXPECT_EQ(Mode(P("fresh")), 0640u);

  ASSERT_TRUE(Fs->WriteFile(P("src"), "s"));
  // old is left from the loop; once read-only, the refusal must carry kReadOnlyDenied as its exact
  // message.
  MakeReadOnly(P("old"));
  std::string Err;
  EXPECT_FALSE(Fs->ReplaceFile(P("src"), P("old"), &Err));
  EXPECT_EQ(Err, kReadOnlyDenied);
  EXPECT_EQ(Fs->Stat(P("src")), TFileKind::File) << "a refused replacement leaves the source";
}

TEST_P(FileSystemContract, PermissionsAreReadSetAndCopied) {
  if (!DiskIsPosix()) GTEST_SKIP() << "no permission bits on this disk";
  // CopyPermissions copies the bits only. A missing file makes GetPermissions, CopyPermissions and
  // SetPermissions all fail.
  ASSERT_TRUE(Fs->WriteFile(P("a"), "a"));
  ASSERT_TRUE(Fs->WriteFile(P("b"), "b"));
  ASSERT_TRUE(Fs->SetPermissions(P("a"), 0751));
  EXPECT_EQ(Mode(P("a")), 0751u);
  ASSERT_TRUE(Fs->CopyPermissions(P("a"), P("b")));
  EXPECT_EQ(Mode(P("b")), 0751u);
  std::string Err;
  unsigned M = 0;
  EXPECT_FALSE(Fs->GetPermissions(P("missing"), M, &Err));
  EXPECT_FALSE(Err.empty());
  EXPECT_FALSE(Fs->CopyPermissions(P("missing"), P("b")));
  EXPECT_FALSE(Fs->SetPermissions(P("missing"), 0644));
}

TEST_P(FileSystemContract, LinksAreToldAndResolved) {
  if (!DiskIsPosix()) GTEST_SKIP() << "no links a test can make on this disk";
  ASSERT_EQ(Fs->MakeDir(P("d")), TMakeDirResult::Created);
  ASSERT_EQ(Fs->MakeDir(P("d/sub")), TMakeDirResult::Created);
  ASSERT_TRUE(Fs->WriteFile(P("d/real"), "real"));
  MakeLink("real", P("d/link"));
  MakeLink("../link", P("d/sub/up"));
  // Trace: chain leads to d/sub/up. Its relative target ../link is read from d/sub and names
  // d/link, whose target real is read from d and names d/real. So all three resolve to one path.
  MakeLink(P("d/sub/up"), P("chain"));
  // IsLink still reports a dangling link as a link, yet Stat follows it and reports None.
  MakeLink("gone", P("d/dangling"));
  EXPECT_TRUE(Fs->IsLink(P("d/link")));
  EXPECT_TRUE(Fs->IsLink(P("d/dangling")));
  EXPECT_FALSE(Fs->IsLink(P("d/real")));
  EXPECT_FALSE(Fs->IsLink(P("missing")));

  std::string Real, ViaLink, ViaChain, Err;
  ASSERT_TRUE(Fs->ResolveLink(P("d/real"), Real));
  ASSERT_TRUE(Fs->ResolveLink(P("d/link"), ViaLink));
  ASSERT_TRUE(Fs->ResolveLink(P("chain"), ViaChain));
  EXPECT_EQ(ViaLink, Real);
  EXPECT_EQ(ViaChain, Real);
  // Only the end is compared, because the root in front differs between the disk and memory cases.
  EXPECT_EQ(Real.substr(Real.size() - 7), "/d/real");
  EXPECT_FALSE(Fs->ResolveLink(P("d/dangling"), ViaLink, &Err));
  EXPECT_FALSE(Err.empty());
  EXPECT_EQ(Fs->Stat(P("d/dangling")), TFileKind::None);

  // Reading and writing go through a link; removing it leaves what it leads to.
  ASSERT_TRUE(Fs->WriteFile(P("chain"), "through"));
  std::string Back;
  ASSERT_TRUE(Fs->ReadFile(P("d/real"), Back));
  EXPECT_EQ(Back, "through");
  ASSERT_TRUE(Fs->RemoveFile(P("d/link")));
  EXPECT_EQ(Fs->Stat(P("d/real")), TFileKind::File);
}

TEST_P(FileSystemContract, TellsTheSameFileAndOneVolume) {
  if (!DiskIsPosix()) GTEST_SKIP() << "no links a test can make on this disk";
  ASSERT_TRUE(Fs->WriteFile(P("a"), "a"));
  ASSERT_TRUE(Fs->WriteFile(P("b"), "a"));
  MakeLink("a", P("to-a"));
  // SameFile follows the link. Two files with equal bytes are still different files, and a missing
  // path matches nothing, not even itself.
  EXPECT_TRUE(Fs->SameFile(P("a"), P("to-a")));
  EXPECT_FALSE(Fs->SameFile(P("a"), P("b"))) << "equal content is not the same file";
  EXPECT_FALSE(Fs->SameFile(P("missing"), P("missing")));
  // A missing path is never reported as sharing a volume.
  EXPECT_TRUE(Fs->OnOneVolume(P("a"), Root));
  EXPECT_FALSE(Fs->OnOneVolume(P("missing"), Root));
}

// Every TEST_P of FileSystemContract runs once per value, including those defined after this
// macro, and the lambda names each run Disk or Memory.
INSTANTIATE_TEST_SUITE_P(
    Both, FileSystemContract,
    ::testing::Values(TFsCase{"Disk", [] { return std::make_unique<TDiskFileSystem>(); }, true},
                      TFsCase{"Memory", [] { return std::make_unique<TMemFileSystem>(); }, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A lock is exclusive while it lives, free again afterwards, and leaves no file on the disk;
// a lock file without a holder (a killed run's) is no obstacle.
TEST_P(FileSystemContract, LocksAreExclusiveAndLeaveNothingBehind) {
  // Result starts value-initialised, so each LockFile call must set it for the checks to pass.
  TLockResult Result{};
  std::string Err;
  auto First = Fs->LockFile(P(".lock"), Result);
  ASSERT_EQ(Result, TLockResult::Locked);
  EXPECT_EQ(Fs->LockFile(P(".lock"), Result, &Err), nullptr);
  EXPECT_EQ(Result, TLockResult::Busy);
  EXPECT_FALSE(Err.empty());
  // Dropping the lock object frees the lock, and the next check shows it also removes the lock
  // file.
  First.reset();
  EXPECT_EQ(Fs->Stat(P(".lock")), TFileKind::None);
  if (GetParam().Disk) {
    ASSERT_TRUE(Fs->WriteFile(P(".lock"), ""));
  }
  EXPECT_NE(Fs->LockFile(P(".lock"), Result), nullptr);
  EXPECT_EQ(Result, TLockResult::Locked);
  // A lock in a missing folder gives Failed, not Busy, so a caller can tell an error from a lock
  // held elsewhere.
  EXPECT_EQ(Fs->LockFile(P("none/.lock"), Result, &Err), nullptr);
  EXPECT_EQ(Result, TLockResult::Failed);
}

TEST(DiskFileSystem, ListsALinkAsAFile) {
  // With two folders, the link points outside T, and listing T shows only the link.
  TTempFolder T, Outside;
  if (!test::MakeSymlink(Outside.Path(), T.Path() + "/link")) GTEST_SKIP() << "no symbolic links";
  TDiskFileSystem Fs;
  std::vector<TDirEntry> Entries;
  ASSERT_TRUE(Fs.ListDir(T.Path(), Entries));
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_FALSE(Entries[0].IsDir) << "a tree walk must not follow a link out of the tree";
}

TEST(DiskFileSystem, WritingThroughALinkRespectsTheTargetsReadOnlyMark) {
  TTempFolder T;
  TDiskFileSystem Fs;
  const std::string Target = T.Path() + "/target", Link = T.Path() + "/link";
  ASSERT_TRUE(Fs.WriteFile(Target, "keep"));
  ASSERT_TRUE(Fs.WriteFile(T.Path() + "/src", "new"));
  // The target becomes read-only before the link exists, so the refusals below come from the
  // target's mark seen through the link.
  ASSERT_EQ(::chmod(Target.c_str(), 0444), 0);
  if (!test::MakeSymlink(Target, Link)) GTEST_SKIP() << "no symbolic links here";
  EXPECT_FALSE(Fs.CopyFile(T.Path() + "/src", Link));
  EXPECT_EQ(Fs.CreateFile(Link), nullptr);
  std::string Back;
  ASSERT_TRUE(Fs.ReadFile(Target, Back));
  EXPECT_EQ(Back, "keep");
  EXPECT_TRUE(Fs.RemoveFile(Link)) << "removing the link leaves the target alone";
  EXPECT_EQ(Fs.Stat(Target), TFileKind::File);
}

TEST(DiskFileSystem, ACopyToANewNameTakesTheBytesAndPermissionsOfTheSource) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits are POSIX's";
#endif
  TTempFolder T;
  TDiskFileSystem Fs;
  std::string Large(200000, '\0');
  // I*7 alone would repeat every 256 bytes. Adding I/251 shifts the pattern by one every 251
  // bytes, so a block copied to the wrong place would not match.
  for (size_t I = 0; I < Large.size(); ++I) Large[I] = static_cast<char>(I * 7 + I / 251);
  struct Case {
    const char* Name;
    std::string Data;
    mode_t Mode;
  };
  // The cases are an empty file, a large one, a read-only 0444 source whose bits the new copy must
  // carry, and a private 0600 file.
  for (const Case& C : {Case{"empty", "", 0644}, Case{"large", Large, 0755},
                        Case{"readonly", "keep\r\n", 0444}, Case{"private", "x", 0600}}) {
    const std::string Src = T.Path() + "/" + C.Name, Dst = Src + ".copy";
    ASSERT_TRUE(Fs.WriteFile(Src, C.Data));
    ASSERT_EQ(::chmod(Src.c_str(), C.Mode), 0);
    std::string Err;
    ASSERT_TRUE(Fs.CopyFile(Src, Dst, &Err)) << C.Name << ": " << Err;
    std::string Back;
    ASSERT_TRUE(Fs.ReadFile(Dst, Back)) << C.Name;
    EXPECT_EQ(Back, C.Data) << C.Name;
    struct stat St {};
    ASSERT_EQ(::stat(Dst.c_str(), &St), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    EXPECT_EQ(St.st_mode & 07777, C.Mode) << C.Name;
  }
  // A folder is no source, and the failed copy leaves nothing behind.
  ASSERT_EQ(Fs.MakeDir(T.Path() + "/dir"), TMakeDirResult::Created);
  std::string Err;
  EXPECT_FALSE(Fs.CopyFile(T.Path() + "/dir", T.Path() + "/dir.copy", &Err));
  EXPECT_FALSE(Err.empty());
  EXPECT_EQ(Fs.Stat(T.Path() + "/dir.copy"), TFileKind::None);
}

TEST(DiskFileSystem, TempPathEndsWithASeparator) {
  TDiskFileSystem Fs;
  std::string T = Fs.TempPath();
  ASSERT_FALSE(T.empty());
#ifdef _WIN32
  EXPECT_EQ(T.back(), '\\');
#else
  EXPECT_EQ(T.back(), '/');
#endif
  EXPECT_EQ(Fs.Stat(T), TFileKind::Directory);
}

TEST(MemFileSystem, WindowsPathsLieBelowDriveRoots) {
  TMemFileSystem Fs('\\', "C:\\Temp\\");
  EXPECT_EQ(Fs.Stat("C:\\"), TFileKind::Directory);
  EXPECT_EQ(Fs.MakeDir("C:\\A"), TMakeDirResult::Created);
  ASSERT_TRUE(Fs.WriteFile("C:\\A\\x.pas", "unit x;"));
  EXPECT_EQ(Fs.Contents("C:\\A\\x.pas"), "unit x;");
  EXPECT_EQ(Fs.Paths(), (std::vector<std::string>{"C:\\A", "C:\\A\\x.pas"}));
  ASSERT_TRUE(Fs.RenameFile("C:\\A", "C:\\B"));
  EXPECT_EQ(Fs.Contents("C:\\B\\x.pas"), "unit x;") << "a folder moves with its contents";
}

TEST(FaultFileSystem, CountsAndFailsChosenCalls) {
  TMemFileSystem Mem;
  TFaultFileSystem Fs(Mem);
  ASSERT_EQ(Fs.MakeDir("/d"), TMakeDirResult::Created);
  // Trace: the copies to b, c and e make 3 Copy calls, and only the second, to c, fails. WriteFile
  // and CreateFile make the 2 Create calls, and the Create of /d/locked.txt fails. That gives 2
  // failures in all.
  Fs.FailNth(TFileOp::Copy, 2);
  Fs.FailPath(TFileOp::Create, "locked");
  ASSERT_TRUE(Fs.WriteFile("/d/a", "A"));
  EXPECT_TRUE(Fs.CopyFile("/d/a", "/d/b"));
  std::string Err;
  EXPECT_FALSE(Fs.CopyFile("/d/a", "/d/c", &Err));
  EXPECT_EQ(Err, "injected failure of Copy");
  EXPECT_TRUE(Fs.CopyFile("/d/a", "/d/e"));
  EXPECT_EQ(Mem.Stat("/d/c"), TFileKind::None) << "a failed call does not reach the inner one";
  EXPECT_EQ(Fs.CreateFile("/d/locked.txt"), nullptr);

  EXPECT_EQ(Fs.Count(TFileOp::Copy), 3);
  EXPECT_EQ(Fs.Count(TFileOp::Create), 2);
  EXPECT_EQ(Fs.Failures(), 2);
  // Calls() keeps every recorded call in order, failed ones included, because index 4 is the
  // refused copy to c.
  const TFileCall& Second = Fs.Calls()[4];
  EXPECT_EQ(Second.Op, TFileOp::Copy);
  EXPECT_EQ(Second.Path, "/d/a");
  EXPECT_EQ(Second.Path2, "/d/c");
}

TEST(MemFileSystem, MountedFoldersAreVolumesOfTheirOwn) {
  TMemFileSystem Fs;
  ASSERT_EQ(Fs.MakeDir("/a"), TMakeDirResult::Created);
  ASSERT_EQ(Fs.MakeDir("/mnt"), TMakeDirResult::Created);
  ASSERT_EQ(Fs.MakeDir("/mnt/b"), TMakeDirResult::Created);
  EXPECT_TRUE(Fs.OnOneVolume("/a", "/mnt/b"));
  // After MountVolume, /mnt and everything under it form a volume apart from the one /a is on.
  Fs.MountVolume("/mnt");
  EXPECT_FALSE(Fs.OnOneVolume("/a", "/mnt/b"));
  EXPECT_TRUE(Fs.OnOneVolume("/mnt", "/mnt/b"));
}

// Each added operation is counted under its kind and fails without reaching the inner system.
TEST(FaultFileSystem, CountsAndFailsTheMetadataOperations) {
  TMemFileSystem Mem;
  ASSERT_TRUE(Mem.WriteFile("/a", "a"));
  ASSERT_TRUE(Mem.WriteFile("/b", "b"));
  ASSERT_TRUE(Mem.MakeLink("a", "/l"));
  // ReplaceFile is counted as Rename and SameFile as Stat. Each case's second call must succeed,
  // so each one needs files that really exist in Mem.
  struct TCase {
    TFileOp Op;
    std::function<bool(TFileSystem&)> Call;
  } Cases[] = {
      {TFileOp::Rename, [](TFileSystem& Fs) { return Fs.ReplaceFile("/b", "/a"); }},
      {TFileOp::Permissions, [](TFileSystem& Fs) { return Fs.SetPermissions("/a", 0600); }},
      {TFileOp::Permissions,
       [](TFileSystem& Fs) {
         unsigned M = 0;
         return Fs.GetPermissions("/a", M);
       }},
      {TFileOp::Link, [](TFileSystem& Fs) { return Fs.IsLink("/l"); }},
      {TFileOp::Link,
       [](TFileSystem& Fs) {
         std::string T;
         return Fs.ResolveLink("/l", T);
       }},
      {TFileOp::Volume, [](TFileSystem& Fs) { return Fs.OnOneVolume("/a", "/l"); }},
      {TFileOp::Stat, [](TFileSystem& Fs) { return Fs.SameFile("/a", "/l"); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(FileOpName(C.Op));
    // A new wrapper is made for each case, so counts and FailNth start afresh, while Mem and its
    // files carry over from case to case.
    TFaultFileSystem Fs(Mem);
    Fs.FailNth(C.Op, 1);
    EXPECT_FALSE(C.Call(Fs));
    EXPECT_EQ(Fs.Count(C.Op), 1);
    EXPECT_TRUE(C.Call(Fs)) << "only the first call fails";
  }
  EXPECT_EQ(Mem.Contents("/a"), "b") << "the second ReplaceFile went through";
}

TEST(FaultFileSystem, FailsAWriteOnAnOpenFile) {
  TMemFileSystem Mem;
  TFaultFileSystem Fs(Mem);
  // The second write fails and its bytes never reach Mem. The third continues from where the first
  // ended.
  Fs.FailNth(TFileOp::WriteData, 2);
  auto F = Fs.CreateFile("/out");
  ASSERT_NE(F, nullptr);
  EXPECT_TRUE(F->Write("first"));
  EXPECT_FALSE(F->Write("second"));
  EXPECT_TRUE(F->Write("third"));
  EXPECT_EQ(Mem.Contents("/out"), "firstthird");
}

// The engine's disk is the disk: VKR_FAULT is read only by test builds of vkrmig.
TEST(FileSystemInUse, IsTheDiskWhateverTheEnvironmentSays) {
  // A fresh process, so that the file system in use is made after the variable is set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string File = VKR_SOURCE_DIR "/CMakeLists.txt";
  // The child exits 0 only if the read succeeds even with VKR_FAULT set and the Read step active.
  // The empty pattern accepts any output on stderr.
  EXPECT_EXIT(
      {
        test::SetEnvVar("VKR_FAULT", "read:1");
        TFaultStepScope Step(TFaultStep::Read);
        std::string Back;
        std::exit(FileSystem().ReadFile(File, Back) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FileSystemScope, SwapsTheInstanceInUseAndPutsItBack) {
  // Outside any scope, the instance in use is the disk system.
  TFileSystem& Before = FileSystem();
  EXPECT_NE(dynamic_cast<TDiskFileSystem*>(&Before), nullptr);
  TMemFileSystem Mem;
  {
    TFileSystemScope Scope(Mem);
    EXPECT_EQ(&FileSystem(), &Mem);
    TMemFileSystem Inner;
    {
      // Scopes nest: each one puts back the instance that was in use when it began, innermost
      // first.
      TFileSystemScope Nested(Inner);
      EXPECT_EQ(&FileSystem(), &Inner);
    }
    EXPECT_EQ(&FileSystem(), &Mem);
  }
  EXPECT_EQ(&FileSystem(), &Before);
}

}  // namespace
}  // namespace vkr
