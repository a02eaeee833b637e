// Cancel from the run's progress: before the originals are replaced it takes back everything
// the run did (backups, retired entries, the folders it made); after that point it is refused.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "replace/ReplaceRun.h"
#include "replace/Replacer.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

// Asks to stop once When says so for a progress report (phase, done, total).
struct TCancellingIndicator : TBusyIndicator {
  std::function<bool(const std::string&, std::size_t, std::size_t)> When;
  std::string Phase;
  bool Asked = false;
  bool Allowed = true;
  bool AskedWhenRefused = false;  // the run asked after it had said Cancel is over
  void StartWait() override {}
  void StopWait() override {}
  void BeginPhase(const std::string& Name, std::size_t) override { Phase = Name; }
  void Progress(std::size_t Done, std::size_t Total, const std::string&) override {
    Asked = Asked || (When && When(Phase, Done, Total));
  }
  bool CancelRequested() override {
    AskedWhenRefused = AskedWhenRefused || !Allowed;
    return Asked;
  }
  void AllowCancel(bool Yes) override { Allowed = Yes; }
};

class ReplaceCancelTest : public ::testing::Test {
 public:
  ReplaceCancelTest() {
    R.AddClass("TQuery", "TVKRQuery");
    for (const char* D : {"/tmp", "/src", "/src/Sub"}) Mem.MakeDir(D, nullptr);
    Reset();
    Options.Dest = sdFolder;
    Options.Directory = "/src";
    Options.IncludeSubDirs = true;
    Options.BackupDir = "/bak/Run";
  }
  // The sources as they were, no backups, no log.
  void Reset() {
    for (const std::string& P : Mem.Paths())
      if ((P.rfind("/bak", 0) == 0 || P == "/src/Wiz_Log.txt") && Mem.FileExists(P))
        Mem.RemoveFile(P, nullptr);
    for (const char* D : {"/bak/Run/Sub", "/bak/Run", "/bak"}) Mem.RemoveDir(D, nullptr);
    Mem.WriteFile("/src/Main.pas",
                  "unit Main;\r\ninterface\r\nuses Forms, DBTables;\r\nvar Q: TQuery;\r\n"
                  "implementation\r\n{$R *.DFM}\r\nend.\r\n");
    Mem.WriteFile("/src/Main.DFM", "object Main: TMain\r\n  object Q: TQuery\r\n  end\r\nend\r\n");
    Mem.WriteFile("/src/Plain.pas", "unit Plain;\r\ninterface\r\nend.\r\n");
    Mem.WriteFile("/src/Sub/Deep.pas", "unit Deep; var Q: TQuery; end.");
  }
  // Every path with its content (folders with none), the log left out.
  std::map<std::string, std::string> Tree() {
    std::map<std::string, std::string> T;
    for (const std::string& P : Mem.Paths())
      if (P != "/src/Wiz_Log.txt" && P.rfind("/tmp/", 0) != 0)
        T[P] = Mem.FileExists(P) ? Mem.Contents(P) : std::string("<dir>");
    return T;
  }

  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
  TCancellingIndicator Busy;
  TBusyIndicatorScope BusyScope{&Busy};
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", ", VKR", Options};
};

TEST_F(ReplaceCancelTest, CancelBeforeTheReplacementLeavesEveryFileAsItWas) {
  using TWhen = std::function<bool(const std::string&, std::size_t, std::size_t)>;
  const std::pair<const char*, TWhen> Moments[] = {
      {"at the first unit", [](const std::string&, std::size_t, std::size_t) { return true; }},
      {"at the forms, units backed up",
       [](const std::string& P, std::size_t, std::size_t) { return P == "Converting forms"; }},
      {"after the last form", [](const std::string& P, std::size_t D,
                                 std::size_t T) { return P == "Converting forms" && D == T; }},
  };
  for (bool Earlier : {false, true}) {
    for (const auto& [What, When] : Moments) {
      SCOPED_TRACE(std::string(What) + (Earlier ? ", after an earlier run" : ", first run"));
      Reset();
      if (Earlier) {
        // An earlier run's backups, one of them to be retired: Main.pas was edited since.
        Busy.When = nullptr;
        Busy.Asked = false;
        ASSERT_TRUE(R.Replace());
        Mem.WriteFile("/src/Main.pas",
                      "unit Main; var Q: TQuery; { edited }\r\n{$R *.DFM}\r\nend.");
      }
      const auto Before = Tree();
      Busy.When = When;
      Busy.Asked = false;
      try {
        R.Replace();
        ADD_FAILURE() << "not cancelled";
      } catch (const ERunCancelled& E) {
        EXPECT_EQ(std::string(E.what()), "Replace was cancelled. No file was changed.");
      }
      EXPECT_EQ(Tree(), Before);
      const std::string Log = Mem.Contents("/src/Wiz_Log.txt");
      EXPECT_NE(Log.find("Replace was cancelled. No file was changed.\r\n"), std::string::npos)
          << Log;
      EXPECT_TRUE(R.Result().UndoFile.empty());
    }
  }
}

TEST_F(ReplaceCancelTest, CancelIsOverOnceTheOriginalsAreReplaced) {
  Busy.When = [](const std::string& P, std::size_t, std::size_t) { return P == "Replacing files"; };
  EXPECT_TRUE(R.Replace());
  EXPECT_FALSE(Busy.Allowed);
  EXPECT_FALSE(Busy.AskedWhenRefused);
  EXPECT_NE(Mem.Contents("/src/Main.pas").find("TVKRQuery"), std::string::npos);
  EXPECT_TRUE(Mem.FileExists("/bak/Run/RExpert.reu"));
}

}  // namespace
}  // namespace vkr
