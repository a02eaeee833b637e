/*
 * TParser's tokenizing is tested here. ReadAll drains GetNext until tkEnd, pairing each code with
 * its Token text. SqlLikeParser configures the base class with a sorted symbol table and the set
 * of characters that start a symbol, a keyword table and a block comment, and overrides the letter
 * and inline-comment predicates. The tests cover the base scanner, longest-match symbols,
 * case-insensitive keywords, unterminated strings, restarting with SetText and ToBegin, and Seek
 * matching a fresh parser on the rest of the text.
 */
#include "platform/Parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vkr {
namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// The loop stops before storing tkEnd, so expected lists contain real tokens only.
Tokens ReadAll(TParser& p) {
  Tokens out;
  for (int code = p.GetNext(); code != tkEnd; code = p.GetNext())
    out.emplace_back(code, std::string(p.Token()));
  return out;
}

// A tokenizer shaped like an SQL scanner: multi-character symbols, a keyword, "--" comments
// and no letters above 127.
class SqlLikeParser : public TParser {
 public:
  explicit SqlLikeParser(std::string Text) : TParser(std::move(Text)) {
    // Each table is built once, on the first construction, and shared by every instance, so the
    // pointers handed to SetSymbols and SetKeywords outlive any parser.
    static const TIntValueStringList* symbols = [] {
      static TIntValueStringList t;
      t.Add(":", 1);
      t.Add(":=", 2);
      t.Add("<", 3);
      t.Add("<>", 4);
      t.Add("<<=", 5);
      t.Sort();
      return &t;
    }();
    static const TIntValueStringList* keywords = [] {
      static TIntValueStringList t;
      t.Add("SELECT", 10);
      t.Sort();
      return &t;
    }();
    // Only characters in this set start a symbol lookup; ':' and '<' are the first characters of
    // all five entries.
    TCharSet start;
    start.set(':');
    start.set('<');
    SetSymbols(symbols, start);
    SetKeywords(keywords);
    SetComment("/*", "*/");
  }
  // Limiting letters to codes below 128 makes byte 0xE9 a tkChar of its own, which splits "x\xE9y"
  // into three tokens.
  bool IsAlpha(unsigned char C) const override { return C < 128 && TParser::IsAlpha(C); }
  bool IsInlineComment(unsigned char C, size_t Pos) const override {
    // "--" starts a comment only when a second '-' follows; the bounds check stops a lone '-' at
    // the very end from reading past the text.
    return C == '-' && Pos + 1 < Text().size() && Text()[Pos + 1] == '-';
  }
};

TEST(Parser, BaseSkipsBlanksAndCommentsAndReadsStringsWithoutQuotes) {
  TParser p("a1 // note\n  \"x y\" 'it''s' 42 ;");
  EXPECT_EQ(ReadAll(p), (Tokens{{tkIdent, "a1"},
                                {tkString, "x y"},
                                {tkString, "it's"},
                                {tkNumber, "42"},
                                {tkSymbol, ";"}}));
}

TEST(Parser, LongestSymbolWinsAndKeywordsIgnoreCase) {
  // "<<=" is taken whole as code 5, while "<e" has no entry beyond '<' and gives code 3; "select"
  // matches SELECT as code 10 and keeps its own spelling, but "Selected" stays an identifier.
  SqlLikeParser p("a:=b<>c<<=d<e:f select Selected");
  EXPECT_EQ(ReadAll(p), (Tokens{{tkIdent, "a"},
                                {2, ":="},
                                {tkIdent, "b"},
                                {4, "<>"},
                                {tkIdent, "c"},
                                {5, "<<="},
                                {tkIdent, "d"},
                                {3, "<"},
                                {tkIdent, "e"},
                                {1, ":"},
                                {tkIdent, "f"},
                                {10, "select"},
                                {tkIdent, "Selected"}}));
}

TEST(Parser, OverriddenPredicatesAndCommentsShapeTheTokens) {
  SqlLikeParser p("x\xE9y -- gone\n/* also\ngone */z");
  EXPECT_EQ(ReadAll(p), (Tokens{{tkIdent, "x"}, {tkChar, "\xE9"}, {tkIdent, "y"}, {tkIdent, "z"}}));
}

TEST(Parser, StringLiteralsWithoutQuotes) {
  struct Case {
    const char* text;
    const char* content;
  } cases[] = {
      {"'abc'", "abc"},     {"''", ""},
      {"'a''b'''", "a'b'"}, {"'open\nnext", "open"},  // unterminated: ends before the line break
      {"'open", "open"},    {"'", ""},
  };
  for (const Case& c : cases) {
    TParser p(c.text);
    EXPECT_EQ(p.GetNext(), tkString) << c.text;
    EXPECT_EQ(p.Token(), c.content) << c.text;
  }
}

TEST(Parser, SetTextRestartsAndKeepsTheConfiguration) {
  SqlLikeParser p("a b");
  std::string tok;
  EXPECT_EQ(p.GetNext(tok), tkIdent);
  EXPECT_EQ(p.GetNext(tok), tkIdent);
  // PrevPos is the offset where the last token began: "b" at 2 here, ":=" at 7 in "SELECT :=".
  EXPECT_EQ(p.PrevPos(), 2u);
  p.SetText("SELECT :=");
  EXPECT_EQ(p.GetNext(tok), 10);
  EXPECT_EQ(p.PrevPos(), 0u);
  EXPECT_EQ(p.GetNext(tok), 2);
  EXPECT_EQ(p.PrevPos(), 7u);
  EXPECT_EQ(p.GetNext(tok), tkEnd);
  EXPECT_EQ(tok, "");
  // Once the text is used up, GetNext keeps returning tkEnd with an empty token.
  EXPECT_EQ(p.GetNext(tok), tkEnd);
  p.ToBegin();
  EXPECT_EQ(p.GetNext(tok), 10);
}

TEST(Parser, SeekResumesAsIfTheTextBeganThereWithOffsetsIntoTheWholeText) {
  const std::string text = "a := 'x y' -- c\nSELECT b";
  // Offsets go two past the end; these clamp to text.size(), where both parsers are at the end.
  for (size_t at = 0; at <= text.size() + 2; ++at) {
    SqlLikeParser whole(text);
    whole.GetNext();  // somewhere else first
    whole.Seek(at);
    const size_t from = std::min(at, text.size());
    SqlLikeParser rest(text.substr(from));
    for (;;) {
      const int code = whole.GetNext();
      ASSERT_EQ(code, rest.GetNext()) << at;
      EXPECT_EQ(whole.Token(), rest.Token()) << at;
      // Offsets after Seek count from the start of the whole text, so they run ahead of the fresh
      // parser's by from.
      EXPECT_EQ(whole.PrevPos(), rest.PrevPos() + from) << at;
      if (code == tkEnd) break;
    }
  }
}

}  // namespace
}  // namespace vkr
