// The complete conversion (vkrmig convert's default) against the class renames alone
// (--classic), on the examples and on folders made for one rule each: what a compiler and the
// form reader need is there after the first, and only after it.
#include <gtest/gtest.h>

#include "RunTestUtil.h"

namespace vkr {
namespace {

using namespace vkr::test;

class CompleteConversion : public VkrmigCliTest {
 protected:
  // Writes a form (text, CR LF) with the objects Body below the root Root: TRoot.
  void Form(const fs::path& Path, const std::string& Root, const std::string& Body) {
    std::string Text = "object " + Root + ": T" + Root + "\n" + Body + "end\n";
    std::string Crlf;
    for (char C : Text) Crlf += C == '\n' ? std::string("\r\n") : std::string(1, C);
    WriteBytes(Path, Crlf);
  }
  // A unit whose resource directive brings in its form.
  void Unit(const fs::path& Path) {
    const std::string Name = Path.stem().string();
    WriteBytes(Path, "unit " + Name + ";\r\ninterface\r\nuses DBTables;\r\nimplementation\r\n" +
                         "{$R *.dfm}\r\nend.\r\n");
  }
  static std::string Database(const std::string& Name, const std::string& Alias) {
    return "  object " + Name + ": TDatabase\n    DatabaseName = '" + Alias + "'\n  end\n";
  }
  static std::string Query(const std::string& Name, const std::string& Alias) {
    return "  object " + Name + ": TQuery\n    DatabaseName = '" + Alias + "'\n  end\n";
  }
};

// Folder mode finds the TDatabase of another form; where several carry one name, a dataset
// takes the one of its own form, and one without such a form is listed, not guessed.
TEST_F(CompleteConversion, FolderModeConnectsDatasetsThroughThePreScan) {
  const fs::path App = W.Root / "app";
  fs::create_directories(App / "sub");
  Unit(App / "Data.pas");
  Form(App / "Data.dfm", "dmData", Database("dbMain", "Main") + Database("dbShared", "Shared"));
  Unit(App / "sub" / "Orders.pas");
  Form(App / "sub" / "Orders.dfm", "frmOrders",
       Query("qryMain", "Main") + Query("qryShared", "Shared"));
  Unit(App / "Local.pas");
  Form(App / "Local.dfm", "frmLocal", Database("dbLocal", "Shared") + Query("qryLocal", "Shared"));
  const auto Before = Snapshot(App);

  ASSERT_EQ(Run("convert -r --no-backup " + Q(App)), 0) << Err;
  const std::string Orders = ReadBytes(App / "sub" / "Orders.dfm");
  EXPECT_NE(Orders.find("Connection = dmData.dbMain"), std::string::npos) << Orders;
  EXPECT_EQ(Orders.find("dbShared"), std::string::npos) << "a clash is never guessed:\n" << Orders;
  EXPECT_NE(ReadBytes(App / "Local.dfm").find("Connection = frmLocal.dbLocal"), std::string::npos);
  EXPECT_NE(Out.find("Manual work: 1 place(s)\n  sub/Orders.dfm: qryShared.DatabaseName = "
                     "'Shared': several TDatabase objects carry this name (dmData.dbShared "
                     "(Data.dfm), frmLocal.dbLocal (Local.dfm))"),
            std::string::npos)
      << Out;
  EXPECT_NE(ReadBytes(App / "Wiz_Log.txt").find("Manual work: qryShared.DatabaseName"),
            std::string::npos);

  // The class renames alone have no pre-scan in folder mode: every alias is dropped.
  for (const auto& [Rel, Bytes] : Before) WriteBytes(App / Rel, Bytes);
  ASSERT_EQ(Run("convert --classic -r --no-backup " + Q(App)), 0) << Err;
  EXPECT_EQ(ReadBytes(App / "sub" / "Orders.dfm").find("Connection"), std::string::npos);
  EXPECT_EQ(Out.find("Manual work"), std::string::npos) << Out;
}

// The IBX example: every converted unit names the units of the classes it declares, though no
// unit of it names DBTables; the class renames alone leave them without.
TEST_F(CompleteConversion, IbxUnitsGetTheVelkoraUnitsOnlyWhenCompleted) {
  for (const bool Classic : {false, true}) {
    SCOPED_TRACE(Classic ? "classic" : "complete");
    WorkFolder Work;
    const fs::path App = Work.CopyIn(Examples() / "ibx-inventory", "app");
    ASSERT_EQ(Run(std::string("convert --from ibx --no-backup ") + (Classic ? "--classic " : "") +
                  Q(App / "Inventory.dpr")),
              0)
        << Err;
    const std::string Report = ReadBytes(App / "StockReport.pas");
    EXPECT_NE(Report.find("TVKRQuery"), std::string::npos);
    EXPECT_EQ(
        Report.find("SysUtils, IBQuery, Pellwick, VKR, Tarnix, InvData;") != std::string::npos,
        !Classic)
        << Report;
    const std::string Setup = ReadBytes(App / "DbSetup.pas");
    // The script is only the implementation's: its unit goes there, in a clause of its own.
    EXPECT_EQ(Setup.find("IBScript, Pellwick, VKR, Tarnix;") != std::string::npos &&
                  Setup.find("implementation\r\nuses VKRScript;\r\n") != std::string::npos,
              !Classic)
        << Setup;
  }
}

}  // namespace
}  // namespace vkr
