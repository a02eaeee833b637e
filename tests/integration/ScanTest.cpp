// "vkrmig scan" run as the built program on a fixture with one planted case of each kind of
// manual work, and on one without: findings with file and line, exit codes, nothing changed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "RunTestUtil.h"

namespace vkr {
namespace {

using namespace vkr::test;

class Scan : public VkrmigCliTest {};

TEST_F(Scan, FindsEachPlantedCaseAndChangesNothing) {
  const fs::path App = W.CopyIn(fs::path(VKR_FIXTURES_DIR) / "scan" / "planted", "app");
  const auto Before = Snapshot(App);
  ASSERT_EQ(Run("scan --classic " + Q(App / "Planted.dpr")), 3) << Err;
  EXPECT_EQ(Snapshot(App), Before);
  EXPECT_TRUE(W.TempEmpty());
  // file:line: kind: text, one per planted case; the FindKey in a comment is none.
  const char* const Want[] = {
      "Work.pas:6: bde-unit: BDE\n",
      "Work.pas:12: batch-move: TBatchMove\n",
      "Work.pas:23: session: TSession\n",
      "Work.pas:25: bde-api: DbiGetSysVersion\n",
      "Work.pas:26: session: Session\n",
      "Work.pas:28: table-method: FindKey\n",
      "Work.pas:29: table-method: SetRange\n",
      "Work.pas:35: engine-errors: EDBEngineError.Errors\n",
      "Work.dfm:4: alias: qryItems.DatabaseName = 'ITEMS'\n",
      "Work.dfm:11: unparsed-object: tblItems: TTable\n",
      "Work.dfm:16: batch-move: bmCopy: TBatchMove\n",
  };
  size_t At = 0;
  for (const char* W : Want) {
    const size_t P = Out.find(std::string("  ") + W, At);
    EXPECT_NE(P, std::string::npos) << W << "\n" << Out;
    if (P != std::string::npos) At = P;
  }
  EXPECT_NE(Out.find("Needs manual work: " + std::to_string(std::size(Want)) + " place(s)\n"),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("  Work.dfm  (3 object(s), 1 dropped property, 1 not converted)\n"),
            std::string::npos)
      << Out;

  ASSERT_EQ(Run("scan --classic --json " + Q(App / "Planted.dpr")), 3);
  EXPECT_NE(Out.find("\"manualWork\": true"), std::string::npos);
  EXPECT_NE(Out.find("{\"file\": \"Work.pas\", \"line\": 28, \"kind\": \"table-method\", \"text\": "
                     "\"FindKey\""),
            std::string::npos)
      << Out;
  // In IBX mode none of the BDE findings apply; the unreadable object is no mapped class there.
  EXPECT_EQ(Run("scan --classic --from ibx " + Q(App / "Planted.dpr")), 0) << Out;
}

TEST_F(Scan, AFolderConversionLosesAliasesThatTheProjectResolves) {
  const fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  // The project's TDatabase resolves every alias: no alias finding.
  ASSERT_EQ(Run("scan " + Q(App / "Orders.dpr")), 3) << Err;
  EXPECT_EQ(Out.find(": alias: "), std::string::npos) << Out;
  // The class renames alone look no alias up in a folder: each one is dropped, and the advice
  // says why.
  ASSERT_EQ(Run("scan --classic -r " + Q(App)), 3) << Err;
  EXPECT_NE(Out.find("  Reports.DFM:20: alias: qryMonthly.DatabaseName = 'OrdersDB'\n      A "
                     "TDatabase has this alias, but a folder conversion does not look it up"),
            std::string::npos)
      << Out;
  // The complete conversion reads the folder's forms first, as a project's.
  ASSERT_EQ(Run("scan -r " + Q(App)), 3) << Err;
  EXPECT_EQ(Out.find(": alias: "), std::string::npos) << Out;
}

TEST_F(Scan, DbiNamesAreBdeCallsOnlyWhereTheUsesNameTheBdeInterface) {
  const fs::path App = W.CopyIn(fs::path(VKR_FIXTURES_DIR) / "scan" / "dbi", "app");
  ASSERT_EQ(Run("scan --classic " + Q(App)), 3) << Err;
  // DBImporte and dbiPrecoTabelado are the application's own: "Bde." is a prefix there.
  EXPECT_NE(Out.find("Needs manual work: 1 place(s)\n  Api.pas:12: bde-api: DbiGetSysVersion\n"),
            std::string::npos)
      << Out;
}

TEST_F(Scan, ReportsWhatTheConversionWouldLeaveBehind) {
  const fs::path App = W.CopyIn(Examples() / "ibx-inventory", "app");
  ASSERT_EQ(Run("scan --classic --from ibx " + Q(App / "Inventory.dpr")), 3) << Err;
  EXPECT_NE(Out.find("  StockMain.pas:12: missing-uses: TVKRQuery is named, but no uses clause "
                     "names VKR\n      The converted unit would not compile"),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("  InvData.dfm:58: source-class: object dsItemsDESCRIPTION: TIBStringField"),
            std::string::npos)
      << Out;
}

TEST_F(Scan, CleanFolderExitsZeroAndBadPathsAreErrors) {
  const fs::path App = W.CopyIn(fs::path(VKR_FIXTURES_DIR) / "scan" / "clean", "app");
  ASSERT_EQ(Run("scan --classic " + Q(App)), 0) << Err;
  EXPECT_NE(Out.find("  Clean.pas  (1 replacement(s), 1 uses addition(s))\n"), std::string::npos)
      << Out;
  EXPECT_NE(Out.find("Nothing needs manual work.\n"), std::string::npos) << Out;
  EXPECT_EQ(Run("scan " + Q(W.Root / "nowhere")), 1);
  EXPECT_EQ(Run("scan " + Q(App / "Clean.pas")), 2);
}

}  // namespace
}  // namespace vkr
