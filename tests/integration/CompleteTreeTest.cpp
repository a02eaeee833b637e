// Whole trees converted in folder mode and compared with their expected trees:
// tests/fixtures/<complete|classic>/<bde|ibx>/<case>/{input,expected}. The first folder says
// whether the complete conversion is on, the second the mode. Each input tree is copied to a
// temporary folder and converted with its subfolders and without backups; every file with an
// expected file must match it byte for byte, every other file must come out unchanged, and
// expected/_run.txt lists the changed files with their counts and the manual work, one a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FixturePairs.h"
#include "RunTestUtil.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

using namespace vkr::test;

struct TTreeCase {
  std::string Top;   // "complete" or "classic"
  std::string Mode;  // "bde" or "ibx"
  std::string Name;
  fs::path Dir;
};

std::vector<TTreeCase> FindTreeCases() {
  std::vector<TTreeCase> Cases;
  for (const char* Top : {"complete", "classic"})
    for (const char* Mode : {"bde", "ibx"}) {
      const fs::path Root = fs::path(VKR_FIXTURES_DIR) / Top / Mode;
      if (!fs::is_directory(Root)) continue;
      for (const auto& Case : fs::directory_iterator(Root))
        if (fs::is_directory(Case.path() / "input"))
          Cases.push_back({Top, Mode, Case.path().filename().string(), Case.path()});
    }
  std::sort(Cases.begin(), Cases.end(),
            [](const TTreeCase& A, const TTreeCase& B) { return A.Dir < B.Dir; });
  return Cases;
}

// The run's summary: changed files with their counts, then the manual work, paths below Base.
std::string RunSummary(const TReplaceResult& R, const fs::path& Base) {
  const auto Rel = [&Base](const std::string& F) {
    return fs::path(F).lexically_relative(Base).generic_string();
  };
  std::string S;
  for (const TProcessedFile& F : R.Files)
    if (F.Changed) S += Rel(F.FileName) + " (" + std::to_string(F.Changes) + " change(s))\n";
  for (const TManualWork& W : R.ManualWork)
    S += "Manual work: " + Rel(W.FileName) + ":" + std::to_string(W.Line) + ": " + W.Text + "\n";
  return S;
}

class CompleteTree : public ::testing::TestWithParam<TTreeCase> {};

TEST_P(CompleteTree, ConvertsToTheExpectedTree) {
  const TTreeCase& C = GetParam();
  WorkFolder Work;
  const fs::path Tree = Work.CopyIn(C.Dir / "input", "tree");
  TVKRReplacers Replacers;
  TReplaceOptions& Opt = Replacers.ReplaceOptions();
  Opt.Dest = sdFolder;
  Opt.Directory = Tree.string();
  Opt.IncludeSubDirs = true;
  Opt.MakeBackup = false;
  Opt.WriteLog = false;
  Opt.CompleteConversion = C.Top == "complete";
  TComponentReplacer& R = C.Mode == "ibx"
                              ? static_cast<TComponentReplacer&>(Replacers.IBXReplacer())
                              : Replacers.BDEReplacer();
  ASSERT_TRUE(R.Replace());

  const auto In = Snapshot(C.Dir / "input");
  const auto Out = Snapshot(Tree);
  ASSERT_EQ(Out.size(), In.size()) << "the run left files behind or took some away";
  for (const auto& [Rel, Bytes] : Out) {
    SCOPED_TRACE(Rel);
    const fs::path Expected = C.Dir / "expected" / Rel;
    // A file without an expected file must be left as it was.
    if (fs::exists(Expected) || Bytes != In.at(Rel)) {
      EXPECT_TRUE(MatchesExpected(Bytes, Expected));
    }
  }
  EXPECT_TRUE(MatchesExpected(RunSummary(R.Result(), Tree), C.Dir / "expected" / "_run.txt"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CompleteTree, ::testing::ValuesIn(FindTreeCases()),
                         [](const ::testing::TestParamInfo<TTreeCase>& I) {
                           std::string N = I.param.Top + "_" + I.param.Mode + "_" + I.param.Name;
                           for (char& Ch : N)
                             if (!isalnum(static_cast<unsigned char>(Ch))) Ch = '_';
                           return N;
                         });

}  // namespace
}  // namespace vkr
