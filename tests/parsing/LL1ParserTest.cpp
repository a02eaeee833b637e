/*
 * Tests for TLL1Parser, covering AddRule's reading of rule texts (name, separator, "|"
 * alternatives, backslash escapes, lower-casing), PrepareGrammar's rewriting of rules (inlining
 * empty alternatives, unrolling a rule's own recursion, ordering the trials) and Parse. Parse
 * matches from a 1-based position, backtracks between alternatives and leaves Pos unchanged on
 * failure. TTraceParser overrides the terminal and nonterminal hooks and BeforeParse/AfterParse to
 * record call order and count matched terminals. The count lives in TCountState, whose Assign
 * copies it, so a rolled-back alternative visibly loses its count. Further tests cover the
 * recursion depth bound and a text parsed in place that must not be kept after the call.
 */
#include "parsing/LL1Parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vkr {
namespace {

using Alts = std::vector<std::string>;

std::unique_ptr<TLL1Parser> MakeParser(const std::vector<std::string>& Rules) {
  // Each rule text is added in order, so a malformed one throws out of this helper.
  auto Parser = std::make_unique<TLL1Parser>(ParseStateClass());
  for (const std::string& R : Rules) Parser->AddRule(R);
  return Parser;
}

// Parses Text from position 1; returns the end position, or 0 when the parse fails.
int ParseEnd(TLL1Parser& Parser, const std::string& Text, const std::string& Start) {
  // Parse moves Pos only on success, so returning Pos or 0 distinguishes the end position from a
  // failure.
  int Pos = 1;
  return Parser.Parse(Text, Start, Pos) ? Pos : 0;
}

TEST(LL1ParserRules, SplitsAlternativesAndEscapes) {
  struct Case {
    std::string Rule;
    std::string Name;
    Alts Expected;
  };
  // A trailing "|" adds an empty alternative, while a bare separator adds none. Names are
  // lower-cased. A backslash with a decimal code gives that character, with codes above 255 taken
  // modulo 256. "\|" keeps a bar inside an alternative, and "\\" gives one backslash.
  const Case Cases[] = {
      {"<sign>-+|-|", "<sign>", {"+", "-", ""}},
      {"<a>-|x||", "<a>", {"", "x", "", ""}},
      {"<a>-", "<a>", {}},
      // Escapes resolve after lower-casing, so a code can give an upper-case character.
      {"<Collection>-\\60<empty_delim>X\\62", "<collection>", {"<<empty_delim>x>"}},
      {"<a>:\\65\\|b|\\\\", "<a>", {"A|b", "\\"}},
      {"<a>-\\321x", "<a>", {std::string(1, char(321 % 256)) + "x"}},
  };
  for (const Case& C : Cases) {
    auto ParserPtr = MakeParser({C.Rule});
    TLL1Parser& Parser = *ParserPtr;
    const Alts* Got = Parser.Alternatives(C.Name);
    ASSERT_NE(Got, nullptr) << C.Rule;
    EXPECT_EQ(*Got, C.Expected) << C.Rule;
  }
}

TEST(LL1ParserRules, MalformedRulesRaise) {
  // Missing separator, missing closing ">", missing opening "<", and a bracket never closed.
  for (const std::string Rule : {"<a>", "<abc", "ab", "<a-b|c"}) {
    TLL1Parser Parser(ParseStateClass());
    try {
      Parser.AddRule(Rule);
      ADD_FAILURE() << "no error for " << Rule;
    } catch (const EGrammarError& E) {
      EXPECT_STREQ(E.what(), "Cannot add rule. Invalid rule format.") << Rule;
    }
  }
}

// The throw comes after the name and the alternatives before the bad one were stored, so the rule
// stays with only "x" and the "y" is lost.
TEST(LL1ParserRules, BackslashAtEndRaisesAfterAddingTheName) {
  TLL1Parser Parser(ParseStateClass());
  EXPECT_THROW(Parser.AddRule("<a>-x|y\\"), EGrammarError);
  ASSERT_NE(Parser.Alternatives("<a>"), nullptr);
  EXPECT_EQ(*Parser.Alternatives("<a>"), Alts{"x"});
}

// Texts too short to hold a rule are ignored without error. Names compare without regard to case,
// so "<A>" duplicates "<a>", throws, and leaves the first rule as it was.
TEST(LL1ParserRules, ShortTextIgnoredAndDuplicateRejected) {
  TLL1Parser Parser(ParseStateClass());
  Parser.AddRule("<");
  Parser.AddRule("");
  EXPECT_TRUE(Parser.RuleNames().empty());
  Parser.AddRule("<a>-x");
  EXPECT_THROW(Parser.AddRule("<A>-y"), EGrammarError);
  EXPECT_EQ(*Parser.Alternatives("<a>"), Alts{"x"});
}

TEST(LL1ParserPrepare, InlinesEmptyAlternativesAndOrdersTrials) {
  // "<sign>" has an empty alternative, so PrepareGrammar copies each of its choices into "<int>",
  // including none at all, and drops the empty choice from "<sign>" itself.
  auto ParserPtr = MakeParser({"<int>-<sign><*digits>", "<sign>-+|-|"});
  TLL1Parser& Parser = *ParserPtr;
  Parser.PrepareGrammar();
  EXPECT_EQ(*Parser.Alternatives("<int>"), (Alts{"-<*digits>", "+<*digits>", "<*digits>"}));
  EXPECT_EQ(*Parser.Alternatives("<sign>"), (Alts{"-", "+"}));
}

TEST(LL1ParserPrepare, UnrollsOwnRecursionOnceAndCombinesSeveralUses) {
  // Inside "a,<l>", "<l>" is replaced once by its own alternatives "a", "a,<l>" and empty, giving
  // "a,a", "a,a,<l>" and "a,". In "<p>" each optional "<o>" doubles the forms, giving four,
  // longest first.
  auto ParserPtr = MakeParser({"<l>-a|a,<l>|", "<p>-<o>x<o>", "<o>-y|"});
  TLL1Parser& Parser = *ParserPtr;
  Parser.PrepareGrammar();
  EXPECT_EQ(*Parser.Alternatives("<l>"), (Alts{"a,a,<l>", "a,a", "a,", "a"}));
  EXPECT_EQ(*Parser.Alternatives("<p>"), (Alts{"yxy", "yx", "xy", "x"}));
}

TEST(LL1ParserPrepare, OrdersLiteralThenTerminalThenNonterminalThenDescending) {
  // "_" folds above the letters, so it sorts first in descending order.
  auto ParserPtr = MakeParser({"<r>-<n>|<*digits>|b|<n><n>|<*char>|a|_|<m>", "<n>-n", "<m>-m"});
  TLL1Parser& Parser = *ParserPtr;
  Parser.PrepareGrammar();
  // Literals come first, in descending order ("_", "b", "a"). Built-in terminals follow
  // ("<*digits>" before "<*char>"), then nonterminals ("<n><n>", "<n>", then "<m>").
  EXPECT_EQ(*Parser.Alternatives("<r>"),
            (Alts{"_", "b", "a", "<*digits>", "<*char>", "<n><n>", "<n>", "<m>"}));
}

TEST(LL1ParserParse, MatchesWithoutRegardToCaseForNamesAndLiterals) {
  auto ParserPtr = MakeParser({"<keyword>-object|inherited|inline"});
  TLL1Parser& Parser = *ParserPtr;
  for (const std::string Text : {"OBJECT", "Object", "object", "InHerited"})
    EXPECT_EQ(ParseEnd(Parser, Text, "<KEYWORD>"), int(Text.size()) + 1) << Text;
  // A mere prefix of a literal fails.
  EXPECT_EQ(ParseEnd(Parser, "objec", "<keyword>"), 0);
}

TEST(LL1ParserParse, BuiltInTerminalsAreCaseExact) {
  auto ParserPtr = MakeParser({"<h>-<*hexs>", "<c>-<*char>x", "<s>-'<*symbols>'"});
  TLL1Parser& Parser = *ParserPtr;
  // "<*hexs>" takes both letter cases and stops before "g", so the end is position 5.
  EXPECT_EQ(ParseEnd(Parser, "0aF9g", "<h>"), 5);
  // The literal "x" still matches "X" without regard to case. Only the built-in terminals are case
  // exact.
  EXPECT_EQ(ParseEnd(Parser, "_X", "<c>"), 3);
  EXPECT_EQ(ParseEnd(Parser, "1x", "<c>"), 0);
  // Symbols take line breaks and blanks, everything but the apostrophe.
  EXPECT_EQ(ParseEnd(Parser, "'a b\r\n#'", "<s>"), 9);
  // "<*symbols>" needs at least one character, so an empty quoted string fails.
  EXPECT_EQ(ParseEnd(Parser, "''", "<s>"), 0);
  // An unknown built-in name matches nothing.
  auto UnknownPtr = MakeParser({"<u>-<*nothing>|z"});
  TLL1Parser& Unknown = *UnknownPtr;
  EXPECT_EQ(ParseEnd(Unknown, "z", "<u>"), 2);
  EXPECT_EQ(ParseEnd(Unknown, "a", "<u>"), 0);
}

TEST(LL1ParserParse, MultiTerminalDoesNotGiveBack) {
  auto ParserPtr = MakeParser({"<n>-<*digits>1"});
  TLL1Parser& Parser = *ParserPtr;
  // "<*digits>" takes all of "121", leaving nothing for the literal "1", and no digit is given
  // back. A blank is not skipped either.
  EXPECT_EQ(ParseEnd(Parser, "121", "<n>"), 0);
  EXPECT_EQ(ParseEnd(Parser, "12 1", "<n>"), 0);
  auto SinglePtr = MakeParser({"<n>-<*digit>1"});
  TLL1Parser& Single = *SinglePtr;
  // "<*digit>" takes exactly one digit, so the literal "1" then matches.
  EXPECT_EQ(ParseEnd(Single, "21", "<n>"), 3);
}

TEST(LL1ParserParse, PrefixMatchAndStartPosition) {
  auto ParserPtr = MakeParser({"<w>-<*char><*chars_or_digits>|<*char>"});
  TLL1Parser& Parser = *ParserPtr;
  // Position 3 is "a", and the word "ab1" ends before the blank at position 6. Starting on that
  // blank matches nothing and leaves Pos at 6.
  int Pos = 3;
  EXPECT_TRUE(Parser.Parse("  ab1 cd", "<w>", Pos));
  EXPECT_EQ(Pos, 6);
  Pos = 6;
  EXPECT_FALSE(Parser.Parse("  ab1 cd", "<w>", Pos));
  EXPECT_EQ(Pos, 6);
  // Positions outside the text fail without touching memory outside it.
  for (int Bad : {0, -5, 10, 1000}) {
    Pos = Bad;
    EXPECT_FALSE(Parser.Parse("  ab1 cd", "<w>", Pos));
    EXPECT_EQ(Pos, Bad);
  }
}

TEST(LL1ParserParse, LiteralLessThanFromEscape) {
  // The escapes give literal "<" and ">" around "<d>", so they never form a nonterminal name.
  auto ParserPtr = MakeParser({"<c>-\\60<d>\\62", "<d>-<*delim>|"});
  TLL1Parser& Parser = *ParserPtr;
  // "<d>" can be empty: "<<d>>" and "<>" must both treat the outer brackets as literals.
  Parser.PrepareGrammar();
  // With empty "<d>" inlined, the literal-only "<>" sorts ahead of the form with a terminal.
  EXPECT_EQ(*Parser.Alternatives("<c>"), (Alts{"<>", "<<*delim>>"}));
  EXPECT_EQ(ParseEnd(Parser, "<>", "<c>"), 3);
}

TEST(LL1ParserParse, UnknownNonterminalRaisesOnlyWhenReached) {
  auto ParserPtr = MakeParser({"<a>-x<missing>|y"});
  TLL1Parser& Parser = *ParserPtr;
  // The "y" alternative never reaches "<missing>", so the unknown name goes unnoticed.
  EXPECT_EQ(ParseEnd(Parser, "y", "<a>"), 2);
  try {
    ParseEnd(Parser, "x", "<a>");
    ADD_FAILURE() << "no error";
  } catch (const EGrammarError& E) {
    EXPECT_STREQ(E.what(), "Unknown nonterminal: <missing>");
  }
  // An unknown start name throws as well.
  EXPECT_THROW(ParseEnd(Parser, "x", "<nothere>"), EGrammarError);
}

// A parser whose state counts the terminals matched, to watch rollback and hook order.
class TCountState : public TParseState {
 public:
  using TParseState::TParseState;
  // State snapshots and rollbacks go through Assign, so Count has to be copied here for a failed
  // alternative to lose the terminals it counted.
  void Assign(const TParseState& Source) override {
    TParseState::Assign(Source);
    Count = static_cast<const TCountState&>(Source).Count;
  }
  int Count = 0;
};

class TTraceParser : public TLL1Parser {
 public:
  // The parser creates its state from this class, which makes the downcast in Counter valid.
  TTraceParser() : TLL1Parser(MakeParseStateClass<TCountState>()) {}
  TCountState& Counter() { return static_cast<TCountState&>(State()); }
  std::vector<std::string> Trace;
  bool FlipResult = false;

 protected:
  bool ParseNonterminal(const std::string& Name) override {
    // Entry and exit are logged with the position, with "+" or "-" for the result.
    Trace.push_back("N" + Name + "@" + std::to_string(State().Pos));
    const bool R = TLL1Parser::ParseNonterminal(Name);
    Trace.push_back(std::string(R ? "+" : "-") + Name + "@" + std::to_string(State().Pos));
    return R;
  }
  bool ParseTerminal(const std::string& Name) override {
    const bool R = TLL1Parser::ParseTerminal(Name);
    // Only successful terminal matches are counted.
    if (R) ++Counter().Count;
    return R;
  }
  void BeforeParse() override { Trace.push_back("before"); }
  // The result arrives by reference, so the hook can override the outcome of the whole parse.
  void AfterParse(bool& Result) override {
    Trace.push_back("after");
    if (FlipResult) Result = !Result;
  }
};

TEST(LL1ParserParse, FailedAlternativeRestoresSubclassStateAndHooksRunInOrder) {
  TTraceParser Parser;
  Parser.AddRule("<s>-<a>;|<a>.");
  Parser.AddRule("<a>-<*digits><*char>");
  int Pos = 1;
  ASSERT_TRUE(Parser.Parse("12x.", "<s>", Pos));
  EXPECT_EQ(Pos, 5);
  // Two terminals of the second alternative; the first alternative's two were rolled back.
  EXPECT_EQ(Parser.Counter().Count, 2);
  // "<a>" is parsed twice from position 1: first for the ";" alternative, which then fails, and
  // again for the "." one. Hook order is "before", the nonterminals, then "after".
  const std::vector<std::string> Expected = {"before", "N<s>@1", "N<a>@1", "+<a>@4",
                                             "N<a>@1", "+<a>@4", "+<s>@5", "after"};
  EXPECT_EQ(Parser.Trace, Expected);
}

TEST(LL1ParserParse, AfterParseMayChangeTheResult) {
  TTraceParser Parser;
  Parser.AddRule("<s>-x");
  Parser.FlipResult = true;
  int Pos = 1;
  // "x" matches, but the flip reports failure and Pos stays at 1. "y" fails, but the flip reports
  // success with Pos still unmoved.
  EXPECT_FALSE(Parser.Parse("x", "<s>", Pos));
  EXPECT_EQ(Pos, 1);
  EXPECT_TRUE(Parser.Parse("y", "<s>", Pos));
  EXPECT_EQ(Pos, 1);  // the state never moved
}

TEST(LL1ParserParse, DepthBoundFailsLikeAMismatch) {
  // Left recursion would call itself forever; the bound turns it into a failed parse.
  TTraceParser Left;
  // "<l>" calls itself before consuming anything, so only the depth bound stops it.
  Left.AddRule("<l>-<l>x|y");
  int Pos = 1;
  EXPECT_FALSE(Left.Parse("xx", "<l>", Pos));
  EXPECT_TRUE(Left.DepthExceeded());
  // No terminal ever matched, since every trial of "<l>" first recursed into itself.
  EXPECT_EQ(Left.Counter().Count, 0);

  auto NestPtr = MakeParser({"<p>-(<p>)|x"});
  TLL1Parser& Nest = *NestPtr;
  const std::string Deep = std::string(50, '(') + "x" + std::string(50, ')');
  // 50 parentheses plus the inner "x" need 51 nested "<p>". A bound of 51 allows that and a bound
  // of 50 does not.
  Nest.SetMaxDepth(51);
  EXPECT_EQ(ParseEnd(Nest, Deep, "<p>"), int(Deep.size()) + 1);
  EXPECT_FALSE(Nest.DepthExceeded());
  Nest.SetMaxDepth(50);
  EXPECT_EQ(ParseEnd(Nest, Deep, "<p>"), 0);
  EXPECT_TRUE(Nest.DepthExceeded());
  // The parser is usable again afterwards.
  EXPECT_EQ(ParseEnd(Nest, "(x)", "<p>"), 4);
}

TEST(LL1ParserParse, DeepTextWithinDefaultBoundDoesNotOverflow) {
  auto NestPtr = MakeParser({"<p>-(<p>)|x"});
  TLL1Parser& Nest = *NestPtr;
  // kDefaultMaxDepth - 1 parentheses need kDefaultMaxDepth levels, exactly the default bound, and
  // one more pair exceeds it.
  const int Depth = TLL1Parser::kDefaultMaxDepth - 1;
  const std::string Deep = std::string(Depth, '(') + "x" + std::string(Depth, ')');
  EXPECT_EQ(ParseEnd(Nest, Deep, "<p>"), int(Deep.size()) + 1);
  const std::string TooDeep = "(" + Deep + ")";
  EXPECT_EQ(ParseEnd(Nest, TooDeep, "<p>"), 0);
}

// A text parsed in place may be gone by the next Parse: a later Parse of a text with the same
// bytes must take its own copy instead of comparing with (or reading) the one that is gone.
TEST(LL1ParserText, ParsesTheCallersTextInPlaceAndForgetsIt) {
  auto Parser = MakeParser({"<w>-<*char><*chars_or_digits>|<*char>"});
  int Pos = 1;
  {
    const std::string Gone = "abc def";
    // With a TTextView, Parse reads the caller's buffer itself, as Text().data() shows.
    ASSERT_TRUE(Parser->Parse(TTextView{Gone}, "<w>", Pos));
    EXPECT_EQ(Pos, 4);
    EXPECT_EQ(Parser->Text().data(), Gone.data());
    Pos = 5;
    // ParseAgain parses the stored text again from the new position without taking the text again.
    ASSERT_TRUE(Parser->ParseAgain("<w>", Pos));
    EXPECT_EQ(Pos, 8);
  }
  const std::string Same = "abc def";
  // The bytes equal the destroyed text's, but the parser must copy this text rather than reuse the
  // old view.
  EXPECT_EQ(ParseEnd(*Parser, Same, "<w>"), 4);
  EXPECT_NE(Parser->Text().data(), Same.data());  // a copy of its own
  EXPECT_EQ(Parser->Text(), Same);
}

}  // namespace
}  // namespace vkr
