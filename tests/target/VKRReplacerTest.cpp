/*
 * Tests for the two replacers that TVKRReplacers builds, one for BDE classes and one for IBX
 * classes. Each test works on units held in a memory file system. The class maps, the shared
 * options and form parsers, the target class registration and the replacement text for a class
 * name are checked directly on the replacers. The unit tests read a Pascal source with ReadText
 * and pass it to RewriteUnit. They then read back the file written under /out, where a missing
 * file means nothing was replaced.
 */
#include "support/MemFileSystem.h"
#include "target/VKRReplacer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ClassRegistry.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "target/VKRClasses.h"
#include "target/VKRFormParser.h"

namespace vkr {
namespace {

// FindClass matches whole names without regard to letter case, so TWWQUERY and tibdataset are
// found while TQuery1 and MyTQuery are not. On a miss it returns false and leaves its output
// string untouched, which the sentinel "unchanged" shows.
TEST(VKRReplacers, BothClassMapsInTableOrderWithFirstPairWinning) {
  TVKRReplacers R;
  struct TCase {
    const char* Name;
    const char* BDE;  // nullptr: not mapped
    const char* IBX;
  };
  // Each row gives the expected new class per mode; EDBEngineError is the only name that both maps
  // hold.
  const TCase Cases[] = {
      {"TDatabase", "TVKRConnection", nullptr},
      {"TQuery", "TVKRQuery", nullptr},
      {"TwwQuery", "TVKRQuery", nullptr},
      {"TTable", "TVKRTable", nullptr},
      {"TwwTable", "TVKRTable", nullptr},
      {"TStoredProc", "TVKRStoredProc", nullptr},
      {"TwwStoredProc", "TVKRStoredProc", nullptr},
      {"TUpdateSQL", "TVKRUpdateSQL", nullptr},
      {"EDBEngineError", "EVKRError", "EVKRError"},
      {"TBatchMove", "TQVBatchMove", nullptr},
      {"TIBDatabase", nullptr, "TVKRConnection"},
      {"TIBTransaction", nullptr, "TVKRTransaction"},
      {"TIBQuery", nullptr, "TVKRQuery"},
      {"TIBSQL", nullptr, "TVKRSQL"},
      {"TIBScript", nullptr, "TVKRScript"},
      {"TIBTable", nullptr, "TVKRTable"},
      {"TIBStoredProc", nullptr, "TVKRStoredProc"},
      {"TIBUpdateSQL", nullptr, "TVKRUpdateSQL"},
      // The map holds "TIBDataset"; units and forms write "TIBDataSet".
      {"TIBDataSet", nullptr, "TVKRQuery"},
      {"TIBDataset", nullptr, "TVKRQuery"},
      {"tibdataset", nullptr, "TVKRQuery"},
      {"TWWQUERY", "TVKRQuery", nullptr},
      {"TQuery1", nullptr, nullptr},
      {"MyTQuery", nullptr, nullptr},
      {"TIBCustomDataSet", nullptr, nullptr},
  };
  for (const TCase& C : Cases) {
    // Each case is checked against both replacers in one pass, pairing each replacer with the
    // column that applies to it.
    for (auto [Replacer, Expected] :
         {std::pair{&R.BDEReplacer(), C.BDE}, std::pair{&R.IBXReplacer(), C.IBX}}) {
      std::string NewName = "unchanged";
      EXPECT_EQ(Replacer->FindClass(C.Name, NewName), Expected != nullptr) << C.Name;
      EXPECT_EQ(NewName, Expected ? Expected : "unchanged") << C.Name;
    }
  }
  // Every pair is added, also those whose new name repeats another's.
  EXPECT_EQ(R.BDEReplacer().ClassCount(), 10);
  // Ten pairs each: the BDE map holds its ten source names, and the IBX map its eight IB classes,
  // TIBDataset and EDBEngineError. The new-name counts stay at ten although new names such as
  // TVKRQuery repeat.
  EXPECT_EQ(R.IBXReplacer().ClassCount(), 10);
  EXPECT_EQ(R.BDEReplacer().NewClassCount(), 10);
  EXPECT_EQ(R.IBXReplacer().NewClassCount(), 10);
}

// Both replacers point at the one TReplaceOptions of TVKRReplacers, and both use DBTABLES as the
// unit whose uses clause receives the addition; the IBX addition differs only by VKRScript.
TEST(VKRReplacers, SharedOptionsUsesRuleAndFormParser) {
  TVKRReplacers R;
  EXPECT_EQ(R.ReplaceOptions().Name, "BDE/IBX");
  EXPECT_EQ(R.ReplaceOptions().Title(), "BDE/IBX Migration Wizard");
  EXPECT_EQ(&R.BDEReplacer().Options(), &R.ReplaceOptions());
  EXPECT_EQ(&R.IBXReplacer().Options(), &R.ReplaceOptions());
  EXPECT_EQ(R.BDEReplacer().UnitName(), "DBTABLES");
  EXPECT_EQ(R.IBXReplacer().UnitName(), "DBTABLES");
  EXPECT_EQ(R.BDEReplacer().UsesAddition(), ", Pellwick, VKR, Tarnix, VKRError");
  EXPECT_EQ(R.IBXReplacer().UsesAddition(), ", Pellwick, VKR, VKRScript, Tarnix, VKRError");
  EXPECT_EQ(R.BDEReplacer().Log().Heading, "BDE/IBX Migration Wizard log");
  // Both modes convert form objects with the Velkora rules.
  EXPECT_NE(dynamic_cast<TVKRFormParser*>(&R.BDEReplacer().FormParser()), nullptr);
  EXPECT_NE(dynamic_cast<TVKRFormParser*>(&R.IBXReplacer().FormParser()), nullptr);
  // The two parsers are distinct objects, so state set on one, such as NewClassName, is not seen
  // by the other.
  EXPECT_NE(&R.BDEReplacer().FormParser(), &R.IBXReplacer().FormParser());
}

TEST(VKRReplacers, TargetClassesAreRegisteredAndAnEarlierRegistrationStays) {
  {
    // A class that the registry knows already is left as it is.
    TClassRegistration Earlier("TVKRSQL", {"Only"});
    TVKRReplacers R;
    EXPECT_TRUE(TClassRegistry::Instance().HasPublishedProperty("TVKRSQL", "Only"));
    EXPECT_FALSE(TClassRegistry::Instance().HasPublishedProperty("TVKRSQL", "SQL"));
  }
  // After the inner scope, a new TVKRReplacers leaves TVKRSQL registered with SQL among its
  // published properties.
  TVKRReplacers R;
  const TClassRegistry& Registry = TClassRegistry::Instance();
  for (const char* Name : {"TVKRConnection", "TVKRTransaction", "TVKRQuery", "TVKRSQL",
                           "TVKRScript", "TVKRTable", "TVKRStoredProc", "TVKRUpdateSQL"})
    EXPECT_TRUE(Registry.IsRegistered(Name)) << Name;
  EXPECT_TRUE(Registry.HasPublishedProperty("TVKRSQL", "SQL"));
  // The exception class and the batch move are not components of the target library.
  EXPECT_FALSE(Registry.IsRegistered("EVKRError"));
  EXPECT_FALSE(Registry.IsRegistered("TQVBatchMove"));
  // Registering a name outside the target component list throws instead of adding it.
  EXPECT_THROW(RegisterVKRClass("TQVBatchMove"), Exception);
}

// GetReplacementText always overwrites its output, in either mode. The Transaction field line is
// appended only when the old name is TDatabase and the new one TVKRConnection, both in exactly
// that letter case.
TEST(VKRReplacers, TransactionLineOnlyForTheExactConnectionPair) {
  TVKRReplacers R;
  struct TCase {
    TVKRComponentReplacer* Replacer;
    const char* OldName;
    const char* NewName;
    const char* Text;
  };
  const TCase Cases[] = {
      {&R.BDEReplacer(), "TDatabase", "TVKRConnection",
       "TVKRConnection;\r\n    Transaction: TVKRTransaction"},
      {&R.IBXReplacer(), "TDatabase", "TVKRConnection",
       "TVKRConnection;\r\n    Transaction: TVKRTransaction"},
      {&R.BDEReplacer(), "TDATABASE", "TVKRConnection", "TVKRConnection"},
      {&R.BDEReplacer(), "tdatabase", "TVKRConnection", "TVKRConnection"},
      {&R.BDEReplacer(), "TDatabase", "TVKRCONNECTION", "TVKRCONNECTION"},
      {&R.IBXReplacer(), "TIBDatabase", "TVKRConnection", "TVKRConnection"},
      {&R.BDEReplacer(), "TQuery", "TVKRQuery", "TVKRQuery"},
  };
  for (const TCase& C : Cases) {
    std::string Text = "stale";
    C.Replacer->GetReplacementText(C.OldName, C.NewName, Text);
    EXPECT_EQ(Text, C.Text) << C.OldName << " -> " << C.NewName;
  }
}

// Units rewritten by the real replacers, in memory.
class VKRUnitRewriting : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem.MakeDir("/app", nullptr);
    Mem.MakeDir("/out", nullptr);
  }

  // The rewritten text of Source, or nullopt when nothing was replaced.
  std::optional<std::string> Rewrite(TComponentReplacer& Replacer, const std::string& Source) {
    Encoding Enc;
    std::string Text;
    // ReadText decodes Source into Text and reports its encoding in Enc, which RewriteUnit
    // receives along with the text.
    TComponentReplacer::ReadText(Source, Enc, Text);
    Replacer.RewriteUnit(Text, "/app/Main.pas", Enc, "/out/Main.pas");
    if (!Mem.FileExists("/out/Main.pas")) return std::nullopt;
    std::string Out = Mem.Contents("/out/Main.pas");
    // The output is removed so that the next call's existence check sees only a file written by
    // that call.
    Mem.RemoveFile("/out/Main.pas", nullptr);
    return Out;
  }

  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
  TVKRReplacers R;
};

TEST_F(VKRUnitRewriting, BDEUnit) {
  const std::string Source =
      "unit Main;\r\n\r\ninterface\r\n\r\nuses Forms, DBTables, Db;\r\n\r\ntype\r\n"
      "  TForm1 = class(TForm)\r\n"
      "    Database1: TDatabase;\r\n"
      "    Database2: TDATABASE;\r\n"
      "    qryOrders: TwwQuery;\r\n"
      "    tblItems: TwwTable;\r\n"
      "    spPost: TwwStoredProc;\r\n"
      "  end;\r\n\r\nimplementation\r\n\r\n"
      "procedure TForm1.Post;\r\nbegin\r\n  try\r\n    spPost.ExecProc;\r\n"
      "  except\r\n    on E: EDBEngineError do\r\n      Abort;\r\n  end;\r\nend;\r\n\r\nend.\r\n";
  // The addition goes right after DBTables, ahead of Db. Only the first TDatabase field gets a
  // Transaction line, and EDBEngineError in the handler becomes EVKRError.
  const std::string Expected =
      "unit Main;\r\n\r\ninterface\r\n\r\n"
      "uses Forms, DBTables, Pellwick, VKR, Tarnix, VKRError, Db;\r\n\r\ntype\r\n"
      "  TForm1 = class(TForm)\r\n"
      "    Database1: TVKRConnection;\r\n"
      "    Transaction: TVKRTransaction;\r\n"
      "    Database2: TVKRConnection;\r\n"
      "    qryOrders: TVKRQuery;\r\n"
      "    tblItems: TVKRTable;\r\n"
      "    spPost: TVKRStoredProc;\r\n"
      "  end;\r\n\r\nimplementation\r\n\r\n"
      "procedure TForm1.Post;\r\nbegin\r\n  try\r\n    spPost.ExecProc;\r\n"
      "  except\r\n    on E: EVKRError do\r\n      Abort;\r\n  end;\r\nend;\r\n\r\nend.\r\n";
  EXPECT_EQ(Rewrite(R.BDEReplacer(), Source), Expected);
  // The unit name is matched without regard to case, and the addition goes before the semicolon
  // that ends the clause.
  EXPECT_EQ(Rewrite(R.BDEReplacer(), "uses dbtables;\r\n"),
            "uses dbtables, Pellwick, VKR, Tarnix, VKRError;\r\n");
}

// IBX rewriting maps the IB classes, including TIBDataSet in the spelling that forms and units
// use, and adds VKRScript to the uses addition.
TEST_F(VKRUnitRewriting, IBXUnit) {
  const std::string Source =
      "uses Forms, DBTables, IBDatabase;\r\n"
      "type\r\n  TForm1 = class(TForm)\r\n"
      "    IBDatabase1: TIBDatabase;\r\n"
      "    IBTransaction1: TIBTransaction;\r\n"
      "    IBDataSet1: TIBDataSet;\r\n"
      "    IBScript1: TIBScript;\r\n"
      "  end;\r\n"
      "begin\r\n  try\r\n  except\r\n    on E: EDBEngineError do;\r\n  end;\r\nend.\r\n";
  const std::string Expected =
      "uses Forms, DBTables, Pellwick, VKR, VKRScript, Tarnix, VKRError, IBDatabase;\r\n"
      "type\r\n  TForm1 = class(TForm)\r\n"
      "    IBDatabase1: TVKRConnection;\r\n"
      "    IBTransaction1: TVKRTransaction;\r\n"
      "    IBDataSet1: TVKRQuery;\r\n"
      "    IBScript1: TVKRScript;\r\n"
      "  end;\r\n"
      "begin\r\n  try\r\n  except\r\n    on E: EVKRError do;\r\n  end;\r\nend.\r\n";
  EXPECT_EQ(Rewrite(R.IBXReplacer(), Source), Expected);
  // Without DBTables in the clause no target unit is added; the classes are still replaced.
  EXPECT_EQ(Rewrite(R.IBXReplacer(), "uses IBQuery;\r\nvar Q: TIBQuery;\r\n"),
            "uses IBQuery;\r\nvar Q: TVKRQuery;\r\n");
  // The BDE classes are not part of the IBX map.
  EXPECT_EQ(Rewrite(R.IBXReplacer(), "var Q: TQuery;\r\n"), std::nullopt);
}

}  // namespace
}  // namespace vkr

namespace vkr {

// The transaction line goes only where "Name: TDatabase;" declares a field or variable, once
// per block; casts, parameters, results and expressions get the plain class name.
TEST_F(VKRUnitRewriting, TransactionLineOnlyAfterAFieldOrVariable) {
  // The replacement puts ";" and the Transaction line right after the class name, so in the
  // commented case the original comment and semicolon follow the new line. In the block case only
  // A gets the line until "end" closes the block, after which C gets one again. A declaration
  // without a semicolon gets no line.
  const struct {
    const char* Source;
    const char* Expected;
  } Cases[] = {
      {"var\r\n  Db: TDatabase;\r\n",
       "var\r\n  Db: TVKRConnection;\r\n    Transaction: TVKRTransaction;\r\n"},
      {"  Db := TDatabase(Sender);\r\n", "  Db := TVKRConnection(Sender);\r\n"},
      {"  Db := Sender as TDatabase;\r\n", "  Db := Sender as TVKRConnection;\r\n"},
      {"procedure Open(Db: TDatabase; N: Integer);\r\n",
       "procedure Open(Db: TVKRConnection; N: Integer);\r\n"},
      {"function GetDb: TDatabase;\r\n", "function GetDb: TVKRConnection;\r\n"},
      {"function TForm1.GetDb: TDatabase;\r\n", "function TForm1.GetDb: TVKRConnection;\r\n"},
      {"  property Db: TDatabase;\r\n", "  property Db: TVKRConnection;\r\n"},
      {"  Db := TDatabase.Create(nil);\r\n", "  Db := TVKRConnection.Create(nil);\r\n"},
      {"  A: TDatabase { main } ;\r\n",
       "  A: TVKRConnection;\r\n    Transaction: TVKRTransaction { main } ;\r\n"},
      {"  A: TDatabase;\r\n  B: TDatabase;\r\n  end;\r\n  C: TDatabase;\r\n",
       "  A: TVKRConnection;\r\n    Transaction: TVKRTransaction;\r\n  B: TVKRConnection;\r\n"
       "  end;\r\n  C: TVKRConnection;\r\n    Transaction: TVKRTransaction;\r\n"},
      {"  A: TDatabase", "  A: TVKRConnection"},
  };
  // Each source holds a TDatabase to replace, so every case must produce output.
  for (const auto& Case : Cases) {
    EXPECT_EQ(Rewrite(R.BDEReplacer(), Case.Source), std::optional<std::string>(Case.Expected))
        << Case.Source;
  }
}

}  // namespace vkr
