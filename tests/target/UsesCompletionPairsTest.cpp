// The uses clauses of converted units as fixture pairs found by folder:
// tests/fixtures/uses/<mode>/<case>/input/<unit> against expected/<unit>, where <mode> is "bde"
// or "ibx" (the complete conversion) or "classic-bde"/"classic-ibx" (the class renames alone).
// An expected "manual.txt" lists the manual work the case leaves, "<file>:<line>: <text>" each.
#include <gtest/gtest.h>

#include <string>

#include "FixturePairs.h"
#include "replace/UsesCompletion.h"
#include "support/MemFileSystem.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;
using test::FindFixturePairs;
using test::MatchesExpected;
using test::ReadFixture;

class UsesCompletionPairs : public ::testing::Test {
 protected:
  // Creates the folders that Rewrite writes its input and output into.
  void SetUp() override {
    Mem.MakeDir("/app", nullptr);
    Mem.MakeDir("/out", nullptr);
  }

  // The unit Bytes named Name rewritten by Replacer; the input when nothing changed.
  std::string Rewrite(TComponentReplacer& Replacer, const std::string& Name,
                      const std::string& Bytes, std::string& Manual) {
    // Each case overwrites /app/<unit>, because Mem lives for the whole test and is shared by
    // every fixture pair.
    Mem.WriteFile("/app/" + Name, Bytes);
    Encoding Enc{};
    std::string Text;
    // ReadText fills Enc and Text from the raw bytes, and the same Enc goes to RewriteUnit.
    TComponentReplacer::ReadText(Bytes, Enc, Text);
    // The log is opened and closed around a single rewrite, so each case gets its own log.
    Replacer.Log().Open("/out/log.txt");
    Replacer.RewriteUnit(Text, "/app/" + Name, Enc, "/out/" + Name);
    Replacer.Log().Close();
    for (const TManualWork& W : Replacer.Result().ManualWork)
      Manual += fs::path(W.FileName).filename().string() + ":" + std::to_string(W.Line) + ": " +
                W.Text + "\n";
    // A unit that needs no change gets no output file, and then the input itself is the result.
    const bool Written = Mem.FileExists("/out/" + Name);
    std::string Out = Written ? Mem.Contents("/out/" + Name) : Bytes;
    // The output is removed so that a later case with the same unit name cannot pick up this
    // case's file as its own.
    if (Written) Mem.RemoveFile("/out/" + Name, nullptr);
    return Out;
  }

  TMemFileSystem Mem;
  // Scope is declared after Mem, so it is built from a Mem that already exists and is destroyed
  // before it.
  TFileSystemScope Scope{Mem};
};

TEST_F(UsesCompletionPairs, EveryCaseCompletesAsExpected) {
  int Count = 0;
  for (const std::string Mode : {"bde", "ibx", "classic-bde", "classic-ibx"}) {
    for (const auto& P : FindFixturePairs(fs::path(VKR_FIXTURES_DIR) / "uses" / Mode)) {
      SCOPED_TRACE(P.Input.string());
      ++Count;
      TVKRReplacers R;  // a fresh result per case
      // Modes starting with "classic" do the class renames alone. For example, "classic-ibx" gives
      // false and "ibx" gives true.
      R.ReplaceOptions().CompleteConversion = Mode.rfind("classic", 0) != 0;
      // Any mode that contains "ibx" uses the IBX replacer. The cast gives both branches of the
      // conditional their common base type.
      TComponentReplacer& Replacer = Mode.find("ibx") != std::string::npos
                                         ? static_cast<TComponentReplacer&>(R.IBXReplacer())
                                         : R.BDEReplacer();
      std::string Manual;
      const std::string Name = P.Input.filename().string();
      EXPECT_TRUE(
          MatchesExpected(Rewrite(Replacer, Name, ReadFixture(P.Input), Manual), P.Expected));
      const fs::path ManualFile = P.Expected.parent_path() / "manual.txt";
      // manual.txt is compared whenever the run produced manual work or the fixture has the file.
      // A case with neither has nothing to compare.
      if (!Manual.empty() || fs::exists(ManualFile)) {
        EXPECT_TRUE(MatchesExpected(Manual, ManualFile));
      }
    }
  }
  // Without this check, a wrong VKR_FIXTURES_DIR would find no pairs and the loop would pass
  // without checking anything.
  EXPECT_GT(Count, 0) << "no fixture pairs under " << VKR_FIXTURES_DIR << "/uses";
}

// Rules that no fixture shows as well as a line does.
TEST(UsesCompletion, NamesEachUnitOnceAndNeverItself) {
  const TCompletionRules Rules = IBXCompletionRules();
  struct TCase {
    const char* What;
    const char* Text;
    const char* Expected;  // nullptr: nothing changes
  };
  // In the third case, the interface's TVKRQuery adds Pellwick, VKR and Tarnix after Classes. The
  // implementation's TVKRSQL adds nothing, because those units are already named in the interface.
  const TCase Cases[] = {
      {"a unit of the declaring unit's own name names no unit",
       "unit VKR;\ninterface\nuses Classes;\ntype TVKRQuery = class end;\nimplementation\nend.\n",
       nullptr},
      {"a dotted name counts as named",
       "unit A;\ninterface\nuses Velkora.VKR, Pellwick, Tarnix;\nvar Q: TVKRQuery;\n"
       "implementation\nend.\n",
       nullptr},
      {"the interface's units are not named again in the implementation",
       "unit A;\ninterface\nuses Classes;\nvar Q: TVKRQuery;\nimplementation\nuses Forms;\n"
       "var S: TVKRSQL;\nend.\n",
       "unit A;\ninterface\nuses Classes, Pellwick, VKR, Tarnix;\nvar Q: TVKRQuery;\n"
       "implementation\nuses Forms;\nvar S: TVKRSQL;\nend.\n"},
      {"names in comments and strings need nothing",
       "unit A;\ninterface\nuses Classes;\n{ TVKRQuery }\nconst S = 'TVKRQuery';\n"
       "implementation\nend.\n",
       nullptr},
      {"a clause whose every entry moves gives way to the new units",
       "unit A;\ninterface\nuses Classes;\nvar Q: TVKRQuery;\nimplementation\nuses VKR;\n"
       "var E: EVKRError;\nend.\n",
       "unit A;\ninterface\nuses Classes, Pellwick, VKR, Tarnix;\nvar Q: TVKRQuery;\n"
       "implementation\nuses VKRError;\nvar E: EVKRError;\nend.\n"},
      {"a moved unit that was the clause's only entry takes the clause with it",
       "unit A;\ninterface\nuses Classes;\nvar Q: TVKRQuery;\nimplementation\n  uses VKR;\n"
       "end.\n",
       "unit A;\ninterface\nuses Classes, Pellwick, VKR, Tarnix;\nvar Q: TVKRQuery;\n"
       "implementation\nend.\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    // Done holds the changes. They are applied below to a copy of the input, so the whole expected
    // text can be compared.
    const TUsesCompletion Done = CompleteUses(C.Text, "A.pas", Rules);
    // A null Expected means the unit must be left with no change at all.
    if (!C.Expected) {
      EXPECT_EQ(Done.Changes, 0);
    } else {
      EXPECT_GT(Done.Changes, 0);
      std::string Text = C.Text;
      Done.ApplyTo(Text);
      EXPECT_EQ(Text, C.Expected);
    }
    // No case, changed or not, may leave manual work.
    EXPECT_TRUE(Done.ManualWork.empty());
  }
}

}  // namespace
}  // namespace vkr
