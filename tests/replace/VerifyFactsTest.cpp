// What the checks of a converted tree read from a unit's or a form's text: the places where a
// token walk is easily fooled (sections, dotted names, forward declarations, members that are
// no fields, directives that are no forms, properties of collection items).
#include "replace/VerifyFacts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "replace/Replacer.h"

namespace vkr {
namespace {

// Each test reads text through the one replacer R, so what counts as a source class, a target
// class or a field class comes from the mapping and rules set up in the constructor.
class VerifyFactsTest : public ::testing::Test {
 protected:
  // Maps TQuery to TVKRQuery and installs completion rules; with these, the tests expect TQuery
  // and TIBStringField to be read as source classes and TVKRQuery as a target class.
  VerifyFactsTest() {
    R.AddClass("TQuery", "TVKRQuery");
    TCompletionRules Rules;
    Rules.DeclaringUnits = {{"TVKRQuery", "VKR"}, {"TVKRScript", "VKRScript"}};
    Rules.FieldClasses = {{"TIBStringField", "TStringField"}};
    R.SetCompletionRules(Rules);
  }
  // Every unit is read as "/p/U.pas", so form paths from resource directives come out under "/p"
  // (see ResourceDirectivesAndConnectionAssignments).
  TUnitFacts Read(const std::string& Text) { return ReadUnitFacts("/p/U.pas", Text, R); }

  // Options is declared before R, so it is already constructed when R's initializer receives it;
  // the members are built in declaration order.
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", ", VKR", Options};
};

// A dotted unit name stays whole, an "in 'path'" part and a following {c} comment are not names,
// and each entry records whether it sits in the interface or the implementation section.
TEST_F(VerifyFactsTest, UsesClausesBySectionWithDottedNamesAndInParts) {
  const TUnitFacts F = Read(
      "unit Sub.U;\ninterface\nuses Bde.DBTables, VKR in 'lib\\VKR.pas' {c};\n"
      "implementation\nuses VKRScript;\nend.\n");
  EXPECT_EQ(F.UnitName, "Sub.U");
  ASSERT_EQ(F.Uses.size(), 3u);
  EXPECT_EQ(F.Uses[0].Name, "Bde.DBTables");
  EXPECT_TRUE(F.Uses[0].Interface);
  EXPECT_EQ(F.Uses[1].Name, "VKR");
  EXPECT_TRUE(F.Uses[1].Interface);
  EXPECT_EQ(F.Uses[2].Name, "VKRScript");
  EXPECT_FALSE(F.Uses[2].Interface);
}

TEST_F(VerifyFactsTest, ClassNamesOnlyInCodeWithLineAndSection) {
  const TUnitFacts F = Read(
      "unit U;\ninterface\nvar Q: TVKRQuery; { TQuery }\nimplementation\n"
      "type IFoo = interface end; procedure P;\nbegin\n  S := 'TQuery TVKRScript'; // TQuery\n  X "
      ":= TQuery(Y) as "
      "TIBStringField;\nend;\nend.\n");
  ASSERT_EQ(F.TargetClasses.size(), 1u);
  EXPECT_EQ(F.TargetClasses[0].Line, 3);
  EXPECT_TRUE(F.TargetClasses[0].Interface);
  ASSERT_EQ(F.SourceClasses.size(), 2u);
  EXPECT_EQ(F.SourceClasses[0].Name, "TQuery");
  EXPECT_EQ(F.SourceClasses[1].Name, "TIBStringField");
  EXPECT_EQ(F.SourceClasses[1].Line, 8);
  EXPECT_FALSE(F.SourceClasses[1].Interface) << "an interface type opens no interface section";
}

// A forward "class;" and a "class of" reference are not declarations, a dotted parent keeps only
// its last part, and records, methods and properties are not fields.
TEST_F(VerifyFactsTest, ClassDeclarationsKeepOnlyTheirOwnFields) {
  const TUnitFacts F = Read(
      "unit U;\ninterface\ntype\n  TFwd = class;\n  TRef = class of TFwd;\n"
      "  TFwd = class(Forms.TForm, IFoo)\n    A, B: TVKRQuery;\n  private\n"
      "    FRec: record Inner: TQuery; end;\n    procedure Go(X: TQuery);\n"
      "    property P: TQuery read FP;\n  published\n    C: Db.TQuery;\n    D: TDataSource;\n  "
      "end;\n"
      "  TEmpty = class(TFwd);\nimplementation\nend.\n");
  ASSERT_EQ(F.Classes.size(), 2u) << "neither the forward declaration nor the class reference";
  // Fields of classes the conversion does not touch (D: TDataSource) are not kept.
  const TClassDecl& D = F.Classes[0];
  EXPECT_EQ(D.Name, "TFwd");
  EXPECT_EQ(D.Parent, "TForm");
  EXPECT_EQ(D.Line, 6);
  const std::vector<std::pair<std::string, std::string>> Want = {
      {"A", "TVKRQuery"}, {"B", "TVKRQuery"}, {"C", "TQuery"}};
  // "A, B: TVKRQuery" gives one pair per name, and "Db.TQuery" is kept as "TQuery".
  EXPECT_EQ(D.Fields, Want);
  EXPECT_EQ(F.Classes[1].Name, "TEmpty");
  EXPECT_EQ(F.Classes[1].Parent, "TFwd");
  EXPECT_TRUE(F.Classes[1].Fields.empty());
}

// Only {$R} or {$RESOURCE} directives naming a form file count: {$R+} and {$RANGECHECKS ON} are
// switches, and *.res is not a form.
TEST_F(VerifyFactsTest, ResourceDirectivesAndConnectionAssignments) {
  const TUnitFacts F = Read(
      "unit U;\n{$R+}{$R *.res}{$R *.DFM}{$RESOURCE Other.nfm}{$RANGECHECKS ON}\n"
      "implementation\nbegin\n  dm.qryA.Connection := C;\n  qryB.Connection.Open;\n"
      "  if qryC.Connection = nil then;\nend.\n");
  // "*" takes the unit's own base name with the extension's case kept, so {$R *.DFM} gives
  // "/p/U.DFM", and each name is placed in the unit's folder.
  const std::vector<std::string> Forms = {"/p/U.DFM", "/p/Other.nfm"};
  EXPECT_EQ(F.Forms, Forms);
  // Only an assignment to .Connection counts, and the name kept is the one just before it ("qryA"
  // from "dm.qryA"); calling a method on Connection or comparing it does not count.
  EXPECT_EQ(F.ConnectionsAssigned, std::vector<std::string>{"qryA"});
}

// Objects are listed in text order, and Parent is the index of the enclosing object, -1 for the
// root.
TEST_F(VerifyFactsTest, FormObjectsNestingAndOwnConnection) {
  const TFormFacts F = ReadFormFacts("/p/F.dfm",
                                     "inherited frmChild: TfrmChild\n"
                                     "  inline Frame1: TFrame1\n"
                                     "    inherited qry: TVKRQuery\n"
                                     "      Connection = dm.Conn\n"
                                     "    end\n"
                                     "  end\n"
                                     "  object tbl: TVKRTable\n"
                                     "    Params = <\n"
                                     "      item\n"
                                     "        Connection = X\n"
                                     "      end>\n"
                                     "    Lookup = Connection\n"
                                     "    SQL.Strings = (\n"
                                     "      'Connection = 1')\n"
                                     "  end\n"
                                     "end\n");
  // The four objects are frmChild, Frame1, qry and tbl; the collection item inside Params is not
  // an object.
  ASSERT_EQ(F.Objects.size(), 4u);
  EXPECT_EQ(F.Objects[0].Keyword, TObjectKeyword::Inherited);
  EXPECT_EQ(F.Objects[0].Parent, -1);
  EXPECT_EQ(F.Objects[1].Keyword, TObjectKeyword::Inline);
  EXPECT_EQ(F.Objects[2].Parent, 1);
  EXPECT_EQ(F.Objects[2].Line, 3);
  EXPECT_TRUE(F.Objects[2].HasConnection);
  EXPECT_EQ(F.Objects[3].Name, "tbl");
  EXPECT_EQ(F.Objects[3].Parent, 0) << "the end of the inline frame closes it";
  // Connection appears inside a Params item, as the value of Lookup, and inside a string list, and
  // none of these is tbl's own property.
  EXPECT_FALSE(F.Objects[3].HasConnection) << "an item's property, a value, a string";
}

// 3000 children of one root: every third one (I % 3 == 0) is inline, class names alternate by
// parity, and only the last one has a Connection line.
TEST_F(VerifyFactsTest, FormObjectsOutliveTheirTextAndShareClassNames) {
  std::string Text = "object Big: TBigForm\n";
  for (int I = 0; I < 3000; ++I)
    Text += std::string(I % 3 ? "  object Q" : "  inline Q") + std::to_string(I) +
            (I % 2 ? ": TVKRQuery\n" : ": TVKRTable\n") + (I == 2999 ? "  Connection = C\n" : "") +
            "  end\n";
  Text += "end\n";
  TFormFacts F = ReadFormFacts("/p/Big.dfm", Text);
  // Overwriting the text means that any fact still pointing into it would now read 'x'.
  std::fill(Text.begin(), Text.end(), 'x');
  const TFormFacts Moved = std::move(F);
  ASSERT_EQ(Moved.Objects.size(), 3001u);
  EXPECT_EQ(Moved.Objects[0].ClassName, "TBigForm");
  for (int I : {0, 1, 2, 1000, 2999}) {
    SCOPED_TRACE(I);
    // The index is I + 1 because Objects[0] is the root form.
    const TFormObjectFacts O = Moved.Objects[static_cast<size_t>(I) + 1];
    EXPECT_EQ(O.Name, "Q" + std::to_string(I));
    EXPECT_EQ(O.ClassName, I % 2 ? "TVKRQuery" : "TVKRTable");
    EXPECT_EQ(O.Keyword, I % 3 ? TObjectKeyword::Object : TObjectKeyword::Inline);
    EXPECT_EQ(O.Line, 2 + 2 * I);
    EXPECT_EQ(O.Parent, 0);
    EXPECT_EQ(O.HasConnection, I == 2999);
  }
  // Q0 and Q2 both have the class TVKRTable, and their names point to the same characters.
  EXPECT_EQ(Moved.Objects[1].ClassName.data(), Moved.Objects[3].ClassName.data())
      << "one copy of each class name";
}

// Fields as the facts keep them, "name:class" in order.
std::vector<std::string> FieldTexts(const TClassDecl& D) {
  std::vector<std::string> Out;
  // Name and Class are turned into std::string before joining.
  for (const auto& [Name, Class] : D.Fields)
    Out.push_back(std::string(Name) + ":" + std::string(Class));
  return Out;
}

// Bracketed types (array, enumeration), parameter lists that span lines, and declarations with a
// word after the class are not fields; E is still kept after D on the same line.
TEST_F(VerifyFactsTest, MembersThatLookLikeFieldsAndNestedClasses) {
  const TUnitFacts F = Read(
      "unit U;\ninterface\ntype\n  TOuter = class(TForm)\n    A: array[0..1] of TQuery;\n"
      "    procedure P(X: TQuery;\n      Y: TQuery);\n    B,\n    C: TQuery deprecated;\n"
      "    D: (dA, dB); E: TQuery;\n    G: Db.TQuery platform;\n"
      "  type\n    TInner = class\n      H: TVKRQuery;\n    end;\n  public\n    I: TVKRQuery;\n"
      "  end;\nimplementation\nprocedure X;\nbegin\n  TOuter(Y).I.Connection := Z;\nend;\nend.\n");
  ASSERT_EQ(F.Classes.size(), 2u);
  EXPECT_EQ(F.Classes[0].Name, "TOuter");
  // H belongs to TInner, and I, which follows the nested class's end, goes back to TOuter.
  EXPECT_EQ(FieldTexts(F.Classes[0]), (std::vector<std::string>{"E:TQuery", "I:TVKRQuery"}))
      << "no field of the nested class, of a bracketed type, or with words after its class";
  EXPECT_EQ(F.Classes[1].Name, "TInner");
  // TOuter is listed before TInner, and TInner's line is 13, its "TInner = class" line.
  EXPECT_EQ(F.Classes[1].Line, 13);
  EXPECT_EQ(FieldTexts(F.Classes[1]), std::vector<std::string>{"H:TVKRQuery"});
  // In "TOuter(Y).I.Connection := Z" the name before .Connection is I.
  EXPECT_EQ(F.ConnectionsAssigned, std::vector<std::string>{"I"});
}

// The text stops inside the class body, with no "end" and no semicolon after the last field, and
// both fields are still kept.
TEST_F(VerifyFactsTest, ClassBodyRunningToTheEndKeepsItsFields) {
  const TUnitFacts F =
      Read("unit U;\ninterface\ntype\n  T = class(TForm)\n    A: TQuery;\n    B: TQuery");
  ASSERT_EQ(F.Classes.size(), 1u);
  EXPECT_EQ(FieldTexts(F.Classes[0]), (std::vector<std::string>{"A:TQuery", "B:TQuery"}));
}

TEST_F(VerifyFactsTest, AHugeClassKeepsEveryFieldInOrder) {
  // Past a block of the packed field list (1 MB), with classes written in different cases.
  constexpr int N = 100000;
  std::string Text = "unit U;\ninterface\ntype\n  TBig = class(TForm)\n";
  for (int I = 0; I < N; ++I)
    Text += "    Query" + std::to_string(I) + "WithALongerName: " + (I % 3 ? "TQuery" : "tquery") +
            ";\n";
  Text += "  end;\nimplementation\nend.\n";
  const TUnitFacts F = Read(Text);
  ASSERT_EQ(F.Classes.size(), 1u);
  const TFieldList& Fields = F.Classes[0].Fields;
  ASSERT_EQ(Fields.size(), static_cast<size_t>(N));
  int I = 0;
  for (const auto& [Name, Class] : Fields) {
    // ASSERT stops at the first mismatch instead of reporting thousands of follow-on failures.
    ASSERT_EQ(Name, "Query" + std::to_string(I) + "WithALongerName");
    ASSERT_EQ(Class, I % 3 ? "TQuery" : "tquery");
    ++I;
  }
  EXPECT_EQ(I, N);
}

}  // namespace
}  // namespace vkr
