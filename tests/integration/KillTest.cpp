// vkrmig convert killed (SIGKILL) at several moments of a run over a generated project of a
// few thousand files: afterwards every file of the project is its original or its fully
// converted version, byte for byte, and a restore from whatever undo file exists brings back
// every original.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ReliabilityTestUtil.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;
using namespace vkr::test;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 24;
constexpr int kUnitsPerFolder = 50;  // a unit and its form each: 2400 files

void Generate(const fs::path& App) {
  for (int D = 0; D < kFolders; ++D) {
    fs::path Dir = App / ("m" + std::to_string(D));
    fs::create_directories(Dir);
    for (int U = 0; U < kUnitsPerFolder; ++U) {
      const std::string N = "U" + std::to_string(D) + "_" + std::to_string(U);
      std::ofstream(Dir / (N + ".pas"), std::ios::binary)
          << "unit " << N << ";\r\n\r\ninterface\r\n\r\nuses\r\n  SysUtils, Classes, DB, DBTables;"
          << "\r\n\r\ntype\r\n  T" << N << "Form = class(TForm)\r\n    Query1: TQuery;\r\n"
          << "    Table1: TTable;\r\n  end;\r\n\r\nimplementation\r\n\r\n{$R "
             "*.dfm}\r\n\r\nend.\r\n";
      std::ofstream(Dir / (N + ".dfm"), std::ios::binary)
          << "object " << N << "Form: T" << N << "Form\r\n  Left = 0\r\n  object Query1: TQuery\r\n"
          << "    DatabaseName = 'Orders'\r\n    SQL.Strings = (\r\n      'select * from t" << U
          << "')\r\n  end\r\n  object Table1: TTable\r\n    TableName = 'T" << U
          << "'\r\n  end\r\nend\r\n";
    }
  }
}

std::size_t CountFiles(const fs::path& Root) {
  std::size_t N = 0;
  std::error_code Ec;
  for (fs::recursive_directory_iterator It(Root, Ec), End; !Ec && It != End; It.increment(Ec))
    if (It->is_regular_file(Ec)) ++N;
  return N;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(VkrmigPath())) GTEST_SKIP() << "vkrmig is not built";
    Root = fs::temp_directory_path() / ("vkr-kill-" + std::to_string(::getpid()));
    fs::remove_all(Root);
    Generate(Root / "pristine");
    Originals = Snapshot(Root / "pristine");
    // The reference: one complete run gives every file's converted version.
    Fresh();
    TCliResult R = Convert(nullptr);
    ASSERT_EQ(R.Code, 0) << R.Err;
    Converted = Snapshot(App());
    Converted.erase("Wiz_Log.txt");
    ASSERT_EQ(Converted.size(), Originals.size());
    for (const auto& [Rel, Bytes] : Originals) ASSERT_NE(Converted[Rel], Bytes) << Rel;
  }
  void TearDown() override {
    std::error_code Ec;
    fs::remove_all(Root, Ec);
  }

  fs::path App() const { return Root / "app"; }
  fs::path Bak() const { return Root / "bak"; }
  fs::path Tmp() const { return Root / "tmp"; }

  void Fresh() {
    for (const fs::path& P : {App(), Bak(), Tmp()}) fs::remove_all(P);
    fs::copy(Root / "pristine", App(), fs::copy_options::recursive);
    fs::create_directories(Tmp());
  }

  // Runs vkrmig convert; with KillWhen, polls it every millisecond and kills it (SIGKILL) as
  // soon as KillWhen holds. Killed tells whether the kill came before the run's end.
  TCliResult Convert(const std::function<bool(Clock::duration)>& KillWhen, bool* Killed = nullptr) {
    // The child's temporary folder lies in the test's folder, where it can be looked at.
    const char* OldTmp = std::getenv("TMPDIR");
    std::string Saved = OldTmp ? OldTmp : "";
    ::setenv("TMPDIR", Tmp().c_str(), 1);
    pid_t Pid = StartVkrmig({"convert", App().string(), "-r", "--backup", Bak().string(), "-q"}, "",
                            Root / "err.txt");
    if (OldTmp)
      ::setenv("TMPDIR", Saved.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    if (Killed) *Killed = false;
    if (KillWhen) {
      const auto Start = Clock::now();
      int Status = 0;
      while (::waitpid(Pid, &Status, WNOHANG) == 0) {
        if (KillWhen(Clock::now() - Start)) {
          ::kill(Pid, SIGKILL);
          if (Killed) *Killed = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (Killed && !*Killed) return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, {}};
    }
    return WaitVkrmig(Pid, Root / "err.txt");
  }

  // Every file is its original or its converted version; a file left beside an original
  // while it was being replaced (".name.vkrnew~") is the only other file allowed. Returns the
  // number of converted files.
  std::size_t ExpectWholeFiles(const std::string& When, std::size_t* SideFiles) {
    std::size_t N = 0;
    *SideFiles = 0;
    TTree Now = Snapshot(App());
    for (const auto& [Rel, Bytes] : Now) {
      // A killed run's lock file is empty, no obstacle, and removed by the next run here.
      if (Rel == "Wiz_Log.txt" || Rel == ".vkrmig.lock") continue;
      if (Rel.size() > 8 && Rel.compare(Rel.size() - 8, 8, ".vkrnew~") == 0) {
        ++*SideFiles;
        continue;
      }
      auto O = Originals.find(Rel);
      if (O == Originals.end()) {
        ADD_FAILURE() << When << ": stray file " << Rel;
        continue;
      }
      if (Bytes == Converted.at(Rel)) {
        ++N;
      } else {
        EXPECT_EQ(Bytes, O->second) << When << ": " << Rel << " is neither original nor converted";
      }
    }
    for (const auto& [Rel, Bytes] : Originals)
      EXPECT_TRUE(Now.count(Rel)) << When << ": " << Rel << " is gone";
    return N;
  }

  fs::path Root;
  TTree Originals, Converted;
};

TEST_F(KillTest, EveryFileIsOriginalOrConvertedAndRestorableAfterAKill) {
  struct TMoment {
    const char* When;
    std::function<bool(Clock::duration)> Holds;
  } Moments[] = {
      {"at the start", [](Clock::duration T) { return T > std::chrono::milliseconds(30); }},
      {"while rewriting", [this](Clock::duration) { return CountFiles(Tmp()) > 400; }},
      {"while backing up", [this](Clock::duration) { return CountFiles(Bak()) > 1200; }},
      {"once the undo file is written",
       [this](Clock::duration) { return fs::exists(Bak() / "RExpert.reu"); }},
      {"while replacing originals",
       [this](Clock::duration) {
         return ReadAll(App() / "m12" / "U12_0.pas") == Converted.at("m12/U12_0.pas");
       }},
  };
  for (const TMoment& M : Moments) {
    SCOPED_TRACE(M.When);
    Fresh();
    bool Killed = false;
    Convert(M.Holds, &Killed);
    std::size_t Side = 0;
    const std::size_t N = ExpectWholeFiles(M.When, &Side);
    const bool HasUndo = fs::exists(Bak() / "RExpert.reu");
    std::printf("[ KILL     ] %-30s killed=%d converted=%zu/%zu side-files=%zu undo=%d\n", M.When,
                Killed, N, Originals.size(), Side, HasUndo);
    if (!HasUndo) {
      EXPECT_EQ(N, 0u) << "converted files without an undo file";
      continue;
    }
    TCliResult R =
        RunVkrmig({"restore", (Bak() / "RExpert.reu").string(), "-q"}, "", Root / "err.txt");
    EXPECT_EQ(R.Code, 0) << R.Err;
    EXPECT_EQ(ExpectWholeFiles(std::string(M.When) + ", restored", &Side), 0u);
    EXPECT_EQ(Side, 0u) << "side files left after the restore";
  }
}

}  // namespace
}  // namespace vkr
