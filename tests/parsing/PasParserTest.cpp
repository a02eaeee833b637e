/*
 * Checks the Pascal scanner TPasParser: its symbol and keyword tables, its character classes, and
 * the token stream GetNext yields for header lines, strings, comments and odd bytes. Each GetNext
 * returns a code and leaves the token's text in Token() and its start offset in PrevPos(). Scan
 * runs that loop until tkEnd and collects the pairs. The text is either an owned string or a
 * TTextView into the caller's buffer, and SetText swaps between the two between scans.
 */
#include "parsing/PasParser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vkr {
namespace {

using namespace std::string_literals;
using Tokens = std::vector<std::pair<int, std::string>>;

// Collects every (code, text) pair before tkEnd, which is not itself recorded. With keepQuotes
// false, string tokens come back without their outer quotes. Token() is copied so that each pair
// owns its text.
Tokens Scan(const std::string& text, bool keepQuotes = true) {
  TPasParser p(text);
  p.KeepStringQuotes = keepQuotes;
  Tokens out;
  for (int code = p.GetNext(); code != tkEnd; code = p.GetNext())
    out.emplace_back(code, std::string(p.Token()));
  return out;
}

// A symbol's code is its 1-based position in symbols, so "#" at index 2 has code 3, "(" code 7,
// ")" code 8, "+" code 10 and "/" code 14. The later tests use these literal codes. The start set
// also holds '_' and the quote, yet these scan as an identifier and a string.
TEST(PasParser, TablesHoldTheSymbolsAndKeywords) {
  const std::string symbols = "!\"#%&'()*+,-./:;<=>?@[\\]^_`";
  const TIntValueStringList& table = TPasParser::SymbolTable();
  ASSERT_EQ(table.Count(), 27u);
  EXPECT_TRUE(table.Sorted());
  TCharSet expected;
  for (size_t i = 0; i < symbols.size(); ++i) {
    int code = 0;
    EXPECT_TRUE(table.Find(symbols.substr(i, 1), code));
    EXPECT_EQ(code, static_cast<int>(i) + 1) << symbols[i];
    expected.set(static_cast<unsigned char>(symbols[i]));
  }
  EXPECT_EQ(TPasParser::SymbolStartChars(), expected);

  const TIntValueStringList& kw = TPasParser::KeywordTable();
  ASSERT_EQ(kw.Count(), 6u);
  const std::pair<const char*, int> keywords[] = {{"END", kwEnd},       {"INHERITED", kwInherited},
                                                  {"INLINE", kwInline}, {"ITEM", kwItem},
                                                  {"OBJECT", kwObject}, {"USES", kwUses}};
  for (auto [key, code] : keywords) {
    int found = 0;
    EXPECT_TRUE(kw.Find(key, found)) << key;
    EXPECT_EQ(found, code) << key;
  }
}

// Hex letters and '$' count as number characters, yet a word that starts with one, such as
// "DBTables", still scans as an identifier. '$' is not a symbol character, while '{', '|', '}' and
// '~' are symbol characters although the table has no entry for them.
TEST(PasParser, CharacterClasses) {
  TPasParser p("");
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<unsigned char>(c);
    const bool symbol = (c >= '!' && c <= '/' && c != '$') || (c >= ':' && c <= '@') ||
                        std::string("[\\]^`{|}~").find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(p.IsSymbolChar(ch), symbol) << c;
    const bool number =
        c == '$' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    EXPECT_EQ(p.IsNumberChar(ch), number) << c;
    EXPECT_EQ(p.IsStringQuoteChar(ch), c == '\'') << c;
  }
}

// At the end, the out-parameter is emptied rather than left holding its old text, and later calls
// keep returning tkEnd.
TEST(PasParser, EmptyTextEndsAtOnce) {
  TPasParser p("");
  std::string tok = "stale";
  EXPECT_EQ(p.GetNext(tok), tkEnd);
  EXPECT_EQ(tok, "");
  EXPECT_EQ(p.GetNext(tok), tkEnd);
}

TEST(PasParser, FormHeaderLine) {
  TPasParser p("object Query1: TQuery");
  std::string tok;
  EXPECT_EQ(p.GetNext(tok), kwObject);
  EXPECT_EQ(p.PrevPos(), 0u);
  EXPECT_EQ(Scan("object Query1: TQuery"), (Tokens{{kwObject, "object"},
                                                   {tkBlank, " "},
                                                   {tkIdent, "Query1"},
                                                   {symColon, ":"},
                                                   {tkBlank, " "},
                                                   {tkIdent, "TQuery"}}));
}

// Case is ignored, but the whole identifier must match. A trailing letter or digit, a leading
// underscore, a longer word or a prefix each leave a plain identifier, and the token keeps its
// source spelling.
TEST(PasParser, KeywordsIgnoreCaseButOnlyAsWholeWords) {
  const std::pair<const char*, int> cases[] = {
      {"object", kwObject}, {"Object", kwObject}, {"OBJECT", kwObject}, {"oBjEcT", kwObject},
      {"objects", tkIdent}, {"object1", tkIdent}, {"_object", tkIdent}, {"inherited", kwInherited},
      {"Inline", kwInline}, {"item", kwItem},     {"end", kwEnd},       {"uses", kwUses},
      {"used", tkIdent},    {"Tobject", tkIdent}, {"objec", tkIdent},
  };
  for (auto [text, code] : cases) EXPECT_EQ(Scan(text), (Tokens{{code, text}})) << text;
}

TEST(PasParser, UsesClauseAndAssignment) {
  EXPECT_EQ(Scan("uses DBTables,Forms;"), (Tokens{{kwUses, "uses"},
                                                  {tkBlank, " "},
                                                  {tkIdent, "DBTables"},
                                                  {symComma, ","},
                                                  {tkIdent, "Forms"},
                                                  {symSemicolon, ";"}}));
  // There is no ":=" token: the colon and the equals sign come back as two symbols.
  EXPECT_EQ(Scan("a:=b"),
            (Tokens{{tkIdent, "a"}, {symColon, ":"}, {symEquals, "="}, {tkIdent, "b"}}));
}

TEST(PasParser, StringsAreOneTokenWithOrWithoutQuotes) {
  // A doubled quote inside a literal does not end it, so the whole quoted run is one tkString. In
  // the next case, KeepStringQuotes false drops only the outer pair of quotes.
  EXPECT_EQ(Scan("s := 'It''s a TQuery';"), (Tokens{{tkIdent, "s"},
                                                    {tkBlank, " "},
                                                    {symColon, ":"},
                                                    {symEquals, "="},
                                                    {tkBlank, " "},
                                                    {tkString, "'It''s a TQuery'"},
                                                    {symSemicolon, ";"}}));
  EXPECT_EQ(Scan("DatabaseName = 'DBDEMOS'", false), (Tokens{{tkIdent, "DatabaseName"},
                                                             {tkBlank, " "},
                                                             {symEquals, "="},
                                                             {tkBlank, " "},
                                                             {tkString, "DBDEMOS"}}));
  // Character codes between literals are symbols and numbers, not part of a literal.
  EXPECT_EQ(Scan("'a'#13#10'b'"), (Tokens{{tkString, "'a'"},
                                          {3, "#"},
                                          {tkNumber, "13"},
                                          {3, "#"},
                                          {tkNumber, "10"},
                                          {tkString, "'b'"}}));
}

// A quote inside a brace comment opens no string, and a brace inside (* *) opens nothing. A line
// comment stops before the line break, which becomes a blank token, and an unterminated comment
// runs to the end of the text. A lone '/' or '(' that starts no comment is an ordinary symbol.
TEST(PasParser, CommentsAreOneTokenWithTheirDelimiters) {
  const std::pair<std::string, Tokens> cases[] = {
      {"{ a TTable }x", {{tkComment, "{ a TTable }"}, {tkIdent, "x"}}},
      {"{$R *.DFM}", {{tkComment, "{$R *.DFM}"}}},
      {"{ it's }'s'", {{tkComment, "{ it's }"}, {tkString, "'s'"}}},
      {"(* TQuery { *)x", {{tkComment, "(* TQuery { *)"}, {tkIdent, "x"}}},
      {"// don't\r\nx", {{tkComment, "// don't"}, {tkBlank, "\r\n"}, {tkIdent, "x"}}},
      {"{ open TQuery", {{tkComment, "{ open TQuery"}}},  // unterminated: to the end
      {"(* open", {{tkComment, "(* open"}}},
      {"//", {{tkComment, "//"}}},
      {"a/b", {{tkIdent, "a"}, {14, "/"}, {tkIdent, "b"}}},
      {"(a)", {{7, "("}, {tkIdent, "a"}, {8, ")"}}},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(Scan(text), tokens) << text;
}

// '$' begins a number even when nothing follows it. Bytes above 0x7F are identifier characters at
// the start of a word or inside it, and NUL is blank. A string with no closing quote stops at the
// line break. 0x7F is in no class and comes back as tkChar, and symbols without a table entry come
// back as tkSymbol.
TEST(PasParser, UnusualCharacters) {
  const std::pair<std::string, Tokens> cases[] = {
      {"$FF+1", {{tkNumber, "$FF"}, {10, "+"}, {tkNumber, "1"}}},
      {"$", {{tkNumber, "$"}}},
      {"_", {{tkIdent, "_"}}},
      {"_Query", {{tkIdent, "_Query"}}},
      {"} | ~",
       {{tkSymbol, "}"}, {tkBlank, " "}, {tkSymbol, "|"}, {tkBlank, " "}, {tkSymbol, "~"}}},
      {"TQuery\xC3\xA9", {{tkIdent, "TQuery\xC3\xA9"}}},  // a non-ASCII letter keeps it whole
      {"\xE9TQuery", {{tkIdent, "\xE9TQuery"}}},
      {"a\0b"s, {{tkIdent, "a"}, {tkBlank, "\0"s}, {tkIdent, "b"}}},
      {"'open\nTQuery", {{tkString, "'open"}, {tkBlank, "\n"}, {tkIdent, "TQuery"}}},
      {"\x7F", {{tkChar, "\x7F"}}},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(Scan(text), tokens) << text;
}

// Trace for "object A: T\nend": object at 0, blank at 6, A at 7, colon at 8, blank at 9, T at 10,
// the newline at 11 and end at 12. After SetText, offsets count from the new text, so end in "
// end" is at 2.
TEST(PasParser, PrevPosCountsFromTheCurrentText) {
  TPasParser p("object A: T\nend");
  std::vector<size_t> starts;
  for (int code = p.GetNext(); code != tkEnd; code = p.GetNext()) starts.push_back(p.PrevPos());
  EXPECT_EQ(starts, (std::vector<size_t>{0, 6, 7, 8, 9, 10, 11, 12}));
  p.SetText("  end");
  EXPECT_EQ(p.GetNext(), tkBlank);
  EXPECT_EQ(p.GetNext(), kwEnd);
  EXPECT_EQ(p.PrevPos(), 2u);
}

// A scanner over the caller's text must tokenize exactly as over its own copy, and its tokens
// must point into the caller's buffer: a huge unit is then held once, not twice.
TEST(PasParser, ReadsTheCallersTextInPlace) {
  const std::string text =
      "unit A; { c } uses DBTables;\r\n  Q: TQuery; s := 'it''s'; (* x *) // y\r\nend.";
  const Tokens copied = Scan(text);
  // The view holds no copy, so text must outlive the parser, or at least last until the next
  // SetText.
  TPasParser p(TTextView{text});
  Tokens viewed;
  for (int code = p.GetNext(); code != tkEnd; code = p.GetNext()) {
    ASSERT_GE(p.Token().data(), text.data());
    ASSERT_LE(p.Token().data() + p.Token().size(), text.data() + text.size());
    viewed.emplace_back(code, std::string(p.Token()));
  }
  EXPECT_EQ(viewed, copied);
  EXPECT_EQ(p.Text().data(), text.data());

  // Owned text again after a view, and a view after owned text.
  p.SetText(std::string("x y"));
  EXPECT_EQ(p.GetNext(), tkIdent);
  EXPECT_EQ(p.Token(), "x");
  p.SetText(TTextView{text});
  EXPECT_EQ(p.GetNext(), tkIdent);
  // Once the parser is back on a view, tokens point into the caller's buffer again and not into
  // the owned copy it held before.
  EXPECT_EQ(p.Token().data(), text.data());
}

}  // namespace
}  // namespace vkr
