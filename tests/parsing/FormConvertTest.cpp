// The base conversion of form object properties and the writing of a converted object.

#include <gtest/gtest.h>

#include "parsing/FormParser.h"
#include "parsing/FormParserTestUtil.h"
#include "platform/ClassRegistry.h"

namespace vkr {
namespace {

using test::Crlf;
using test::ParseObject;
using test::ReadFormFixture;
using Props = std::vector<std::pair<std::string, std::string>>;

// The output properties with their lines joined by "\n".
Props Output(const TFormParser& Parser) {
  Props Out;
  for (const TFormProperty& P : Parser.Properties()) {
    std::string V;
    // The separator goes before every line but the first, so lines {"(", "'a')"} give "(\n'a')"
    // with no trailing break, and a property with no lines gives an empty value.
    for (size_t I = 0; I < P.Lines.size(); ++I) V += (I ? "\n" : "") + P.Lines[I];
    Out.emplace_back(P.Name, V);
  }
  return Out;
}

// Parses "object X: <Type>" with one property line and returns the output properties.
Props ConvertOne(TFormParser& Parser, const std::string& Type, const std::string& PropLine) {
  // The property is indented two blanks and every line ends in CRLF, as the IDE writes forms; a
  // Parser passed in more than once is parsed again, and the tests expect only the latest object's
  // properties back.
  const std::string Text = "object X: " + Type + "\r\n  " + PropLine + "\r\nend\r\n";
  // A nonzero result means the object matched; the text is printed when it does not.
  EXPECT_NE(ParseObject(Parser, Text), 0) << Text;
  return Output(Parser);
}

// Each test registers TVKRQuery with these four properties for its own lifetime, so rules that
// filter by the new class see them.
class FormConvert : public ::testing::Test {
 protected:
  // A target class publishing a few properties; "TVKRUnknown" stays unregistered.
  TClassRegistration FTarget{"TVKRQuery", {"SQL", "Params", "Active", "Connection"}};
};

TEST_F(FormConvert, DatabaseNameBecomesConnectionThroughTheLookup) {
  TFormParser Parser;
  std::vector<std::pair<std::string, std::string>> Asked;
  // The lookup receives the property name, the value without its quotes ('MyDB' arrives as MyDB)
  // and an empty Component. A name put into Component turns DatabaseName into a Connection
  // property; leaving it empty drops DatabaseName, as the "Other" case below shows.
  Parser.OnGetDatabaseComponent = [&](const std::string& PropName, const std::string& Value,
                                      std::string& Component) {
    Asked.emplace_back(PropName, Value);
    EXPECT_EQ(Component, "");
    if (Value == "MyDB") Component = "DataModule1.Database1";
  };
  Parser.NewClassName = "TVKRQuery";
  EXPECT_EQ(ConvertOne(Parser, "TQuery", "DatabaseName = 'MyDB'"),
            (Props{{"Connection", "DataModule1.Database1"}}));
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.front(), (std::pair<std::string, std::string>{"DatabaseName", "MyDB"}));

  EXPECT_EQ(ConvertOne(Parser, "TQuery", "DatabaseName = 'Other'"), Props{});
  // A TDatabase's own name is dropped without asking.
  Asked.clear();
  EXPECT_EQ(ConvertOne(Parser, "TDatabase", "DatabaseName = 'MyDB'"), Props{});
  EXPECT_TRUE(Asked.empty());
  // Without a lookup nothing is added.
  TFormParser NoEvent;
  EXPECT_EQ(ConvertOne(NoEvent, "TQuery", "DatabaseName = 'MyDB'"), Props{});
}

// The test runs both parsers; Calls counts how often each one invokes the lookup.
TEST_F(FormConvert, LookupCalledPerTrialButOneConnectionRemains) {
  // The grammar engine parses (and converts) the last property twice; the direct parse once.
  for (const bool Direct : {false, true}) {
    TFormParser Parser;
    Parser.DirectParsing = Direct;
    int Calls = 0;
    Parser.OnGetDatabaseComponent = [&](const std::string&, const std::string&, std::string& C) {
      ++Calls;
      C = "F.Db";
    };
    // Even when the lookup runs twice, the output holds a single Connection, because only the
    // accepted trial's properties remain.
    EXPECT_EQ(ConvertOne(Parser, "TQuery", "DatabaseName = 'A'"), (Props{{"Connection", "F.Db"}}));
    EXPECT_EQ(Calls, Direct ? 1 : 2);
  }
}

TEST_F(FormConvert, DatabaseParamsBecomeUserPasswordAndServer) {
  TFormParser Parser;
  Parser.NewClassName = "TVKRConnection";
  const std::string Text = ReadFormFixture("database.txt");
  ASSERT_NE(ParseObject(Parser, Text), 0);
  // Params.Strings of the fixture becomes Username and Password. The doubled quote in
  // 'master''key' is kept as written, not unescaped.
  EXPECT_EQ(Output(Parser), (Props{{"AliasName", "'DBDEMOS'"},
                                   {"LoginPrompt", "False"},
                                   {"Username", "'SYSDBA'"},
                                   {"Password", "'master''key'"},
                                   {"SessionName", "'Default'"},
                                   {"Left", "24"},
                                   {"Top", "16"}}));

  struct Case {
    std::string List;
    Props Expected;
  };
  // Keys match without regard to case ("user name", "SERVER NAME"), and only the first "=" splits,
  // so 'a=b' survives. An empty value and unknown keys such as LANGDRIVER add nothing. The output
  // order is always Username, Password, Server, whatever the input order.
  const Case Cases[] = {
      {"(\r\n    'SERVER NAME=srv:/db/x.gdb'\r\n    'user name=bob'\r\n    'PASSWORD=a=b')",
       {{"Username", "'bob'"}, {"Password", "'a=b'"}, {"Server", "'srv:/db/x.gdb'"}}},
      {"(\r\n    'LANGDRIVER=x'\r\n    'USER NAME=')", {}},
      {"('PASSWORD=it''s')", {{"Password", "'it''s'"}}},
      // A long item split by the IDE into pieces joined with "+", and characters written as #n.
      {"(\r\n    'SERVER NAME=C:\\Program Files\\Data\\' +\r\n    'Employee.gdb'\r\n"
       "    'PASSWORD=a'#9'b')",
       {{"Password", "'a'#9'b'"}, {"Server", "'C:\\Program Files\\Data\\Employee.gdb'"}}},
  };
  // The single Parser is reused for every case; each expected list holds only that case's
  // properties.
  for (const Case& C : Cases)
    EXPECT_EQ(ConvertOne(Parser, "TDatabase", "Params.Strings = " + C.List), C.Expected) << C.List;
}

TEST_F(FormConvert, TypeSpecificRulesAndTheFilterByNewClass) {
  struct Case {
    std::string Type, NewClass, Prop;
    Props Expected;
  };
  // DataSource becomes MasterSource only for TQuery. Under a registered class TTable's DataSource
  // is dropped, but under the unregistered TVKRUnknown it is kept unchanged. ParamData survives
  // for TQuery and TStoredProc only. Left and Top pass although not registered, while a dotted
  // "Left.X" does not. The lowercase "tvkrquery"/"active" case shows class and property names are
  // matched without case. An empty NewClass keeps everything.
  const Case Cases[] = {
      {"TQuery", "TVKRQuery", "DataSource = DataSource1", {{"MasterSource", "DataSource1"}}},
      {"TTable", "TVKRQuery", "DataSource = DataSource1", {}},
      {"TTable", "TVKRUnknown", "DataSource = DataSource1", {{"DataSource", "DataSource1"}}},
      {"TQuery", "TVKRQuery", "ParamData = <>", {{"ParamData", "<>"}}},
      {"TStoredProc", "TVKRQuery", "ParamData = <>", {{"ParamData", "<>"}}},
      {"TTable", "TVKRQuery", "ParamData = <>", {}},
      {"TQuery", "TVKRQuery", "Params.Strings = ('a')", {{"Params.Strings", "('a')"}}},
      {"TQuery", "TVKRQuery", "SQL.Strings = ('a')", {{"SQL.Strings", "('a')"}}},
      {"TQuery", "TVKRQuery", "UniDirectional = True", {}},
      {"TQuery", "tvkrquery", "active = True", {{"active", "True"}}},
      {"TQuery", "TVKRQuery", "Left = 8", {{"Left", "8"}}},
      {"TQuery", "TVKRQuery", "Top = 8", {{"Top", "8"}}},
      {"TQuery", "TVKRQuery", "Left.X = 8", {}},
      {"TQuery", "", "UniDirectional = True", {{"UniDirectional", "True"}}},
      // Type names are compared exactly.
      {"TQUERY", "TVKRQuery", "DataSource = DataSource1", {}},
  };
  for (const Case& C : Cases) {
    // A fresh parser per case keeps NewClassName and earlier properties from leaking between
    // cases.
    TFormParser Parser;
    Parser.NewClassName = C.NewClass;
    EXPECT_EQ(ConvertOne(Parser, C.Type, C.Prop), C.Expected) << C.Type << " " << C.Prop;
  }
}

TEST(FormWrite, WritesHeaderPropertiesNestedObjectsAndEnd) {
  TFormParser Parser;
  Parser.NewClassName = "TVKRQuery";
  Parser.OnGetDatabaseComponent = [](const std::string&, const std::string&, std::string& C) {
    C = "Form1.Database1";
  };
  ASSERT_NE(
      ParseObject(Parser, "object Query1: TQuery\r\n  Left = 8\r\n  DatabaseName = 'x'\r\nend"), 0);
  std::string Text;
  // Level 1 puts the header and "end" two blanks in and the properties four; the lookup's
  // Connection value is written bare, without quotes.
  Parser.WriteObject(1, Text);
  EXPECT_EQ(Text,
            "  object Query1: TVKRQuery\r\n"
            "    Left = 8\r\n"
            "    Connection = Form1.Database1\r\n"
            "  end\r\n");
}

TEST(FormWrite, MultiLineValuesAndNestedObjects) {
  TFormParser Parser;
  const std::string Text = ReadFormFixture("query_with_fields.txt");
  ASSERT_NE(ParseObject(Parser, Text), 0);
  std::string Out;
  Parser.WriteObject(1, Out);
  // No class is registered under an empty new name: every property stays, the type too.
  EXPECT_EQ(Out, Crlf("  object Query1: TQuery\n"
                      "    MasterSource = DataSource1\n"
                      "    SQL.Strings = (\n"
                      "            'select *'\n"
                      "            'from customer'\n"
                      "            'where Name = ''O''''Brien''')\n"
                      "    ParamData = <\n"
                      "            item\n"
                      "              DataType = ftInteger\n"
                      "              Name = 'ID'\n"
                      "              ParamType = ptInput\n"
                      "            end>\n"
                      "    Left = 40\n"
                      "    Top = 8\n"
                      "    object Query1CustNo: TFloatField\n"
                      "      FieldName = 'CustNo'\n"
                      "      DisplayFormat = '0.00'\n"
                      "    end\n"
                      "    object Query1Company: TStringField\n"
                      "      FieldName = 'Company'\n"
                      "      Size = 30\n"
                      "    end\n"
                      "  end\n"));
}

TEST(FormWrite, LineBreaksOfAnyKindBecomeCrLf) {
  TFormParser Parser;
  // A lone "\r" and a lone "\n" each count as a line break and come out as CRLF; at level 0
  // continuation lines get six blanks.
  ASSERT_NE(ParseObject(Parser, "inherited A: T\n  S = (\r  'a'\n  'b')\nend\n"), 0);
  std::string Out;
  Parser.WriteObject(0, Out);
  EXPECT_EQ(Out, "inherited A: T\r\n  S = (\r\n      'a'\r\n      'b')\r\nend\r\n");
}

TEST(FormWrite, SplitLinesAndFirstComponent) {
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(SplitLines("a\r\n"), std::vector<std::string>{"a"});
  // "\r\n" is one break, but "\n\r" is two, which yields the empty line between "c" and "d". A
  // trailing break adds no empty last line.
  EXPECT_EQ(SplitLines("a\r\n\r\nb\rc\n\rd"),
            (std::vector<std::string>{"a", "", "b", "c", "", "d"}));
  // FirstComponent keeps the text before the first dot, the whole name when there is none, and
  // nothing when the dot comes first.
  EXPECT_EQ(FirstComponent("SQL.Strings"), "SQL");
  EXPECT_EQ(FirstComponent("Left"), "Left");
  EXPECT_EQ(FirstComponent(".x"), "");
}

}  // namespace
}  // namespace vkr
