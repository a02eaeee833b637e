// Failures at every point of a whole run over the example project, one at a time, through the
// step-marked fault injection; and the same hook driving the command line through VKR_FAULT.
// After each failure: every original is as it was or fully converted, no half-written file is
// left, the temporary folder is gone, the error names the file, and a restore from whatever
// undo file exists brings every original back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ReliabilityTestUtil.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "support/FaultFileSystem.h"
#include "target/VKRReplacer.h"
#include "util/FileUtils.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;
using test::RunVkrmig;
using test::Snapshot;
using test::TTree;

// The disk with the temporary folder of the runs inside the test's own folder.
class TTestDisk : public TDiskFileSystem {
 public:
  explicit TTestDisk(std::string Temp) : temp_(std::move(Temp)) {}
  std::string TempPath() override { return temp_; }

 private:
  std::string temp_;
};

// One work folder: app/ (a copy of the example project), bak/ and tmp/.
class FaultWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Originals_ = new TTree(Snapshot(Example()));
    Converted_ = new TTree;
    // The reference: a run without faults gives the fully converted version of each file.
    struct TReference : FaultWalk {
      void TestBody() override {}
    } Ref;
    Ref.Fresh();
    ASSERT_TRUE(Ref.Run(nullptr).Ok);
    for (auto& [Rel, Bytes] : Snapshot(Ref.App()))
      if (Rel != "Wiz_Log.txt" && Bytes != Originals_->at(Rel)) (*Converted_)[Rel] = Bytes;
  }
  static void TearDownTestSuite() {
    delete Originals_;
    delete Converted_;
  }
  static fs::path Example() { return fs::path(VKR_SOURCE_DIR) / "examples" / "bde-orders"; }

  FaultWalk() {
    Root_ = fs::temp_directory_path() /
            ("vkr-faults-" + std::to_string(::getpid()) + "-" + std::to_string(++Serial_));
  }
  ~FaultWalk() override {
    std::error_code Ec;
    fs::remove_all(Root_, Ec);
  }

  fs::path App() const { return Root_ / "app"; }
  fs::path Bak() const { return Root_ / "bak"; }
  fs::path Tmp() const { return Root_ / "tmp"; }
  fs::path Undo() const { return Bak() / "RExpert.reu"; }

  void Fresh() {
    std::error_code Ec;
    fs::remove_all(Root_, Ec);
    fs::create_directories(Tmp());
    fs::copy(Example(), App(), fs::copy_options::recursive);
  }

  struct TOutcome {
    bool Ok = false;                       // Replace returned true
    std::string Error;                     // the message of the error that stopped the run
    std::vector<std::string> NotReplaced;  // FailedFiles, with their reasons
    int Injected = 0;                      // failures the rule caused
  };

  // A whole folder-mode run with backups and log; Rule (if any) fails the operations it picks.
  TOutcome Run(TFaultFileSystem::TFaultRule Rule) {
    TTestDisk Disk(Tmp().string() + "/");
    TFaultFileSystem Fault(Disk);
    if (Rule) Fault.FailWhen(std::move(Rule));
    TFileSystemScope Scope(Fault);
    TVKRReplacers Replacers;
    TReplaceOptions& O = Replacers.ReplaceOptions();
    O.Dest = sdFolder;
    O.Directory = App().string();
    O.IncludeSubDirs = true;
    O.MakeBackup = true;
    O.BackupDir = Bak().string();
    O.WriteLog = true;
    O.ViewLog = false;
    TOutcome Out;
    try {
      Out.Ok = Replacers.BDEReplacer().Replace();
    } catch (const Exception& E) {
      Out.Error = E.what();
    }
    for (const auto& [File, Why] : Replacers.BDEReplacer().FailedFiles())
      Out.NotReplaced.push_back(File + ": " + Why);
    Out.Injected = Fault.Failures();
    return Out;
  }

  // Restores from the undo file, with Rule (if any) failing operations.
  bool Restore(TFaultFileSystem::TFaultRule Rule, int* Injected = nullptr) {
    TTestDisk Disk(Tmp().string() + "/");
    TFaultFileSystem Fault(Disk);
    if (Rule) Fault.FailWhen(std::move(Rule));
    TFileSystemScope Scope(Fault);
    TVKRReplacers Replacers;
    bool Ok = Replacers.BDEReplacer().Restore(Undo().string());
    if (Injected) *Injected = Fault.Failures();
    return Ok;
  }

  // Every file of app/ is its original or its converted version (the log aside), and no
  // file of the project is missing. Returns how many are converted.
  int ExpectOriginalOrConverted(const std::string& Where) {
    TTree Now = Snapshot(App());
    int Converted = 0;
    for (const auto& [Rel, Bytes] : Now) {
      if (Rel == "Wiz_Log.txt") continue;
      auto O = Originals_->find(Rel);
      if (O == Originals_->end()) {
        ADD_FAILURE() << Where << ": stray file " << Rel;
        continue;
      }
      auto C = Converted_->find(Rel);
      if (C != Converted_->end() && Bytes == C->second) {
        ++Converted;
        continue;
      }
      EXPECT_EQ(Bytes, O->second) << Where << ": " << Rel << " is neither original nor converted";
    }
    for (const auto& [Rel, Bytes] : *Originals_)
      EXPECT_TRUE(Now.count(Rel)) << Where << ": " << Rel << " is gone";
    return Converted;
  }

  // Every file of bak/ is the undo file, its sums or a whole copy of an original; tmp/ is empty.
  void ExpectCleanBackupsAndTemp(const std::string& Where) {
    for (const auto& [Rel, Bytes] : Snapshot(Bak())) {
      if (Rel == "RExpert.reu" || Rel == "RExpert.sum") continue;
      std::string Orig = Rel;
      std::size_t Tilde = Orig.rfind(".~");
      ASSERT_NE(Tilde, std::string::npos) << Where << ": stray file in the backups: " << Rel;
      Orig.erase(Tilde + 1, 1);
      ASSERT_TRUE(Originals_->count(Orig)) << Where << ": backup of no file: " << Rel;
      EXPECT_EQ(Bytes, Originals_->at(Orig)) << Where << ": backup " << Rel << " is not whole";
    }
    EXPECT_TRUE(fs::is_empty(Tmp())) << Where << ": the temporary folder is left";
  }

  // The message names one of the files of the project (by its name).
  static bool NamesAFile(const std::string& Message) {
    if (Message.find("RExpert.reu") != std::string::npos ||
        Message.find("RExpert.sum") != std::string::npos)
      return true;
    for (const auto& [Rel, Bytes] : *Originals_)
      if (Message.find(fs::path(Rel).filename().string()) != std::string::npos) return true;
    return false;
  }

  static TTree* Originals_;
  static TTree* Converted_;
  static int Serial_;
  fs::path Root_;
};

TTree* FaultWalk::Originals_ = nullptr;
TTree* FaultWalk::Converted_ = nullptr;
int FaultWalk::Serial_ = 0;

TEST_F(FaultWalk, TheReferenceRunConvertsSeveralFilesInSubfolders) {
  // The walk is only as good as the run it fails: several units and forms, one in a subfolder.
  EXPECT_GE(Converted_->size(), 5u);
  EXPECT_TRUE(Converted_->count("forms/Customers.pas") || Converted_->count("forms/Customers.dfm"));
}

TEST_F(FaultWalk, EveryFailurePointOfARunLeavesFilesWholeAndRestorable) {
  const TFaultStep Steps[] = {TFaultStep::Read,       TFaultStep::WriteOutput,
                              TFaultStep::BackupCopy, TFaultStep::ReplaceOriginal,
                              TFaultStep::WriteUndo,  TFaultStep::RemoveTemp};
  for (TFaultStep Step : Steps) {
    int Points = 0;
    for (int N = 1;; ++N) {
      const std::string Where = std::string(FaultStepName(Step)) + ":" + std::to_string(N);
      Fresh();
      TOutcome Out = Run(FailNthInStep(Step, N));
      if (Out.Injected == 0) {
        EXPECT_TRUE(Out.Ok) << Where << ": " << Out.Error;
        break;
      }
      ++Points;
      SCOPED_TRACE(Where);

      // The failure is reported, naming the file (a retried removal of the temporary folder
      // needs no report).
      if (Step == TFaultStep::ReplaceOriginal) {
        EXPECT_FALSE(Out.Ok);
        ASSERT_EQ(Out.NotReplaced.size(), 1u);
        EXPECT_TRUE(NamesAFile(Out.NotReplaced[0])) << Out.NotReplaced[0];
      } else if (Step != TFaultStep::RemoveTemp) {
        EXPECT_FALSE(Out.Error.empty()) << "a failed " << Where << " went unreported";
        EXPECT_TRUE(NamesAFile(Out.Error)) << Out.Error;
      }
      const int Converted = ExpectOriginalOrConverted(Where);
      ExpectCleanBackupsAndTemp(Where);
      // Before the originals are replaced nothing of the user's may have changed.
      if (Step != TFaultStep::ReplaceOriginal && Step != TFaultStep::RemoveTemp) {
        EXPECT_EQ(Converted, 0);
      }

      if (fs::exists(Undo())) {
        EXPECT_TRUE(Restore(nullptr)) << Where;
        EXPECT_EQ(ExpectOriginalOrConverted(Where + " restored"), 0);
      } else {
        EXPECT_EQ(Converted, 0) << "converted files without an undo file";
      }
    }
    // Each step is reached several times in this run; a step never reached tests nothing.
    EXPECT_GE(Points, 1) << FaultStepName(Step);
    std::printf("[ POINTS   ] %-12s %d\n", FaultStepName(Step), Points);
  }
}

TEST_F(FaultWalk, EveryFailurePointOfARestoreLeavesFilesWholeAndARetryFinishes) {
  for (int N = 1;; ++N) {
    const std::string Where = "restore:" + std::to_string(N);
    Fresh();
    ASSERT_TRUE(Run(nullptr).Ok);
    int Injected = 0;
    const bool Ok = Restore(FailNthInStep(TFaultStep::RestoreCopy, N), &Injected);
    if (Injected == 0) {
      EXPECT_TRUE(Ok);
      EXPECT_GE(N, 2) << "the restore copied nothing";
      break;
    }
    SCOPED_TRACE(Where);
    EXPECT_FALSE(Ok);
    ExpectOriginalOrConverted(Where);
    ExpectCleanBackupsAndTemp(Where);
    EXPECT_TRUE(Restore(nullptr));
    EXPECT_EQ(ExpectOriginalOrConverted(Where + " retried"), 0);
  }
}

// --- The same hook from outside: VKR_FAULT on the command line -----------------------------

TEST_F(FaultWalk, CommandLineRunsFailWhereVkrFaultSays) {
#ifndef VKR_TESTING
  GTEST_SKIP() << "vkrmig reads VKR_FAULT only when built with VKR_TESTING";
#endif
  if (!fs::exists(test::VkrmigPath())) GTEST_SKIP() << "vkrmig is not built";
  struct TCase {
    const char* Fault;
    bool Stops;  // the run stops with an error (otherwise it goes on past a failed file)
  } Cases[] = {{"read:3", true}, {"backup:2", true}, {"undo:1", true}, {"replace:2", false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Fault);
    Fresh();
    test::TCliResult R =
        RunVkrmig({"convert", "--classic", App().string(), "-r", "--backup", Bak().string(), "-q"},
                  C.Fault, Root_ / "err.txt");
    EXPECT_EQ(R.Code, 1) << R.Err;
    EXPECT_TRUE(NamesAFile(R.Err)) << R.Err;
    const int Converted = ExpectOriginalOrConverted(C.Fault);
    if (C.Stops) {
      EXPECT_EQ(Converted, 0);
    }
    if (fs::exists(Undo())) {
      test::TCliResult Back = RunVkrmig({"restore", Undo().string(), "-q"}, "", Root_ / "err.txt");
      EXPECT_EQ(Back.Code, 0) << Back.Err;
      EXPECT_EQ(ExpectOriginalOrConverted(std::string(C.Fault) + " restored"), 0);
    }
  }
  // A value that names no step is reported and the run goes on untouched by it.
  Fresh();
  test::TCliResult R =
      RunVkrmig({"convert", "--classic", App().string(), "-r", "--backup", Bak().string(), "-q"},
                "backups:1", Root_ / "err.txt");
  EXPECT_EQ(R.Code, 0) << R.Err;
  EXPECT_NE(R.Err.find("VKR_FAULT=backups:1 ignored"), std::string::npos) << R.Err;
}

TEST(FaultSetting, ParsesStepAndCount) {
  struct TCase {
    const char* Setting;
    bool Ok;
    TFaultStep Step;
    int N;
  } Cases[] = {{"read:1", true, TFaultStep::Read, 1},
               {"remove-temp:12", true, TFaultStep::RemoveTemp, 12},
               {"restore:3", true, TFaultStep::RestoreCopy, 3},
               {"backup:0", false, {}, 0},
               {"backup:-1", false, {}, 0},
               {"backup:2x", false, {}, 0},
               {"backup", false, {}, 0},
               {"copy:1", false, {}, 0},
               {":1", false, {}, 0}};
  for (const TCase& C : Cases) {
    TFaultStep Step = TFaultStep::None;
    int N = 0;
    EXPECT_EQ(ParseFaultSetting(C.Setting, Step, N), C.Ok) << C.Setting;
    if (C.Ok) {
      EXPECT_EQ(Step, C.Step) << C.Setting;
      EXPECT_EQ(N, C.N) << C.Setting;
    }
  }
}

}  // namespace
}  // namespace vkr
