// A restore checks the whole undo file before it copies anything, and refuses lines that are
// no pair a run made (a file that is no unit, project or form file, a backup outside the undo
// file's folder) unless forced; the command line's --force forces it. Every layout of backups
// inside that folder is accepted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReliabilityTestUtil.h"
#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "support/MemFileSystem.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;

class RestoreSafety : public ::testing::Test {
 protected:
  RestoreSafety() {
    for (const char* D : {"/src", "/src/sub", "/lib", "/etc", "/bak", "/bak/sub", "/bak/@up",
                          "/bak/@up/lib", "/home", "/secret"})
      Mem.MakeDir(D);
    for (const char* F : {"/src/A.pas", "/src/sub/B.pas", "/lib/C.pas", "/etc/passwd"})
      Mem.WriteFile(F, "current");
    for (const char* F : {"/bak/A.~pas", "/bak/sub/B.~pas", "/bak/B.~pas", "/bak/@up/lib/C.~pas",
                          "/home/A.~pas", "/secret/A.~pas", "/bak/passwd.~"})
      Mem.WriteFile(F, "backup");
  }

  // Restores from an undo file with Lines; whether it restored, or the error it raised.
  std::string Restore(const std::string& Lines, bool Force = false) {
    Mem.WriteFile("/bak/RExpert.reu", Lines);
    TComponentReplacer& R = Replacers.BDEReplacer();
    R.SetForceRestore(Force);
    try {
      return R.Restore("/bak/RExpert.reu") ? "restored" : "false";
    } catch (const EUndoFileError& E) {
      return E.what();
    }
  }
  std::string Untouched() {
    std::string S;
    for (const char* F : {"/src/A.pas", "/src/sub/B.pas", "/lib/C.pas", "/etc/passwd"})
      if (Mem.Contents(F) != "current") S += std::string(F) + " ";
    return S;
  }

  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
  TVKRReplacers Replacers;
};

TEST_F(RestoreSafety, LinesThatAreNoPairOfTheRunAreRefusedBeforeAnythingIsCopied) {
  const std::string Good = "/src/A.pas=/bak/A.~pas\r\n/src/sub/B.pas=/bak/sub/B.~pas\r\n";
  struct TCase {
    const char* Why;
    std::string Lines;
    int BadLine;  // 0: restored; -1: not restored (the memory file system finds no such backup)
  } Cases[] = {
      {"the run's own pairs, mirrored folder included", Good, 0},
      {"flat backups beside the project, a unit in a subfolder",
       "/src/A.pas=/bak/A.~pas\r\n/src/sub/B.pas=/bak/B.~pas\r\n", 0},
      {"a file above the base, in its own folder", Good + "/lib/C.pas=/bak/@up/lib/C.~pas\r\n", 0},
      {"a file that is no unit, project or form", Good + "/etc/passwd=/bak/passwd.~\r\n", 3},
      {"such a file first", "/etc/passwd=/bak/passwd.~\r\n" + Good, 1},
      {"a backup outside the backup folder", "/src/A.pas=/home/A.~pas\r\n", 1},
      {"a backup that climbs out of the backup folder", "/src/A.pas=/bak/../secret/A.~pas\r\n", -1},
      {"a relative original", "src/A.pas=/bak/A.~pas\r\n", 1},
      {"an original that climbs out to another file",
       Good + "/src/sub/../../etc/passwd=/bak/passwd.~\r\n", 3},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    for (const char* F : {"/src/A.pas", "/src/sub/B.pas", "/lib/C.pas", "/etc/passwd"})
      Mem.WriteFile(F, "current");
    std::string Got = Restore(C.Lines);
    if (C.BadLine == 0) {
      EXPECT_EQ(Got, "restored");
      EXPECT_EQ(Mem.Contents("/src/A.pas"), "backup");
      continue;
    }
    if (C.BadLine > 0) {
      EXPECT_NE(Got.find("/bak/RExpert.reu\", line " + std::to_string(C.BadLine) + ":"),
                std::string::npos)
          << Got;
    }
    EXPECT_NE(Got, "restored");
    EXPECT_EQ(Untouched(), "");
  }
}

TEST_F(RestoreSafety, TheMessageSaysWhatWasRefusedAndForceRestoresAllTheSame) {
  const std::string Lines = "/src/A.pas=/bak/A.~pas\r\n/etc/passwd=/bak/passwd.~\r\n";
  EXPECT_EQ(Restore(Lines),
            "Undo file \"/bak/RExpert.reu\", line 2: \"/etc/passwd\" is no full name of a unit, "
            "project or form file; nothing was restored (--force on the command line restores it "
            "anyway).");
  EXPECT_EQ(Restore("/src/A.pas=/home/A.~pas\r\n"),
            "Undo file \"/bak/RExpert.reu\", line 1: the backup \"/home/A.~pas\" lies outside the "
            "undo file's folder; nothing was restored (--force on the command line restores it "
            "anyway).");
  EXPECT_EQ(Restore(Lines, true), "restored");
  EXPECT_EQ(Mem.Contents("/etc/passwd"), "backup");
  // A line without a pair and a missing backup still fail the restore without an error.
  EXPECT_EQ(Restore("/src/A.pas=/bak/A.~pas\r\njust a name\r\n"), "false");
  EXPECT_EQ(Restore("/src/A.pas=/bak/none.~pas\r\n/etc/passwd=/bak/passwd.~\r\n"), "false");
}

TEST(RestoreSafetyCli, VkrmigRefusesAnEditedUndoFileUnlessForced) {
  namespace t = vkr::test;
  if (!fs::exists(t::VkrmigPath())) GTEST_SKIP() << "vkrmig is not built";
  fs::path Root = fs::temp_directory_path() / ("vkr-restore-" + std::to_string(::getpid()));
  fs::remove_all(Root);
  fs::create_directories(Root / "outside");
  fs::copy(fs::path(VKR_SOURCE_DIR) / "examples" / "bde-orders", Root / "app",
           fs::copy_options::recursive);
  const fs::path Err = Root / "err.txt", Undo = Root / "bak" / "RExpert.reu";
  ASSERT_EQ(t::RunVkrmig({"convert", (Root / "app").string(), "-r", "--backup",
                          (Root / "bak").string(), "-q"},
                         "", Err)
                .Code,
            0);
  const t::TTree Converted = t::Snapshot(Root / "app");
  // A line added by hand that would overwrite a file that is no source with one of the backups.
  std::ofstream(Root / "outside" / "notes.txt") << "someone else's file";
  std::ofstream(Undo, std::ios::app) << (Root / "outside" / "notes.txt").string() << "="
                                     << (Root / "bak" / "Main.~pas").string() << "\r\n";
  t::TCliResult R = t::RunVkrmig({"restore", Undo.string(), "-q"}, "", Err);
  EXPECT_EQ(R.Code, 1);
  EXPECT_NE(R.Err.find((Root / "outside" / "notes.txt").string() + "\" is no full name"),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(t::Snapshot(Root / "app"), Converted);
  EXPECT_EQ(t::ReadAll(Root / "outside" / "notes.txt"), "someone else's file");
  R = t::RunVkrmig({"restore", Undo.string(), "-q", "--force"}, "", Err);
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_EQ(t::ReadAll(Root / "outside" / "notes.txt"),
            t::ReadAll(fs::path(VKR_SOURCE_DIR) / "examples" / "bde-orders" / "Main.pas"));
  fs::remove_all(Root);
}

}  // namespace
}  // namespace vkr
