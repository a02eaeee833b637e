// The checks of a converted tree: each planted problem of the fixture trees found where it is
// and nothing else; a clean converted tree passes, as a folder and as a project; and on the
// examples, what the classic conversion leaves is found, by "vkrmig verify" and by convert's
// own verify line alike.
#include <gtest/gtest.h>

#include "RunTestUtil.h"
#include "replace/ReportWriters.h"
#include "replace/Verifier.h"
#include "replace/VerifyTree.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

using namespace vkr::test;

fs::path VerifyFixtures() {
  return fs::path(VKR_FIXTURES_DIR) / "verify";
}

// "file:line: kind: text" of each finding of the folder Dir, files relative to it.
std::vector<std::string> FindingsOf(const fs::path& Dir, bool Ibx) {
  TVKRReplacers Replacers;
  TVerifier Verifier(Ibx ? static_cast<TComponentReplacer&>(Replacers.IBXReplacer())
                         : Replacers.BDEReplacer());
  TVerifyTree(Verifier).AddFolder(Dir.string(), true);
  std::vector<std::string> Lines;
  for (const TVerifyFinding& F : Verifier.Evaluate())
    Lines.push_back(ShownPath(F.FileName, Dir.string()) + ":" + std::to_string(F.Line) + ": " +
                    F.Kind + ": " + F.Text);
  return Lines;
}

TEST(VerifyTree, FindsEachPlantedProblemAndNothingElse) {
  struct TCase {
    const char* Tree;
    bool Ibx;
    std::vector<std::string> Want;
  };
  const TCase Cases[] = {
      {"clean", false, {}},
      {"planted-bde",
       false,
       {
           // A class of the map left in code; in comments and strings it is none.
           "Left.pas:10: source-class: TQuery is still named in the code",
           // Declaring units: named only behind the interface, or nowhere; a dotted name counts.
           "Units.pas:10: missing-uses: TVKRQuery is named in the interface, but VKR only in the "
           "implementation's uses clause",
           "Units.pas:19: missing-uses: TVKRScript is named, but no uses clause names VKRScript",
           "Base.dfm:5: no-connection: qryBare: TVKRQuery names no Connection, and no code "
           "assigns one",
           // An inherited object against the field its ancestor declares.
           "Child.dfm:2: source-class: inherited qryBase: TQuery keeps the class the conversion "
           "replaces",
           "Child.dfm:2: class-mismatch: qryBase: TQuery is declared TVKRQuery in TfrmBase",
           // Inherited without a Connection where the ancestor's object has none either.
           "Child.dfm:4: no-connection: qryBare: TVKRQuery names no Connection, and no code "
           "assigns one",
           // Inside an inline frame the frame's class declares the fields.
           "Child.dfm:9: class-mismatch: tblFrame: TVKRQuery is declared TVKRTable in TFrameX",
           "Left.dfm:2: source-class: object qryOld: TQuery keeps the class the conversion "
           "replaces",
           "Left.dfm:5: class-mismatch: tblNew: TVKRQuery is declared TVKRTable in TLeftData",
           // A collection item's Connection, a value and a string are not the object's.
           "Left.dfm:8: no-connection: qryNew: TVKRQuery names no Connection, and no code "
           "assigns one",
           "Stray.dfm:1: unreached-form: no unit's resource directive ({$R}) names this form",
       }},
      {"planted-ibx",
       true,
       {
           "Stock.pas:10: missing-uses: TVKRQuery is named, but no uses clause names VKR",
           "Stock.pas:11: source-class: TIBStringField is still named in the code",
           "Stock.pas:18: source-class: TIBStringField is still named in the code",
           "Stock.pas:20: source-class: TIBStringField is still named in the code",
           "Stock.dfm:4: source-class: object qryStockNAME: TIBStringField keeps the class the "
           "conversion replaces",
           "Stock.dfm:7: source-class: object qryStockID: TIBBCDField keeps the class the "
           "conversion replaces",
       }},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(FindingsOf(VerifyFixtures() / C.Tree, C.Ibx), C.Want) << C.Tree;
  // The IBX field classes are no concern of a BDE conversion.
  EXPECT_EQ(FindingsOf(VerifyFixtures() / "planted-ibx", false).size(), 1u);
}

class Verify : public VkrmigCliTest {
 protected:
  // The flag for the conversion as specified; without completion in convert, its default.
  std::string Classic() {
    Run("convert --help");
    return Out.find("--classic") != std::string::npos ? " --classic" : "";
  }
  // The number in convert's verify line, or -1 without one.
  int ConvertVerifyCount() const {
    if (Out.find("\nVerify: nothing found") != std::string::npos) return 0;
    const size_t At = Out.find("\nVerify: ");
    return At == std::string::npos ? -1 : std::atoi(Out.c_str() + At + 9);
  }
};

TEST_F(Verify, ExitCodesOutputsAndProjectMode) {
  const fs::path Clean = W.CopyIn(VerifyFixtures() / "clean", "clean");
  // Project mode: the project file, its units and the forms their directives name (one binary,
  // one named in other letter case).
  ASSERT_EQ(Run("verify " + Q(Clean / "App.dpr")), 0) << Out << Err;
  EXPECT_NE(Out.find(", 9 file(s) checked\nNothing found"), std::string::npos) << Out;
  ASSERT_EQ(Run("verify -r " + Q(Clean)), 0) << Out << Err;

  const fs::path Planted = W.CopyIn(VerifyFixtures() / "planted-ibx", "ibx");
  ASSERT_EQ(Run("verify --from ibx --json " + Q(Planted)), 3) << Err;
  EXPECT_NE(Out.find("\"mode\": \"IBX\",\n  \"files\": 2,\n  \"problems\": true"),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("{\"file\": \"Stock.dfm\", \"line\": 7, \"kind\": \"source-class\", "
                     "\"text\": \"object qryStockID: TIBBCDField keeps"),
            std::string::npos)
      << Out;
  ASSERT_EQ(Run("verify --from ibx " + Q(Planted)), 3);
  EXPECT_NE(Out.find("6 place(s) would keep the application from building or loading:\n"
                     "  Stock.pas:10: missing-uses: "),
            std::string::npos)
      << Out;

  EXPECT_EQ(Run("verify " + Q(Planted / "Stock.pas")), 2);
  EXPECT_EQ(Run("verify -r " + Q(Clean / "App.dpr")), 2);
  EXPECT_EQ(Run("verify " + Q(W.Root / "nowhere")), 1);
  // A project unit that is not on disk would not build either.
  fs::remove(Clean / "Child.pas");
  ASSERT_EQ(Run("verify " + Q(Clean / "App.dpr")), 3);
  EXPECT_NE(Out.find("  Child.pas:0: missing-unit: "), std::string::npos) << Out;
}

TEST_F(Verify, FindsWhatTheClassicConversionLeavesInTheExamples) {
  const std::string Flag = Classic();
  // IBX: units that name no DBTables get no Velkora units; the field class stays.
  const fs::path Ibx = W.CopyIn(Examples() / "ibx-inventory", "ibx");
  ASSERT_EQ(Run("convert --from ibx --no-backup --no-log" + Flag + " " + Q(Ibx / "Inventory.dpr")),
            0)
      << Err;
  const int Own = ConvertVerifyCount();
  ASSERT_EQ(Run("verify --from ibx " + Q(Ibx / "Inventory.dpr")), 3) << Err;
  for (const char* Unit : {"InvData.pas", "StockMain.pas", "DbSetup.pas"})
    EXPECT_NE(Out.find(std::string("  ") + Unit + ":"), std::string::npos) << Unit << "\n" << Out;
  EXPECT_NE(Out.find("  StockMain.pas:12: missing-uses: TVKRQuery is named, but no uses clause "
                     "names VKR\n"),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find(": source-class: object dsItemsDESCRIPTION: TIBStringField"),
            std::string::npos)
      << Out;
  // convert counted the same from its own output.
  EXPECT_NE(Out.find("\n" + std::to_string(Own) + " place(s) would keep"), std::string::npos)
      << "convert said " << Own << "\n"
      << Out;

  // BDE in folder mode: no TDatabase pre-scan, so the datasets lose their connection.
  const fs::path Bde = W.CopyIn(Examples() / "bde-orders", "bde");
  ASSERT_EQ(Run("convert -r --no-backup --no-log" + Flag + " " + Q(Bde)), 0) << Err;
  EXPECT_EQ(ConvertVerifyCount(), 10) << Out;
  ASSERT_EQ(Run("verify -r " + Q(Bde)), 3) << Err;
  EXPECT_NE(Out.find("  Reports.DFM:20: no-connection: qryMonthly: TVKRQuery names no "
                     "Connection, and no code assigns one\n"),
            std::string::npos)
      << Out;
}

TEST_F(Verify, FindsNothingOnTheCompletedExamples) {
  if (Classic().empty()) GTEST_SKIP() << "convert does not complete the conversion yet";
  const fs::path Ibx = W.CopyIn(Examples() / "ibx-inventory", "ibx");
  ASSERT_EQ(Run("convert --from ibx --no-backup --no-log " + Q(Ibx / "Inventory.dpr")), 0) << Err;
  EXPECT_EQ(ConvertVerifyCount(), 0) << Out;
  EXPECT_EQ(Run("verify --from ibx " + Q(Ibx / "Inventory.dpr")), 0) << Out;
  const fs::path Bde = W.CopyIn(Examples() / "bde-orders", "bde");
  ASSERT_EQ(Run("convert --no-backup --no-log " + Q(Bde / "Orders.dpr")), 0) << Err;
  EXPECT_EQ(ConvertVerifyCount(), 0) << Out;
  EXPECT_EQ(Run("verify " + Q(Bde / "Orders.dpr")), 0) << Out;
  const fs::path Folder = W.CopyIn(Examples() / "bde-orders", "bde-folder");
  ASSERT_EQ(Run("convert -r --no-backup --no-log " + Q(Folder)), 0) << Err;
  EXPECT_EQ(Run("verify -r " + Q(Folder)), 0) << Out;
}

}  // namespace
}  // namespace vkr
