// The grammar engine passes over alternatives that cannot start at the current character; the
// results must be those of trying them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsing/LL1Parser.h"

namespace vkr {
namespace {

int ParseEnd(TLL1Parser& Parser, const std::string& Text, const std::string& Start) {
  int Pos = 1;
  return Parser.Parse(Text, Start, Pos) ? Pos : 0;
}

TEST(LL1ParserStartSets, LiteralsStartWithEitherLetterCase) {
  // "<w>" (tried first: alternatives of one kind go in descending order) would be passed over
  // for "END" if its set held only the lower-case letter, and the one-character "<n>" would
  // match instead.
  TLL1Parser Parser(ParseStateClass());
  Parser.AddRule("<s>-<w>|<n>");
  Parser.AddRule("<w>-end");
  Parser.AddRule("<n>-<*char>");
  for (const std::string Text : {"END", "end", "End"}) EXPECT_EQ(ParseEnd(Parser, Text, "<s>"), 4);
  EXPECT_EQ(ParseEnd(Parser, "Q", "<s>"), 2);
  EXPECT_EQ(ParseEnd(Parser, "9", "<s>"), 0);
  EXPECT_EQ(ParseEnd(Parser, "", "<s>"), 0);
}

TEST(LL1ParserStartSets, SkippedAttemptsStillCountAgainstTheDepthBound) {
  // "<z>" is tried first and fails on "x" two rule calls deep ("<z>", then "<b>"); a parse
  // that fails for depth when it tries "<z>" must still fail when "<z>" is passed over.
  TLL1Parser Parser(ParseStateClass());
  Parser.AddRule("<s>-<z>|<c>");
  Parser.AddRule("<z>-<b>");
  Parser.AddRule("<b>-y");
  Parser.AddRule("<c>-x");
  Parser.SetMaxDepth(2);
  EXPECT_EQ(ParseEnd(Parser, "x", "<s>"), 0);
  EXPECT_TRUE(Parser.DepthExceeded());
  Parser.SetMaxDepth(3);
  EXPECT_EQ(ParseEnd(Parser, "x", "<s>"), 2);
  EXPECT_FALSE(Parser.DepthExceeded());
  EXPECT_EQ(ParseEnd(Parser, "y", "<s>"), 2);
}

TEST(LL1ParserStartSets, RulesAddedAfterAParseAreUsed) {
  TLL1Parser Parser(ParseStateClass());
  Parser.AddRule("<s>-<a>");
  Parser.AddRule("<a>-a");
  EXPECT_EQ(ParseEnd(Parser, "a", "<s>"), 2);
  Parser.AddRule("<t>-<a>|<b>");
  Parser.AddRule("<b>-b");
  EXPECT_EQ(ParseEnd(Parser, "b", "<t>"), 2);
  EXPECT_EQ(ParseEnd(Parser, "a", "<t>"), 2);
}

}  // namespace
}  // namespace vkr
