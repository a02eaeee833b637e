// The result of a run, which the front ends print, says what the log says: the same files with
// the same counts, and the same warnings in the same order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "replace/Replacer.h"
#include "resources/RExpertRes.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;

// What the log of a run says: each processed file with its count, and the entries that warn.
struct TLogAccount {
  std::vector<std::pair<std::string, int>> Files;
  std::vector<std::string> Warnings;
};

TLogAccount ReadAccount(const fs::path& Log) {
  std::ifstream In(Log, std::ios::binary);
  std::string Line;
  TLogAccount A;
  const std::string Processing = "Processing file: ", Warning = "Warning: ";
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.rfind(Processing, 0) == 0) {
      A.Files.emplace_back(Line.substr(Processing.size()), -1);
    } else if (Line == res::SNoChanges) {
      A.Files.back().second = 0;
    } else if (Line.find(" change(s)") != std::string::npos && std::isdigit(Line[0])) {
      A.Files.back().second = std::stoi(Line);
    } else if (Line.rfind(Warning, 0) == 0) {
      A.Warnings.push_back(Line.substr(Warning.size()));
    } else if (Line.find("changed since the last run") != std::string::npos) {
      A.Warnings.push_back(Line);
    }
  }
  return A;
}

class ReplaceResultTest : public ::testing::Test {
 protected:
  ReplaceResultTest() {
    Root = fs::temp_directory_path() / ("vkr-result-" + std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "src");
    Put("Main.pas",
        "unit Main;\r\ninterface\r\nuses DBTables;\r\nvar Q: TQuery;\r\n{$R *.dfm}\r\nend.\r\n");
    PutForm();
    Put("Plain.pas", "unit Plain;\r\nend.\r\n");
    R.AddClass("TQuery", "TVKRQuery");
    Options.Dest = sdFolder;
    Options.Directory = (Root / "src").string();
    Options.BackupDir = (Root / "bak").string();
  }
  // The query's Tag is no value the form grammar reads: only its class name can change.
  void PutForm() {
    Put("Main.dfm",
        "object Main: TForm1\r\n  object Query1: TQuery\r\n    Tag = 1.\r\n  end\r\n"
        "  object Query2: TQuery\r\n  end\r\nend\r\n");
  }
  ~ReplaceResultTest() override { fs::remove_all(Root); }

  void Put(const std::string& Name, const std::string& Text) {
    std::ofstream(Root / "src" / Name, std::ios::binary) << Text;
  }
  void ExpectResultMatchesLog() {
    const TReplaceResult& Result = R.Result();
    const TLogAccount Log = ReadAccount(Result.LogFile);
    std::vector<std::pair<std::string, int>> Files;
    for (const TProcessedFile& F : Result.Files) Files.emplace_back(F.FileName, F.Changes);
    EXPECT_EQ(Files, Log.Files);
    EXPECT_EQ(Result.Warnings, Log.Warnings);
  }

  fs::path Root;
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", ", VKR", Options};
};

TEST_F(ReplaceResultTest, FilesCountsAndWarningsAreThoseOfTheLog) {
  ASSERT_TRUE(R.Replace());
  ExpectResultMatchesLog();
  const TReplaceResult& Result = R.Result();
  ASSERT_EQ(Result.Files.size(), 3u);
  EXPECT_EQ(Result.ChangedCount(), 2);
  EXPECT_EQ(Result.Warnings.size(), 1u);
  EXPECT_EQ(Result.UndoFile, (Root / "bak" / "RExpert.reu").string());

  // A unit edited since is backed up afresh, and the retirement of its earlier backup warns
  // before the warning of the form, which is back as it was.
  PutForm();
  Put("Main.pas", "unit Main;\r\nuses DBTables;\r\nvar Q, P: TQuery;\r\n{$R *.dfm}\r\nend.\r\n");
  ASSERT_TRUE(R.Replace());
  ExpectResultMatchesLog();
  ASSERT_EQ(R.Result().Warnings.size(), 2u);
  EXPECT_NE(R.Result().Warnings[0].find("changed since the last run"), std::string::npos);
}

}  // namespace
}  // namespace vkr
