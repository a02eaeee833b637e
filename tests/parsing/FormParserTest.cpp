/*
 * Tests for TFormParser, which matches an "object … end" block of form text against its prepared
 * grammar and collects the header, the converted properties and the raw text of nested objects.
 * Most tests go through ParseObject. That helper starts at the first non-blank character and
 * returns the 1-based end position, or 0 on failure. TRecordingParser logs every ConvertProperty
 * call, so a test can compare what was converted with what ends up in Properties(). DirectParsing
 * switches between the direct parse and the grammar engine. The engine's trial-and-backtrack order
 * converts some properties more than once, but the collected result has to match the direct parse.
 * Other tests check a reused parser after a failure, after ClearObject and across successive Parse
 * calls, and check that turning the memo off changes nothing.
 */
#include "parsing/FormParser.h"

#include <gtest/gtest.h>

#include "parsing/FormParserTestUtil.h"

namespace vkr {
namespace {

using test::Crlf;
using test::ParseObject;
using test::PropNames;
using test::ReadFormFixture;
using test::TRecordingParser;
using Alts = std::vector<std::string>;
using Calls = std::vector<std::pair<std::string, std::string>>;

// After PrepareGrammar each deciding rule tries its alternatives in a fixed order. For example,
// "<properties>" tries the recursive "<prop><properties>" before the single "<prop>", and
// "<object>" tries the forms that eat a trailing delimiter before the ones that don't.
TEST(FormParserGrammar, PreparedTrialOrderOfTheDecidingRules) {
  TFormParser Parser;
  Parser.PrepareGrammar();
  // The count of 41 pins down the whole prepared grammar, so an added or dropped rule shows up
  // here even if none of the listed rules change.
  EXPECT_EQ(Parser.RuleNames().size(), 41u);
  const std::pair<std::string, Alts> Expected[] = {
      {"<object>",
       {"<obj_header><*delim><properties>end<*delim>", "<obj_header><*delim><properties>end",
        "<obj_header><*delim><obj_end><*delim>", "<obj_header><*delim><obj_end>"}},
      {"<obj_header>",
       {"<keyword><*delim><obj_name><*delim>:<obj_type>",
        "<keyword><*delim><obj_name><*delim>:<*delim><obj_type>",
        "<keyword><*delim><obj_name>:<obj_type>",
        "<keyword><*delim><obj_name>:<*delim><obj_type>"}},
      {"<properties>",
       {"<prop><properties>", "<prop>", "<nested_obj><properties>", "<nested_obj>"}},
      {"<prop>",
       {"<full_prop_name>=<prop_value><*delim>", "<full_prop_name>=<*delim><prop_value><*delim>",
        "<full_prop_name><*delim>=<prop_value><*delim>",
        "<full_prop_name><*delim>=<*delim><prop_value><*delim>"}},
      {"<value>",
       {"<strings>", "<string>", "<string2>", "<set>", "<numeric_date>", "<numbers>", "<number>",
        "<name>.<name>", "<const>", "<collection>", "<binary>"}},
      {"<keyword>", {"object", "inline", "inherited"}},
      {"<name>", {"<*char><*chars_or_digits>", "<*char>"}},
  };
  for (const auto& [Rule, Order] : Expected) {
    // ASSERT rather than EXPECT, so a missing rule ends the test before the null result is
    // dereferenced on the next line.
    ASSERT_NE(Parser.Alternatives(Rule), nullptr) << Rule;
    EXPECT_EQ(*Parser.Alternatives(Rule), Order) << Rule;
  }
}

TEST(FormParserParse, MinimalObject) {
  TFormParser Parser;
  // A second object follows the blank lines, and the first Parse must stop in front of it rather
  // than consume it.
  const std::string Text = "object Query1: TQuery\r\nend\r\n\r\n  object Next: T end";
  int Pos = 1;
  ASSERT_TRUE(Parser.Parse(Text, "<object>", Pos));
  // Past "end" and every blank and line break after it.
  EXPECT_EQ(Pos, int(Text.find("object Next")) + 1);
  EXPECT_EQ(Parser.State().Keyword, "object");
  EXPECT_EQ(Parser.State().ObjName, "Query1");
  EXPECT_EQ(Parser.State().ObjType, "TQuery");
  EXPECT_TRUE(Parser.Properties().empty());
  EXPECT_TRUE(Parser.NestedObjects().empty());
}

TEST(FormParserParse, HeaderVariants) {
  struct Case {
    std::string Text;
    bool Ok;
    std::string Keyword, Name, Type;
  };
  // Delimiters may be line breaks, tabs or nothing around the colon, but one is required between
  // keyword and name. Keywords match in any case. A name may not start with a digit. A missing
  // "end", or "end" glued onto the type, fails, and any failure leaves all three header fields
  // empty.
  const Case Cases[] = {
      {"object A: B\r\nend", true, "object", "A", "B"},
      {"object A:B end", true, "object", "A", "B"},
      {"object A :B end", true, "object", "A", "B"},
      {"object A : B end", true, "object", "A", "B"},
      {"object\r\n\tA\r\n:\r\n  B\r\nend", true, "object", "A", "B"},
      {"OBJECT Query_1: TwwQuery end", true, "OBJECT", "Query_1", "TwwQuery"},
      {"Inherited Form1: TForm1 end", true, "Inherited", "Form1", "TForm1"},
      {"inline Frame1: TFrame1 end ", true, "inline", "Frame1", "TFrame1"},
      {"objectA: B end", false, "", "", ""},
      {"object A B end", false, "", "", ""},
      {"object 1A: B end", false, "", "", ""},
      {"object A: B", false, "", "", ""},
      {"object A: Bend", false, "", "", ""},
      {"class A: B end", false, "", "", ""},
  };
  for (const Case& C : Cases) {
    TFormParser Parser;
    // ParseObject gives 0 on failure and the 1-based end position otherwise, so nonzero means the
    // object parsed.
    EXPECT_EQ(ParseObject(Parser, C.Text) != 0, C.Ok) << C.Text;
    EXPECT_EQ(Parser.State().Keyword, C.Keyword) << C.Text;
    EXPECT_EQ(Parser.State().ObjName, C.Name) << C.Text;
    EXPECT_EQ(Parser.State().ObjType, C.Type) << C.Text;
  }
}

TEST(FormParserParse, PropertySpacingGivesTheSameValue) {
  // Every spacing around "=" must yield the name "Left" and the value "8": the blanks and tab are
  // delimiters and belong to neither the name nor the value.
  for (const std::string Prop : {"Left = 8", "Left=8", "Left =8", "Left= 8", "Left  =\t8"}) {
    TRecordingParser Parser;
    ASSERT_NE(ParseObject(Parser, "object A: B\r\n  " + Prop + "\r\nend\r\n"), 0) << Prop;
    ASSERT_FALSE(Parser.Calls.empty());
    for (const auto& Call : Parser.Calls)
      EXPECT_EQ(Call, (std::pair<std::string, std::string>{"Left", "8"})) << Prop;
    EXPECT_EQ(PropNames(Parser), Alts{"Left"});
  }
}

TEST(FormParserParse, EveryKindOfValueAsWritten) {
  TRecordingParser Parser;
  const std::string Text = ReadFormFixture("all_values.txt");
  // The fixture holds exactly one object, so a full parse ends one past its last character.
  ASSERT_EQ(ParseObject(Parser, Text), int(Text.size()) + 1);
  // Values reach ConvertProperty exactly as written, including the line breaks and indentation
  // inside collections, number lists, string lists and binary data, with nothing decoded.
  const Calls Expected = {
      {"Int", "-12"},
      {"Plus", "+7"},
      {"Float", "1.5E+3"},
      {"Exp", "2e-4"},
      {"Fixed", "3.25"},
      {"Date", "44927d"},
      {"Str", "'It''s'#13#10'x'"},
      // Strings joined with "+" are reached only through the alternative that keeps the
      // blank in front of the value.
      {"Long", " 'abc' +\r\n    'def'"},
      {"Set", "[akLeft, akTop]"},
      {"Empty", "[]"},
      {"Ref", "Form1.Database1"},
      {"Const", "clWindow"},
      {"Items",
       "<\r\n    item\r\n      Caption = 'a'\r\n      Width = 10\r\n    end\r\n    item\r\n"
       "      Sub = <\r\n        item\r\n          X = 1\r\n        end>\r\n    end>"},
      {"NoItems", "<>"},
      {"Numbers", "(\r\n    1\r\n    2.5)"},
      {"Bin", "{\r\n    0A0B0C\r\n    FF}"},
      {"Strs", "(\r\n    'a'\r\n    #9'b')"},
  };
  EXPECT_EQ(Parser.Calls, Expected);
  ASSERT_EQ(Parser.Properties().size(), Expected.size());
  // Index 7 is "Long". Its Lines split the value at CR LF and keep each line's leading blanks.
  EXPECT_EQ(Parser.Properties()[7].Lines, (Alts{" 'abc' +", "    'def'"}));

  // The grammar engine parses the last property twice: once before the longer alternative
  // fails at "end". What stays is the same.
  TRecordingParser Engine;
  Engine.DirectParsing = false;
  ASSERT_EQ(ParseObject(Engine, Text), int(Text.size()) + 1);
  Calls Final = Engine.Calls;
  ASSERT_FALSE(Final.empty());
  // The final two calls are the same property, converted once in the failed longer trial and again
  // in the alternative that succeeded.
  EXPECT_EQ(Final.back(), Final[Final.size() - 2]);
  Final.pop_back();
  // With the repeat dropped, the engine's calls are exactly the direct parse's calls.
  EXPECT_EQ(Final, Expected);
  EXPECT_EQ(PropNames(Engine), PropNames(Parser));
}

TEST(FormParserParse, FirstPropertyBeginningWithEndIsAProperty) {
  // Tried first, an empty object's "end" would match the start of "EndMargin" and the object
  // would end there, leaving the rest of it behind.
  const std::string Text = "object Q: TQuery\r\n  EndMargin = 5\r\n  Left = 1\r\nend\r\n";
  // Both parse modes must read "EndMargin" as a property name rather than the object's closing
  // keyword.
  for (const bool Direct : {true, false}) {
    TFormParser Parser;
    Parser.DirectParsing = Direct;
    EXPECT_EQ(ParseObject(Parser, Text), int(Text.size()) + 1) << Direct;
    EXPECT_EQ(PropNames(Parser), (Alts{"EndMargin", "Left"})) << Direct;
  }
}

TEST(FormParserParse, ValuesThatMakeTheObjectFail) {
  // Each bad value fails the whole object rather than being skipped. Cases include a dot with no
  // digits after it, an item with no line break before "end", an unclosed string, a mixed list, a
  // trailing comma in a set, a non-hex digit, a missing value or name, and a dangling "+".
  for (const std::string Prop :
       {"X = 1.", "X = 1.e5", "X = <item end>", "X = <\r\n item\r\n end>", "X = 'open",
        "X = (1 'a')", "X = [a,]", "X = {0G}", "X =", "X = a.", "X = #", "= 1", "X = 1 +"}) {
    TFormParser Parser;
    EXPECT_EQ(ParseObject(Parser, "object A: B\r\n  " + Prop + "\r\nend\r\n"), 0) << Prop;
    // The header and any property before the bad one were already matched, yet a failed object
    // keeps none of them.
    EXPECT_TRUE(Parser.Properties().empty()) << Prop;
    EXPECT_TRUE(Parser.State().ObjName.empty()) << Prop;
  }
}

TEST(FormParserParse, ConvertPropertyRunsPerTrialButOnlyTheFinalPathStays) {
  // The grammar engine converts a property on every trial that reaches it; the direct parse
  // (see FormDirectParserTest) converts each once.
  TRecordingParser Parser;
  Parser.DirectParsing = false;
  ASSERT_NE(ParseObject(Parser, "object A: T\r\n  Left = 1\r\n  Top = 2\r\nend\r\n"), 0);
  // Through the recursive alternative of "<properties>", "Top" is reached once. That alternative
  // then fails at "end", and the single-"<prop>" alternative reaches and converts "Top" again.
  // "Left" sits in the alternative that succeeded, so it is converted once.
  EXPECT_EQ(Parser.Calls, (Calls{{"Left", "1"}, {"Top", "2"}, {"Top", "2"}}));
  EXPECT_EQ(PropNames(Parser), (Alts{"Left", "Top"}));

  // Without a line break after "end" the object's first two alternatives that need one fail
  // only at the very end, and everything is parsed and converted again.
  TRecordingParser AtEnd;
  AtEnd.DirectParsing = false;
  ASSERT_NE(ParseObject(AtEnd, "object A: T\r\n  Left = 1\r\n  Top = 2\r\nend"), 0);
  // Six calls: the first "<object>" alternative converts all three properties before failing at
  // the end of the text, and the alternative that succeeds converts the same three again.
  EXPECT_EQ(AtEnd.Calls.size(), 6u);
  EXPECT_EQ(PropNames(AtEnd), (Alts{"Left", "Top"}));
}

TEST(FormParserParse, NestedObjectsKeepTheirTextAndAreNotConverted) {
  TRecordingParser Parser;
  const std::string Text = ReadFormFixture("query_with_fields.txt");
  ASSERT_EQ(ParseObject(Parser, Text), int(Text.size()) + 1);
  EXPECT_EQ(Parser.State().ObjName, "Query1");
  EXPECT_EQ(Parser.State().ObjType, "TQuery");
  // A nested object's text runs from the start of its line, indentation included, through its own
  // "end", without the line break after it.
  const Alts Nested = {
      "    object Query1CustNo: TFloatField\r\n      FieldName = 'CustNo'\r\n"
      "      DisplayFormat = '0.00'\r\n    end",
      "    object Query1Company: TStringField\r\n      FieldName = 'Company'\r\n"
      "      Size = 30\r\n    end"};
  EXPECT_EQ(Parser.NestedObjects(), Nested);
  // Properties inside nested objects are never passed to ConvertProperty. Only the outer object's
  // own properties are.
  for (const auto& Call : Parser.Calls)
    EXPECT_TRUE(Call.first != "FieldName" && Call.first != "Size" && Call.first != "DisplayFormat")
        << Call.first;
  // A dotted name such as "SQL.Strings" stays one property name.
  EXPECT_EQ(PropNames(Parser), (Alts{"MasterSource", "SQL.Strings", "ParamData", "Left", "Top"}));
}

TEST(FormParserParse, DeeperObjectsBelongToTheTextOfTheirLevelOneAncestor) {
  TRecordingParser Parser;
  // Crlf turns each LF into CR LF, so the text has the same line breaks as the fixtures.
  const std::string Text = Crlf(
      "object A: TA\n"
      "  Tag = 1\n"
      "  object B: TB\n"
      "    object C: TC\n"
      "      Tag = 3\n"
      "    end\n"
      "  end\n"
      "\tobject D: TD end\n"
      "  Tag = 4\n"
      "end\n");
  ASSERT_NE(ParseObject(Parser, Text), 0);
  // B's text contains C, and C is not listed on its own. D's line is indented with a tab, so its
  // stored text starts at "object".
  EXPECT_EQ(Parser.NestedObjects(),
            (Alts{"  object B: TB\r\n    object C: TC\r\n      Tag = 3\r\n    end\r\n  end",
                  // Only blanks count as indentation, not a tab.
                  "object D: TD end"}));
  EXPECT_EQ(Parser.State().ObjName, "A");
  EXPECT_EQ(Parser.State().ObjType, "TA");
  // Both names belong to A: Tag = 1 before the nested objects and Tag = 4 after them. C's Tag = 3
  // is part of B's text.
  EXPECT_EQ(PropNames(Parser), (Alts{"Tag", "Tag"}));
  EXPECT_EQ(Parser.Properties()[1].Lines, Alts{"4"});
}

TEST(FormParserParse, RepeatedNestedObjectsAreAllKept) {
  TFormParser Parser;
  const std::string Text =
      Crlf("object A: TA\n  object B: TB end\n  OBJECT b: tb END\n  object B: TB end\nend\n");
  ASSERT_NE(ParseObject(Parser, Text), 0);
  // Repeats, including one that differs only in case, are each kept in order, and NestedCount
  // counts every one.
  EXPECT_EQ(Parser.NestedObjects(),
            (Alts{"  object B: TB end", "  OBJECT b: tb END", "  object B: TB end"}));
  EXPECT_EQ(Parser.State().NestedCount, 3);
}

TEST(FormParserParse, FailedParseLeavesNothingCollected) {
  TFormParser Parser;
  ASSERT_NE(ParseObject(Parser, ReadFormFixture("query_with_fields.txt")), 0);
  ASSERT_FALSE(Parser.Properties().empty());
  // Fails at the very end, after properties and nested objects were collected.
  std::string Broken = ReadFormFixture("query_with_fields.txt");
  // The replacement makes the object fail only after everything before that last "end" has
  // matched.
  Broken.replace(Broken.rfind("end"), 3, "emd");
  int Pos = test::KeywordPos(Broken);
  const int Before = Pos;
  // The same parser is reused after a successful parse. The failure must leave Pos where it was
  // and reset everything gathered by both parses.
  EXPECT_FALSE(Parser.Parse(Broken, "<object>", Pos));
  EXPECT_EQ(Pos, Before);
  EXPECT_TRUE(Parser.Properties().empty());
  EXPECT_TRUE(Parser.NestedObjects().empty());
  EXPECT_TRUE(Parser.State().Keyword.empty());
  EXPECT_EQ(Parser.State().PropCount, 0);
  EXPECT_EQ(Parser.State().NestedCount, 0);
  EXPECT_EQ(Parser.State().NestLevel, 0);
  std::string Written = "stale";
  // WriteObject replaces the string's contents rather than appending to them, so with nothing
  // collected the result is empty.
  Parser.WriteObject(1, Written);
  EXPECT_EQ(Written, "");
}

TEST(FormParserParse, SuccessiveObjectsCollectOnlyTheirOwnParts) {
  TFormParser Parser;
  const std::string Text = Crlf(
      "object A: TA\n  Left = 1\n  object N: TN end\nend\n"
      "object B: TB\n  Top = 2\nend\n");
  int Pos = 1;
  // Parse advances Pos past the first object and its trailing line break, so the second call
  // starts at "object B".
  ASSERT_TRUE(Parser.Parse(Text, "<object>", Pos));
  EXPECT_EQ(PropNames(Parser), Alts{"Left"});
  EXPECT_EQ(Parser.NestedObjects().size(), 1u);
  ASSERT_TRUE(Parser.Parse(Text, "<object>", Pos));
  EXPECT_EQ(Pos, int(Text.size()) + 1);
  EXPECT_EQ(Parser.State().ObjName, "B");
  EXPECT_EQ(PropNames(Parser), Alts{"Top"});
  // A's nested object is not carried over into B's results.
  EXPECT_TRUE(Parser.NestedObjects().empty());
}

TEST(FormParserParse, ClearObjectForgetsEverything) {
  TFormParser Parser;
  ASSERT_NE(ParseObject(Parser, ReadFormFixture("query_with_fields.txt")), 0);
  Parser.ClearObject();
  EXPECT_TRUE(Parser.Properties().empty());
  EXPECT_TRUE(Parser.NestedObjects().empty());
  EXPECT_EQ(Parser.State().ObjName, "");
  EXPECT_EQ(Parser.State().ObjType, "");
  EXPECT_EQ(Parser.State().Keyword, "");
  EXPECT_EQ(Parser.State().PropCount, 0);
  EXPECT_EQ(Parser.State().NestedCount, 0);
}

// The memo of re-parsed values and nested objects must not change any result.
TEST(FormParserParse, MemoChangesNoObservableResult) {
  // The three fixtures plus three generated chains. Each case is parsed with the memo on and with
  // it off, and every visible result must match.
  std::vector<std::string> Texts = {ReadFormFixture("query_with_fields.txt"),
                                    ReadFormFixture("all_values.txt"),
                                    ReadFormFixture("database.txt")};
  // L0 is the outer object. Each of L1 to L3 opens one level deeper and holds a collection with an
  // inner collection, giving nested objects and values that the memo can revisit.
  std::string Chain = "object L0: T\r\n  Tag = 0\r\n";
  for (int I = 1; I <= 3; ++I)
    Chain += std::string(I * 2, ' ') + "object L" + std::to_string(I) + ": T\r\n" +
             std::string(I * 2 + 2, ' ') +
             "Items = <\r\n item\r\n X = <\r\n item\r\n Y = 1\r\n"
             " end>\r\n end>\r\n";
  // Closes L3, then L2, then L1, leaving L0 open for each variant to finish.
  for (int I = 3; I >= 1; --I) Chain += std::string(I * 2, ' ') + "end\r\n";
  // This variant has a property after the nested objects before L0 closes.
  Texts.push_back(Chain + "  Tag = 9\r\nend");
  // This variant closes L0 right after its nested objects.
  Texts.push_back(Chain + "end\r\n");
  Texts.push_back(Chain);  // unterminated: fails either way
  for (const std::string& Text : Texts) {
    TRecordingParser With, Without;
    Without.SetMemoEnabled(false);
    // ParseObject returns 0 for the failing text, so the end positions compare equal in both
    // outcomes.
    const int EndWith = ParseObject(With, Text);
    EXPECT_EQ(EndWith, ParseObject(Without, Text));
    EXPECT_EQ(With.Calls, Without.Calls);
    EXPECT_EQ(PropNames(With), PropNames(Without));
    EXPECT_EQ(With.NestedObjects(), Without.NestedObjects());
    EXPECT_EQ(With.State().ObjName, Without.State().ObjName);
    std::string A, B;
    // Writing the whole object also compares the output built from the collected parts, not just
    // the parts.
    With.WriteObject(0, A);
    Without.WriteObject(0, B);
    EXPECT_EQ(A, B);
  }
}

}  // namespace
}  // namespace vkr
