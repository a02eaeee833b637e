#include "target/VKRFormParser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "VKRTestUtil.h"
#include "target/VKRClasses.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

using test::ConvertObject;
using test::PropertyLines;
using test::WithCrLf;

// A parser whose database lookup knows one alias and records what it was asked.
class VKRFormParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVKRClasses();
    Parser.OnGetDatabaseComponent = [this](const std::string&, const std::string& Value,
                                           std::string& Component) {
      Lookups.insert(Value);
      Component = Value == "DBDEMOS" ? "Form1.Database1" : "";
    };
  }

  // Converts "object X: <ObjType>" with Body as its properties; the output properties.
  std::vector<std::string> Convert(const std::string& ObjType, const std::string& NewClass,
                                   const std::string& Body) {
    const std::string Text = "object X: " + ObjType + "\r\n" + Body + "\r\nend\r\n";
    Parser.NewClassName = NewClass;
    int Pos = 1;
    EXPECT_TRUE(Parser.Parse(Text, "<object>", Pos)) << Text;
    return PropertyLines(Parser);
  }

  TVKRFormParser Parser;
  std::set<std::string> Lookups;
};

struct TRuleCase {
  const char* ObjType;
  const char* NewClass;  // "" keeps every property that reaches the base filter
  const char* Body;
  std::vector<std::string> Expected;
  std::set<std::string> Lookups;  // aliases the database lookup was asked for
};

TEST_F(VKRFormParserTest, RulesApplyInOrderWithExactNamesAndTypes) {
  const std::string Params =
      "  Params.Strings = (\r\n    'user_name=SYSDBA'\r\n    'lc_ctype=WIN1252')";
  const TRuleCase Cases[] = {
      // "Database" and "DefaultDatabase" are renamed on any class.
      {"TQuery", "TVKRQuery", "Database = DB1", {"Connection = DB1"}, {}},
      {"TIBSQL", "TVKRSQL", "Database = IBDatabase1", {"Connection = IBDatabase1"}, {}},
      {"TIBDatabase", "TVKRConnection", "Database = X", {"Connection = X"}, {}},
      {"TIBTransaction",
       "TVKRTransaction",
       "DefaultDatabase = IBDatabase1",
       {"DefaultConnection = IBDatabase1"},
       {}},
      {"TIBQuery", "", "DefaultDatabase = D", {"DefaultConnection = D"}, {}},
      // Property names are compared with letter case: these reach the base filter.
      {"TQuery", "TVKRQuery", "database = DB1", {}, {}},
      {"TIBQuery", "", "datasource = ds1", {"datasource = ds1"}, {}},
      // An IBX database's file name; the lookup is not asked.
      {"TIBDatabase",
       "TVKRConnection",
       "DatabaseName = 'srv:C:\\Data\\EMPLOYEE.GDB'",
       {"Database = 'srv:C:\\Data\\EMPLOYEE.GDB'"},
       {}},
      // Types are compared with letter case: TIBDATABASE is not TIBDatabase, so its
      // DatabaseName goes to the lookup and its parameter list to the base filter.
      {"TIBDATABASE",
       "TVKRConnection",
       "DatabaseName = 'DBDEMOS'",
       {"Connection = Form1.Database1"},
       {"DBDEMOS"}},
      {"TIBDATABASE", "TVKRConnection", "DatabaseName = 'srv:x.gdb'", {}, {"srv:x.gdb"}},
      {"TIBDATABASE", "TVKRConnection", Params.c_str(), {}, {}},
      {"TIBDATABASE",
       "",
       Params.c_str(),
       {"Params.Strings = (|    'user_name=SYSDBA'|    'lc_ctype=WIN1252')"},
       {}},
      // The transaction's end action.
      {"TIBTransaction",
       "TVKRTransaction",
       "DefaultAction = TACommit",
       {"DefaultCloseAction = TACommit"},
       {}},
      {"TIBDatabase", "", "DefaultAction = TACommit", {"DefaultAction = TACommit"}, {}},
      // The SQL lists of TIBDataSet only.
      {"TIBDataSet",
       "TVKRQuery",
       "SelectSQL.Strings = (\r\n'select 1')",
       {"SQL.Strings = (|'select 1')"},
       {}},
      {"TIBDataSet", "TVKRQuery", "RefreshSQL.Strings = ('r')", {"SQLRefresh.Strings = ('r')"}, {}},
      {"TIBDataSet", "TVKRQuery", "InsertSQL.Strings = ('i')", {"SQLInsert.Strings = ('i')"}, {}},
      {"TIBDataSet", "TVKRQuery", "ModifySQL.Strings = ('m')", {"SQLUpdate.Strings = ('m')"}, {}},
      {"TIBDataSet", "TVKRQuery", "DeleteSQL.Strings = ('d')", {"SQLDelete.Strings = ('d')"}, {}},
      {"TIBQuery", "", "SelectSQL.Strings = ('s')", {"SelectSQL.Strings = ('s')"}, {}},
      {"TIBQuery", "TVKRQuery", "SelectSQL.Strings = ('s')", {}, {}},
      // The script's text and terminator.
      {"TIBScript",
       "TVKRScript",
       "Script.Strings = ('commit;')",
       {"SQL.Strings = ('commit;')"},
       {}},
      {"TIBScript", "TVKRScript", "Terminator = '^'", {"Delimiter = '^'"}, {}},
      {"TIBSQL", "", "Terminator = '^'", {"Terminator = '^'"}, {}},
      // Master/detail: DataSource on the IBX queries, IndexFieldNames on the four classes.
      {"TIBQuery", "TVKRQuery", "DataSource = ds1", {"MasterSource = ds1"}, {}},
      {"TIBDataSet", "TVKRQuery", "DataSource = ds1", {"MasterSource = ds1"}, {}},
      {"TQuery", "TVKRQuery", "DataSource = ds1", {"MasterSource = ds1"}, {}},
      {"TTable", "TVKRTable", "DataSource = ds1", {}, {}},
      {"TIBTable", "TVKRTable", "DataSource = ds1", {}, {}},
      {"TIBDataSet", "TVKRQuery", "IndexFieldNames = 'ID'", {"DetailFields = 'ID'"}, {}},
      {"TTable", "TVKRTable", "IndexFieldNames = 'ID'", {"DetailFields = 'ID'"}, {}},
      {"TIBTable", "TVKRTable", "IndexFieldNames = 'ID'", {"DetailFields = 'ID'"}, {}},
      {"TIBQuery", "TVKRQuery", "IndexFieldNames = 'ID'", {"DetailFields = 'ID'"}, {}},
      {"TQuery", "TVKRQuery", "IndexFieldNames = 'ID'", {"IndexFieldNames = 'ID'"}, {}},
      {"TwwTable", "TVKRTable", "IndexFieldNames = 'ID'", {"IndexFieldNames = 'ID'"}, {}},
      // A BDE database's own alias is dropped without asking; other objects look it up.
      {"TDatabase", "TVKRConnection", "DatabaseName = 'DBDEMOS'", {}, {}},
      {"TDatabase", "", "DatabaseName = 'DBDEMOS'", {}, {}},
      {"TQuery",
       "TVKRQuery",
       "DatabaseName = 'DBDEMOS'",
       {"Connection = Form1.Database1"},
       {"DBDEMOS"}},
      {"TwwTable", "TVKRTable", "DatabaseName = 'NOPE'", {}, {"NOPE"}},
      {"TIBTable", "", "DatabaseName = 'NOPE'", {}, {"NOPE"}},
  };
  for (const TRuleCase& C : Cases) {
    Lookups.clear();
    EXPECT_EQ(Convert(C.ObjType, C.NewClass, C.Body), C.Expected)
        << C.ObjType << " -> " << C.NewClass << ": " << C.Body;
    EXPECT_EQ(Lookups, C.Lookups) << C.ObjType << ": " << C.Body;
  }
}

TEST_F(VKRFormParserTest, IBXDatabaseParamsGiveOnlyUserNameAndPassword) {
  struct TCase {
    const char* Items;
    std::vector<std::string> Expected;
  };
  const TCase Cases[] = {
      // Names in any case; everything after the item's first "=" is the password.
      {"'user_name=SYSDBA'\r\n    'password=a=b=c'\r\n    'lc_ctype=WIN1252'",
       {"Username = 'SYSDBA'", "Password = 'a=b=c'"}},
      {"'PASSWORD=masterkey'\r\n    'User_Name=admin'",
       {"Username = 'admin'", "Password = 'masterkey'"}},
      // Neither name, empty values, a name that only starts like one.
      {"'lc_ctype=WIN1252'\r\n    'sql_role_name=RDB$ADMIN'", {}},
      {"'user_name='\r\n    'password='", {}},
      {"'user_names=x'\r\n    'passwords=y'", {}},
      // Quotes doubled in the item stay doubled; pieces joined by "+" and #n characters are
      // one item, so the written value is still a valid form string.
      {"'password=it''s'", {"Password = 'it''s'"}},
      {"'password=ab' +\r\n      'cd'", {"Password = 'abcd'"}},
      {"'user_name=J'#246'rg'", {"Username = 'J'#246'rg'"}},
      // The first item with the name wins.
      {"'user_name=first'\r\n    'USER_NAME=second'", {"Username = 'first'"}},
      {"", {}},
  };
  for (const TCase& C : Cases) {
    const std::string Body = std::string("  Params.Strings = (\r\n    ") + C.Items + ")";
    EXPECT_EQ(Convert("TIBDatabase", "TVKRConnection", Body), C.Expected) << C.Items;
  }
}

TEST_F(VKRFormParserTest, AutoCommitIsAddedLastForTheDatasetSourceClassesOnly) {
  struct TCase {
    const char* ObjType;
    const char* NewClass;
    bool AutoCommit;
  };
  const TCase Cases[] = {
      {"TQuery", "TVKRQuery", true},
      {"TTable", "TVKRTable", true},
      {"TStoredProc", "TVKRStoredProc", true},
      {"TwwQuery", "TVKRQuery", true},
      {"TwwTable", "TVKRTable", true},
      {"TwwStoredProc", "TVKRStoredProc", true},
      {"TIBQuery", "TVKRQuery", true},
      {"TIBTable", "TVKRTable", true},
      {"TIBStoredProc", "TVKRStoredProc", true},
      {"TIBDataSet", "TVKRQuery", true},
      {"TIBScript", "TVKRScript", true},
      {"TIBSQL", "TVKRSQL", true},
      // The test lower-cases the source type: any spelling of a dataset class qualifies.
      {"TWWQUERY", "TVKRQuery", true},
      {"tibdataset", "TVKRQuery", true},
      {"TDatabase", "TVKRConnection", false},
      {"TIBDatabase", "TVKRConnection", false},
      {"TIBTransaction", "TVKRTransaction", false},
      {"TUpdateSQL", "TVKRUpdateSQL", false},
      {"TIBUpdateSQL", "TVKRUpdateSQL", false},
      {"TBatchMove", "TQVBatchMove", false},
      {"TVKRQuery", "", false},
      {"TQueryEx", "", false},
  };
  for (const TCase& C : Cases) {
    const std::string Text =
        std::string("  object Q: ") + C.ObjType + "\r\n    Tag = 7\r\n    Left = 8\r\n  end\r\n";
    const std::string Name = C.NewClass[0] ? C.NewClass : C.ObjType;
    const std::string Expected = "  object Q: " + Name + "\r\n    Tag = 7\r\n    Left = 8\r\n" +
                                 (C.AutoCommit ? "    AutoCommit = True\r\n" : "") + "  end\r\n";
    EXPECT_EQ(ConvertObject(Parser, Text, 1, C.NewClass), Expected) << C.ObjType;
  }
}

TEST_F(VKRFormParserTest, AutoCommitKeptFromTheSourceIsFollowedByTheAddedOne) {
  const std::string Text =
      "object Q: TIBQuery\r\n  AutoCommit = False\r\n  object F: TIntegerField\r\n"
      "    FieldName = 'ID'\r\n  end\r\nend\r\n";
  EXPECT_EQ(ConvertObject(Parser, Text, 0, "TVKRQuery"),
            "object Q: TVKRQuery\r\n  AutoCommit = False\r\n  AutoCommit = True\r\n"
            "  object F: TIntegerField\r\n    FieldName = 'ID'\r\n  end\r\nend\r\n");
}

TEST_F(VKRFormParserTest, WritingTwiceGivesTheSameTextAndAFailedParseWritesNothing) {
  const std::string Text = "object Q: TQuery\r\n  SQL.Strings = (\r\n    'select 1')\r\nend\r\n";
  const std::string First = ConvertObject(Parser, Text, 0, "TVKRQuery");
  std::string Second;
  Parser.WriteObject(0, Second);
  EXPECT_EQ(Second, First);
  EXPECT_EQ(First,
            "object Q: TVKRQuery\r\n  SQL.Strings = (\r\n        'select 1')\r\n"
            "  AutoCommit = True\r\nend\r\n");

  // A number with a decimal point and no digits after it is not form text.
  EXPECT_EQ(ConvertObject(Parser, "object Q: TQuery\r\n  Tag = 1.\r\nend\r\n", 0, "TVKRQuery"),
            "<no parse>");
  std::string Text2 = "junk";
  Parser.WriteObject(0, Text2);
  EXPECT_EQ(Text2, "");
  EXPECT_TRUE(Parser.Properties().empty());
}

TEST_F(VKRFormParserTest, RenamedPropertyOfAnAbandonedTrialIsWrittenOnce) {
  // A value of strings joined with "+" is reached only after other alternatives of the
  // property have been tried and rolled back; the rename must come out once.
  const std::string Text =
      "object S: TIBScript\r\n  Terminator = '^' +\r\n    '^'\r\n  Database = DB1\r\nend\r\n";
  Parser.NewClassName = "TVKRScript";
  int Pos = 1;
  ASSERT_TRUE(Parser.Parse(Text, "<object>", Pos));
  const std::vector<std::string> Props = PropertyLines(Parser);
  ASSERT_EQ(Props.size(), 2u);
  EXPECT_EQ(Props[0].rfind("Delimiter = ", 0), 0u) << Props[0];
  EXPECT_EQ(Props[1], "Connection = DB1");
}

}  // namespace
}  // namespace vkr
