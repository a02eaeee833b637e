// The Win32 disk and vkrmig.exe on it: names outside the ANSI code page, paths past 260
// characters, the read-only attribute, files held open by another program, run locks.
#include "platform/WinFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/FileUtils.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef CreateFile  // the A/W macros would rename the file system's operations
#undef CopyFile
#undef ReplaceFile

namespace vkr {
namespace {

// Build paths come as the build machine's: under Wine a POSIX path is one on drive Z:.
std::string HostPath(std::string P) {
  // An empty path, or one not starting with '/', is already a Windows path and comes back
  // unchanged.
  if (P.empty() || P[0] != '/') return P;
  // Each '/' becomes a backslash, so "/build/app" ends up as "Z:\build\app".
  for (char& C : P)
    if (C == '/') C = '\\';
  return "Z:" + P;
}

// Each test gets its own folder under the file system's temp path. The folder is named after the
// process id and the test name, so concurrent runs and separate tests never share one.
class WinDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = Fs.TempPath() + "vkr-win-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // An ASSERT in SetUp stops the test before its body runs if the folder cannot be made.
    ASSERT_TRUE(ForceDir(Root));
  }
  void TearDown() override {
    // Give write permission back so that removal works whatever a test left behind.
    std::vector<std::string> Stack{Root};
    // Folders are walked with an explicit stack, depth first. Every entry, file or folder, gets
    // mode 0666, and every subfolder is pushed so that its own entries are reached in turn.
    while (!Stack.empty()) {
      std::string D = Stack.back();
      Stack.pop_back();
      std::vector<TDirEntry> Es;
      // A folder that cannot be listed is skipped; the walk goes on and DeleteDir is still tried
      // below.
      if (!Fs.ListDir(D, Es)) continue;
      for (const TDirEntry& E : Es) {
        Fs.SetPermissions(D + "\\" + E.Name, 0666);
        if (E.IsDir) Stack.push_back(D + "\\" + E.Name);
      }
    }
    DeleteDir(Root);
  }
  // Joins a name onto the test's folder with a backslash, the Windows separator.
  std::string P(const std::string& Name) const { return Root + "\\" + Name; }
  // A failed read adds a non-fatal failure naming the path, and the test goes on comparing
  // whatever Back holds.
  std::string Read(const std::string& Path) {
    std::string Back;
    EXPECT_TRUE(Fs.ReadFile(Path, Back)) << Path;
    return Back;
  }

  TWinFileSystem Fs;
  std::string Root;
};

TEST_F(WinDisk, NamesOutsideTheAnsiCodePageAndPathsPast260Characters) {
  // Each pass of the loop adds 24 characters, so Long passes 300 characters, well beyond the old
  // 260-character limit.
  std::string Long = Root;
  while (Long.size() < 300) Long += "\\a-folder-of-a-deep-tree";
  for (const std::string& Dir : {P("Ελληνικά έργα"), Long}) {
    // Tracing the path length shows which of the two folders a failure belongs to.
    SCOPED_TRACE(Dir.size());
    ASSERT_TRUE(ForceDir(Dir));
    const std::string F = Dir + "\\Μονάδα.pas";
    ASSERT_TRUE(Fs.WriteFile(F, "unit U;\r\n"));
    EXPECT_EQ(Read(F), "unit U;\r\n");
    std::vector<TDirEntry> Es;
    // Exactly one entry is expected because the scratch files "new" and "copy" are created and
    // removed again later in the same pass.
    ASSERT_TRUE(Fs.ListDir(Dir, Es));
    ASSERT_EQ(Es.size(), 1u);
    EXPECT_EQ(Es[0].Name, "Μονάδα.pas") << "listed as UTF-8";
    ASSERT_TRUE(Fs.WriteFile(Dir + "\\new", "new"));
    std::string Err;
    // ReplaceFile puts "new" in place of F, and the read that follows checks that F now holds the
    // new content.
    ASSERT_TRUE(Fs.ReplaceFile(Dir + "\\new", F, &Err)) << Err;
    EXPECT_EQ(Read(F), "new");
    ASSERT_TRUE(Fs.CopyFile(F, Dir + "\\copy", &Err)) << Err;
    // SameFile compares the identity of files, not their content: the copy holds the same bytes
    // but is not the same file.
    EXPECT_TRUE(Fs.SameFile(F, F));
    EXPECT_FALSE(Fs.SameFile(F, Dir + "\\copy"));
    EXPECT_TRUE(Fs.OnOneVolume(F, Root));
    EXPECT_TRUE(Fs.RemoveFile(Dir + "\\copy", &Err)) << Err;
  }
  EXPECT_GT(Long.size(), 260u);
}

// Stat, ReadFile and SameFile all find the file under any spelling of its case.
TEST_F(WinDisk, NamesAreFoundWithoutRegardToLetterCase) {
  ASSERT_TRUE(Fs.WriteFile(P("Main.pas"), "x"));
  EXPECT_EQ(Fs.Stat(P("MAIN.PAS")), TFileKind::File);
  EXPECT_EQ(Read(P("main.Pas")), "x");
  EXPECT_TRUE(Fs.SameFile(P("Main.pas"), P("main.pas")));
}

TEST_F(WinDisk, TheReadOnlyAttributeKeepsAFile) {
  ASSERT_TRUE(Fs.WriteFile(P("ro.pas"), "keep"));
  ASSERT_TRUE(Fs.WriteFile(P("new"), "new"));
  // 0444 is expected to set the Win32 read-only attribute. The check below reads the attribute
  // through Win32 directly rather than through Fs.
  ASSERT_TRUE(Fs.SetPermissions(P("ro.pas"), 0444));
  EXPECT_TRUE(GetFileAttributesW(WidePath(P("ro.pas")).c_str()) & FILE_ATTRIBUTE_READONLY);
  unsigned Mode = 0;
  ASSERT_TRUE(Fs.GetPermissions(P("ro.pas"), Mode));
  EXPECT_EQ(Mode, 0444u);
  std::string Err;
  // Every operation that would overwrite, recreate or delete the file fails. The two calls that
  // take an error string report the kReadOnlyDenied text.
  EXPECT_FALSE(Fs.ReplaceFile(P("new"), P("ro.pas"), &Err));
  EXPECT_EQ(Err, kReadOnlyDenied);
  EXPECT_FALSE(Fs.RenameFile(P("new"), P("ro.pas")));
  EXPECT_FALSE(Fs.CopyFile(P("new"), P("ro.pas")));
  EXPECT_EQ(Fs.CreateFile(P("ro.pas")), nullptr);
  EXPECT_FALSE(Fs.RemoveFile(P("ro.pas"), &Err));
  EXPECT_EQ(Err, kReadOnlyDenied);
  EXPECT_EQ(Read(P("ro.pas")), "keep");
  // After write permission is given back, the same replacement succeeds.
  ASSERT_TRUE(Fs.SetPermissions(P("ro.pas"), 0644));
  EXPECT_TRUE(Fs.ReplaceFile(P("new"), P("ro.pas")));
}

TEST_F(WinDisk, AFileHeldOpenWithoutSharingIsInUse) {
  ASSERT_TRUE(Fs.WriteFile(P("held.pas"), "old"));
  ASSERT_TRUE(Fs.WriteFile(P("new"), "new"));
  // No handle is open yet, so the file is not in use.
  EXPECT_FALSE(Fs.InUse(P("held.pas")));
  {
    // As an IDE holds a unit: reading shared, writing and deleting not.
    HANDLE H = CreateFileW(WidePath(P("held.pas")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    std::string Err;
    EXPECT_TRUE(Fs.InUse(P("held.pas"), &Err));
    EXPECT_EQ(Err, "the file is in use by another program");
    EXPECT_FALSE(Fs.ReplaceFile(P("new"), P("held.pas"), &Err));
    EXPECT_EQ(Err, "the file is in use by another program");
    // The handle is closed inside the block so the checks below run after the other program has
    // let go.
    CloseHandle(H);
  }
  EXPECT_EQ(Read(P("held.pas")), "old");
  EXPECT_FALSE(Fs.InUse(P("held.pas")));
  EXPECT_TRUE(Fs.ReplaceFile(P("new"), P("held.pas")));
  // A path that does not exist reports false rather than an error.
  EXPECT_FALSE(Fs.InUse(P("missing"))) << "a missing file is no file in use";
}

TEST_F(WinDisk, LocksAreExclusiveAndLeaveNothingBehind) {
  TLockResult Result{};
  std::string Err;
  auto First = Fs.LockFile(P(".lock"), Result, &Err);
  ASSERT_NE(First, nullptr) << Err;
  EXPECT_EQ(Result, TLockResult::Locked);
  // A second lock on the same path, while the first is held, returns null with Busy rather than
  // Failed.
  EXPECT_EQ(Fs.LockFile(P(".lock"), Result), nullptr);
  EXPECT_EQ(Result, TLockResult::Busy);
  // Releasing the lock object removes the lock file, so Stat finds nothing.
  First.reset();
  EXPECT_EQ(Fs.Stat(P(".lock")), TFileKind::None);
  EXPECT_NE(Fs.LockFile(P(".lock"), Result), nullptr);
  // The folder "none" does not exist, so the lock cannot be created at all, which is Failed and
  // not Busy.
  EXPECT_EQ(Fs.LockFile(P("none\\.lock"), Result, &Err), nullptr);
  EXPECT_EQ(Result, TLockResult::Failed);
}

// Runs vkrmig.exe with Args; its exit code, with what it printed in Output.
DWORD RunVkrmig(const std::string& Args, const std::string& OutFile, std::string& Output) {
  // The third field, bInheritHandle, is TRUE. Together with the TRUE inherit flag passed to
  // CreateProcessW, this lets the child write to Out.
  SECURITY_ATTRIBUTES Sa{sizeof Sa, nullptr, TRUE};
  HANDLE Out = CreateFileW(WidePath(OutFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW Si{};
  Si.cb = sizeof Si;
  Si.dwFlags = STARTF_USESTDHANDLES;
  // Standard output and standard error share one file, so Output holds both in the order they were
  // written.
  Si.hStdOutput = Si.hStdError = Out;
  // The exe path is quoted so that spaces in the build path do not split the command line.
  std::wstring Cmd =
      Utf8ToWide("\"" + HostPath(VKR_BINARY_DIR "/app/vkrmig/vkrmig.exe") + "\" " + Args);
  PROCESS_INFORMATION Pi{};
  // 999 is kept if the process never starts, since GetExitCodeProcess is then never called.
  DWORD Code = 999;
  // Cmd.data() is passed because CreateProcessW needs a writable command-line buffer.
  if (CreateProcessW(nullptr, Cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Si, &Pi)) {
    // Waits at most 120000 ms, which is two minutes.
    WaitForSingleObject(Pi.hProcess, 120000);
    GetExitCodeProcess(Pi.hProcess, &Code);
    CloseHandle(Pi.hProcess);
    CloseHandle(Pi.hThread);
  }
  // Our handle is closed before the file is read back.
  CloseHandle(Out);
  TWinFileSystem().ReadFile(OutFile, Output);
  return Code;
}

// A unit the IDE holds open stops the whole run before any original is replaced.
TEST_F(WinDisk, VkrmigStopsWithNothingReplacedWhenAUnitIsInUse) {
  // The example project is copied into the test folder, so the conversion only ever changes the
  // copies.
  const std::string Example = HostPath(VKR_SOURCE_DIR "/examples/bde-orders");
  const std::string Proj = P("proj");
  ASSERT_TRUE(ForceDir(Proj));
  ASSERT_TRUE(CopyDir(Example, Proj));
  const std::vector<std::string> Files = {"Main.pas", "DataMod.pas", "DataMod.dfm",
                                          "forms\\Customers.pas"};
  // Main.pas is opened the way the IDE holds a unit: other programs may read it, but not write or
  // delete it.
  HANDLE H = CreateFileW(WidePath(Proj + "\\Main.pas").c_str(), GENERIC_READ, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(H, INVALID_HANDLE_VALUE);
  std::string Output;
  // The handle stays open for the whole run and is closed only after vkrmig.exe has exited.
  const DWORD Code = RunVkrmig("convert \"" + Proj + "\\Orders.dpr\" -q", P("out.txt"), Output);
  CloseHandle(H);
  EXPECT_EQ(Code, 1u) << Output;
  EXPECT_NE(Output.find("in use by another program"), std::string::npos) << Output;
  EXPECT_NE(Output.find("Main.pas"), std::string::npos) << Output;
  // Every listed file is compared with the original in the example, so no file was replaced before
  // the run stopped.
  for (const std::string& F : Files)
    EXPECT_EQ(Read(Proj + "\\" + F), Read(Example + "\\" + F)) << F << " must be as it was";
  // Nor was an undo file written.
  EXPECT_EQ(Fs.Stat(Proj + "\\RBackup\\RExpert.reu"), TFileKind::None);

  // Let go, and the same run goes through.
  EXPECT_EQ(RunVkrmig("convert \"" + Proj + "\\Orders.dpr\" -q", P("out.txt"), Output), 0u)
      << Output;
  // With the handle closed, the second run exits with 0 and Main.pas differs from the example's
  // copy.
  EXPECT_NE(Read(Proj + "\\Main.pas"), Read(Example + "\\Main.pas"));
}

}  // namespace
}  // namespace vkr
