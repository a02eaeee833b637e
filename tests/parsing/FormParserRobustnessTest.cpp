// Hostile and damaged form texts: the parser must fail cleanly (or succeed), never crash or
// hang, whatever the text holds.

#include <gtest/gtest.h>

#include <random>

#include "parsing/FormParser.h"
#include "parsing/FormParserTestUtil.h"

namespace vkr {
namespace {

using test::ParseObject;
using test::ReadFormFixture;

// A chain of Depth objects, each nested in the one before, each with one property.
std::string Chain(int Depth) {
  std::string Text;
  for (int I = 0; I < Depth; ++I) Text += "object O" + std::to_string(I) + ": T\r\nTag = 1\r\n";
  for (int I = 0; I < Depth; ++I) Text += "end\r\n";
  return Text;
}

TEST(FormParserRobustness, HundredThousandNestedObjectsFailWithoutCrash) {
  TFormParser Parser;
  const std::string Text = Chain(100000);
  int Pos = 1;
  EXPECT_FALSE(Parser.Parse(Text, "<object>", Pos));
  EXPECT_EQ(Pos, 1);
  EXPECT_TRUE(Parser.DepthExceeded());
  EXPECT_TRUE(Parser.Properties().empty());
  EXPECT_TRUE(Parser.NestedObjects().empty());
  EXPECT_EQ(Parser.State().NestLevel, 0);
  // The same parser still works.
  EXPECT_NE(ParseObject(Parser, Chain(3)), 0);
  EXPECT_EQ(Parser.NestedObjects().size(), 1u);
}

TEST(FormParserRobustness, HundredThousandSiblingsFailWithoutCrash) {
  TFormParser Parser;
  std::string Text = "object A: T\r\n";
  for (int I = 0; I < 100000; ++I) Text += "  object F" + std::to_string(I) + ": TField end\r\n";
  Text += "end\r\n";
  int Pos = 1;
  EXPECT_FALSE(Parser.Parse(Text, "<object>", Pos));
  EXPECT_TRUE(Parser.NestedObjects().empty());
}

TEST(FormParserRobustness, DeepChainWithinTheBoundParsesAndKeepsItsText) {
  TFormParser Parser;
  const std::string Text = Chain(40);
  ASSERT_EQ(ParseObject(Parser, Text), int(Text.size()) + 1);
  EXPECT_EQ(Parser.State().ObjName, "O0");
  ASSERT_EQ(Parser.NestedObjects().size(), 1u);
  // The level-1 text runs from its keyword to its "end", 39 "end" lines in all.
  EXPECT_EQ(Parser.NestedObjects()[0],
            Text.substr(Text.find("object O1"), Text.size() - Text.find("object O1") - 7));
}

TEST(FormParserRobustness, LargeObjectsStayWithinTheDepthBound) {
  // A long script and a dataset with many fields are real; their lists recurse once per
  // element (or two), so the bound must leave room for them.
  std::string Text = "object Script1: TIBScript\r\n  Script.Strings = (";
  for (int I = 0; I < 6000; ++I)
    Text += "\r\n    'insert into t values (" + std::to_string(I) + ");'";
  Text += ")\r\n";
  for (int I = 0; I < 1500; ++I)
    Text += "  object F" + std::to_string(I) + ": TIntegerField end\r\n";
  Text += "end\r\n";
  TFormParser Parser;
  ASSERT_EQ(ParseObject(Parser, Text), int(Text.size()) + 1);
  ASSERT_EQ(Parser.Properties().size(), 1u);
  EXPECT_EQ(Parser.Properties()[0].Lines.size(), 6001u);
  EXPECT_EQ(Parser.NestedObjects().size(), 1500u);
}

TEST(FormParserRobustness, DeeplyNestedCollectionsParse) {
  // Every item of a collection holding a collection: without the memo each level would
  // parse its last item several times over, several to the power of the depth.
  std::string Value;
  const int Depth = 30;
  for (int I = 0; I < Depth; ++I) Value += "<\r\nitem\r\nX = 1\r\nY = ";
  Value += "0";
  for (int I = 0; I < Depth; ++I) Value += "\r\nend>";
  TFormParser Parser;
  ASSERT_NE(ParseObject(Parser, "object A: T\r\n  Items = " + Value + "\r\nend\r\n"), 0);
  ASSERT_EQ(Parser.Properties().size(), 1u);
  EXPECT_EQ(Parser.Properties()[0].Lines.size(), size_t(Depth) * 4 + 1);
}

TEST(FormParserRobustness, LoneKeywordsAndGarbageFail) {
  std::mt19937 Random(12345);
  std::string Garbage(1 << 20, ' ');
  for (char& C : Garbage) C = static_cast<char>(Random() % 256);
  const std::string Texts[] = {
      "object",
      "object ",
      "object " + Garbage,
      "object A: T\r\n" + Garbage,
      "object A: T\r\n  X = " + std::string(200000, '('),
      "object A: T\r\n  X = " + std::string(200000, '<'),
      "object A: T\r\n  X = '" + std::string(200000, 'a'),
      "object A: T\r\n  X = " + std::string(200000, '#'),
      "object A: T\r\n  X = [" + std::string(200000, ','),
      "object A: T\r\n" + std::string(1 << 20, '\n'),
      "object A: T\r\n  X = <" + std::string(1000, '\0') + ">\r\nend",
      std::string(100000, 'o') + "bject A: T end",
  };
  for (const std::string& Text : Texts) {
    TFormParser Parser;
    int Pos = 1;
    EXPECT_FALSE(Parser.Parse(Text, "<object>", Pos)) << Text.substr(0, 40);
    EXPECT_EQ(Pos, 1);
  }
}

TEST(FormParserRobustness, EveryTruncationFailsCleanly) {
  const std::string Full = ReadFormFixture("database.txt");
  const size_t End = Full.rfind("end") + 3;
  TFormParser Parser;
  for (size_t Len = 0; Len < End; ++Len) {
    int Pos = test::KeywordPos(Full);
    if (static_cast<size_t>(Pos) > Len + 1) Pos = 1;
    EXPECT_FALSE(Parser.Parse(Full.substr(0, Len), "<object>", Pos)) << Len;
    EXPECT_TRUE(Parser.Properties().empty());
  }
  EXPECT_NE(ParseObject(Parser, Full.substr(0, End)), 0);
}

TEST(FormParserRobustness, RandomDamageNeverCrashes) {
  const std::string Base =
      ReadFormFixture("all_values.txt") + ReadFormFixture("query_with_fields.txt");
  const char Alphabet[] = "'#<>()[]{}+-.=:, \r\n\tendobjectitem01aZ";
  std::mt19937 Random(7);
  TFormParser Parser;
  for (int Round = 0; Round < 100; ++Round) {
    std::string Text = Base;
    for (int K = 0; K < 3; ++K) {
      const size_t At = Random() % Text.size();
      switch (Random() % 3) {
        case 0:
          Text[At] = Alphabet[Random() % (sizeof(Alphabet) - 1)];
          break;
        case 1:
          Text.erase(At, 1 + Random() % 4);
          break;
        default:
          Text.insert(At, 1, Alphabet[Random() % (sizeof(Alphabet) - 1)]);
      }
    }
    int Pos = 1;
    if (Parser.Parse(Text, "<object>", Pos)) {
      EXPECT_GT(Pos, 1);
      EXPECT_LE(static_cast<size_t>(Pos), Text.size() + 1);
      std::string Out;
      Parser.WriteObject(0, Out);
      EXPECT_FALSE(Out.empty());
    } else {
      EXPECT_EQ(Pos, 1);
      EXPECT_TRUE(Parser.Properties().empty());
    }
  }
}

}  // namespace
}  // namespace vkr
