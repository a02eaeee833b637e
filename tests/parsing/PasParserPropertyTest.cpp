// Generated texts through the Pascal scanner: real-looking units whose tokens are known in
// advance, and random bytes checked against the scanner's promises token by token.
#include "parsing/PasParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "util/StringUtils.h"

namespace vkr {
namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// Each token's code and text, with its start offset at the same index.
struct Scanned {
  Tokens tokens;
  std::vector<size_t> starts;
};

// Scans until tkEnd and records each token's offset from PrevPos. After tkEnd, Token() must be
// empty.
Scanned ScanAll(const std::string& text) {
  TPasParser p(text);
  Scanned s;
  for (int code = p.GetNext(); code != tkEnd; code = p.GetNext()) {
    s.tokens.emplace_back(code, std::string(p.Token()));
    s.starts.push_back(p.PrevPos());
  }
  EXPECT_TRUE(p.Token().empty());
  return s;
}

// These two arrays run in parallel, and the checks also treat kwEnd to kwUses as the range of
// keyword codes.
const char* const kKeywords[] = {"end", "inherited", "inline", "item", "object", "uses"};
const int kKeywordCodes[] = {kwEnd, kwInherited, kwInline, kwItem, kwObject, kwUses};
// A one-character symbol's token code is its index in this string plus one, so codes 1 to 27.
const std::string kSymbols = "!\"#%&'()*+,-./:;<=>?@[\\]^_`";

// Builds a unit-like text piece by piece, recording the token each piece must become.
class UnitGenerator {
 public:
  // A fixed seed makes each round's text repeat exactly from run to run.
  explicit UnitGenerator(unsigned seed) : rng_(seed) {}

  std::pair<std::string, Tokens> Make() {
    text_.clear();
    tokens_.clear();
    // 1 to 150 pieces per text.
    const int pieces = 1 + Pick(150);
    for (int i = 0; i < pieces; ++i) AddPiece();
    return {text_, tokens_};
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  char OneOf(const std::string& s) {
    return s[static_cast<size_t>(Pick(static_cast<int>(s.size())))];
  }
  int LastCode() const { return tokens_.empty() ? tkEnd : tokens_.back().first; }
  bool LastIsWord() const {
    const int c = LastCode();
    return c == tkIdent || c == tkNumber || (c >= kwEnd && c <= kwUses);
  }

  void Emit(int code, std::string text) {
    // "/" before "/" or "(" before "*" would open a comment.
    const std::string& last = tokens_.empty() ? std::string() : tokens_.back().second;
    // A space is inserted whenever the pair would otherwise open a comment, and the space is
    // recorded as its own blank token.
    if ((last == "/" && text[0] == '/') || (last == "(" && text[0] == '*')) {
      text_ += ' ';
      tokens_.emplace_back(tkBlank, " ");
    }
    text_ += text;
    tokens_.emplace_back(code, std::move(text));
  }

  // The length is minLen to minLen + 9 characters, with an optional two-byte non-ASCII letter at
  // the end. Bytes of 128 and above count as letters.
  std::string Word(int minLen) {
    static const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static const std::string rest = first + "0123456789";
    std::string w(1, OneOf(first));
    for (int n = minLen + Pick(10); static_cast<int>(w.size()) < n;) w += OneOf(rest);
    if (Pick(10) == 0) w += "\xC3\xA9";  // a non-ASCII letter inside an identifier
    return w;
  }

  std::string Keyword(int k) {
    std::string w = kKeywords[k];
    for (char& c : w)
      if (Pick(2)) c = static_cast<char>(c - 32);
    return w;
  }

  // Up to maxLen - 1 random characters, with banned characters skipped.
  std::string Free(const std::string& banned, int maxLen) {
    static const std::string chars =
        "abcXYZ TQuery uses object end 0123 $_;:=,.()[]{}*/\\'\"#@^`|~\t\xE4\xC3\xA9";
    std::string s;
    for (int n = Pick(maxLen); static_cast<int>(s.size()) < n;) {
      const char c = OneOf(chars);
      if (banned.find(c) == std::string::npos) s += c;
    }
    return s;
  }

  void AddPiece() {
    const int kind = Pick(12);
    // A word-like piece directly after another word would merge into one token, so a blank
    // separates them.
    if (kind <= 4 && LastIsWord()) Emit(tkBlank, " ");
    switch (kind) {
      case 0:
      case 1:
        Emit(tkIdent, Word(1));
        return;
      case 2: {
        const int k = Pick(6);
        Emit(kKeywordCodes[k], Keyword(k));
        return;
      }
      case 3:
        // Either a decimal number or the hex form "$1F".
        Emit(tkNumber, Pick(2) ? std::to_string(rng_() % 100000) : "$1F");
        return;
      case 4:
        // A keyword with letters around it is an identifier.
        Emit(tkIdent, Keyword(Pick(6)) + Word(1));
        return;
      case 5:
        // Two strings back to back would read as one string containing a doubled quote.
        if (LastCode() == tkString) Emit(tkBlank, " ");
        {
          std::string body = Free("\r\n", 30);
          std::string lit = "'";
          // Each quote inside the body is doubled, so the literal ends only at the appended
          // closing quote.
          for (char c : body) lit += c == '\'' ? std::string("''") : std::string(1, c);
          Emit(tkString, lit + "'");
        }
        return;
      case 6: {
        const int style = Pick(3);
        if (style == 0) Emit(tkComment, "{" + Free("}", 40) + "}");
        if (style == 1) {
          std::string body = Free("", 40);
          while (body.find("*)") != std::string::npos) body.erase(body.find("*)"), 1);
          if (!body.empty() && body.back() == '*') body.pop_back();
          Emit(tkComment, "(*" + body + "*)");
        }
        if (style == 2) {
          // A line comment runs to the line break, so the break is emitted as the next blank
          // token.
          Emit(tkComment, "//" + Free("\r\n", 40));
          Emit(tkBlank, Pick(2) ? "\r\n" : "\n");
        }
        return;
      }
      case 7:
      case 8: {
        // A blank right after a blank would merge with it, so this piece is skipped.
        if (LastCode() == tkBlank) return;
        static const std::string blanks = " \t\r\n";
        std::string b(1, OneOf(blanks));
        while (Pick(3) == 0) b += OneOf(blanks);
        Emit(tkBlank, b);
        return;
      }
      case 9:
        // These three characters scan as tkSymbol rather than as numbered symbols.
        Emit(tkSymbol, std::string(1, OneOf("}|~")));
        return;
      default: {
        char c;
        // The apostrophe opens a string and the underscore starts an identifier, so neither can
        // stand alone as a symbol.
        do c = OneOf(kSymbols);
        while (c == '\'' || c == '_');
        Emit(static_cast<int>(kSymbols.find(c)) + 1, std::string(1, c));
        return;
      }
    }
  }

  std::mt19937 rng_;
  std::string text_;
  Tokens tokens_;
};

TEST(PasParserProperty, GeneratedUnitsGiveTheirTokens) {
  UnitGenerator gen(1212);
  for (int round = 0; round < 2000; ++round) {
    const auto [text, expected] = gen.Make();
    const Scanned s = ScanAll(text);
    size_t i = 0;
    while (i < s.tokens.size() && i < expected.size() && s.tokens[i] == expected[i]) ++i;
    if (i < s.tokens.size() || i < expected.size()) {
      const auto show = [&](const Tokens& t) {
        return i < t.size() ? std::to_string(t[i].first) + " [" + t[i].second + "]" : "(end)";
      };
      FAIL() << "round " << round << ", token " << i << ": got " << show(s.tokens) << ", expected "
             << show(expected) << "\n"
             << text;
    }
    size_t offset = 0;
    // Tokens must follow one another with no gap or overlap.
    for (size_t i = 0; i < s.tokens.size(); ++i) {
      ASSERT_EQ(s.starts[i], offset);
      offset += s.tokens[i].second.size();
    }
  }
}

// Independent checks of one token of a random text against the scanner's promises.
bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 128;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

// Checks one token against the scanner's rules, including that the next character could not have
// extended it.
void CheckToken(int code, const std::string& t, const std::string& text, size_t start) {
  ASSERT_FALSE(t.empty());
  const auto first = static_cast<unsigned char>(t[0]);
  const size_t end = start + t.size();
  const bool atEnd = end == text.size();
  const auto next = atEnd ? '\0' : static_cast<unsigned char>(text[end]);
  auto allOf = [&](size_t from, auto pred) {
    for (size_t i = from; i < t.size(); ++i)
      if (!pred(static_cast<unsigned char>(t[i]))) return false;
    return true;
  };
  auto wordChar = [](unsigned char c) { return IsLetter(c) || IsDigit(c); };

  if (code == tkBlank) {
    // A blank token holds bytes at or below the space, control bytes included, and stops before
    // the first byte above it.
    EXPECT_TRUE(allOf(0, [](unsigned char c) { return c <= ' '; }));
    EXPECT_TRUE(atEnd || next > ' ');
  } else if (code == tkIdent || (code >= kwEnd && code <= kwUses)) {
    EXPECT_TRUE(IsLetter(first));
    EXPECT_TRUE(allOf(1, wordChar));
    EXPECT_TRUE(atEnd || !wordChar(next));
    int kw = -1;
    for (int k = 0; k < 6; ++k)
      if (SameText(t, kKeywords[k])) kw = kKeywordCodes[k];
    // A word whose text equals a keyword in any case must get that keyword's code, and any other
    // word gets tkIdent.
    EXPECT_EQ(code, kw < 0 ? tkIdent : kw);
  } else if (code == tkNumber) {
    EXPECT_TRUE(IsDigit(first) || first == '$');
    EXPECT_TRUE(allOf(1, [&](unsigned char c) { return wordChar(c) || c == '$'; }));
    EXPECT_TRUE(atEnd || !(wordChar(next) || next == '$'));
  } else if (code == tkString) {
    EXPECT_EQ(first, '\'');
    // A string never spans a line break. Once closed it ends at its quote, and if never closed it
    // must stop at a line break or at the end of the text.
    EXPECT_TRUE(allOf(0, [](unsigned char c) { return !IsLineBreak(static_cast<char>(c)); }));
    size_t i = 1;
    bool closed = false;
    while (i < t.size()) {
      if (t[i] == '\'') {
        if (i + 1 < t.size() && t[i + 1] == '\'') {
          i += 2;
          continue;
        }
        closed = true;
        EXPECT_EQ(i + 1, t.size()) << "string goes on after its closing quote";
        break;
      }
      ++i;
    }
    if (closed)
      EXPECT_TRUE(atEnd || next != '\'');
    else
      EXPECT_TRUE(atEnd || IsLineBreak(static_cast<char>(next)));
  } else if (code == tkComment) {
    if (t.rfind("{", 0) == 0) {
      // A brace comment ends at its first "}", or runs to the end of the text when no "}" comes.
      EXPECT_EQ(t.find('}'), t.back() == '}' ? t.size() - 1 : std::string::npos);
      EXPECT_TRUE(t.back() == '}' || atEnd);
    } else if (t.rfind("(*", 0) == 0) {
      const size_t close = t.find("*)", 2);
      // A "(*" comment's first "*)" at or after its third character must be its end. Otherwise it
      // runs to the end of the text.
      EXPECT_TRUE(close == t.size() - 2 || (close == std::string::npos && atEnd));
    } else {
      EXPECT_EQ(t.rfind("//", 0), 0u);
      EXPECT_TRUE(allOf(0, [](unsigned char c) { return !IsLineBreak(static_cast<char>(c)); }));
      EXPECT_TRUE(atEnd || IsLineBreak(static_cast<char>(next)));
    }
  } else if (code >= 1 && code <= 27) {
    EXPECT_EQ(t, kSymbols.substr(static_cast<size_t>(code - 1), 1));
    EXPECT_FALSE(t == "'" || t == "_");
    EXPECT_FALSE(t == "(" && next == '*');
    EXPECT_FALSE(t == "/" && next == '/');
  } else if (code == tkSymbol) {
    EXPECT_TRUE(t == "}" || t == "|" || t == "~") << t;
  } else {
    // The only remaining case is the single byte 0x7F with code tkChar.
    EXPECT_EQ(code, tkChar);
    EXPECT_EQ(t, "\x7F");
  }
}

TEST(PasParserProperty, RandomBytesAreTokenizedLosslesslyAndCorrectly) {
  std::mt19937 rng(4711);
  // Weighted towards the characters that open and close tokens.
  const std::string interesting = "{}(*)/'\r\n \t$_0aZ;:=.uses object END Tquery";
  for (int round = 0; round < 3000; ++round) {
    // Texts of 0 to 299 bytes. About half come from the weighted set, and the rest are any byte,
    // NUL and high bytes included.
    std::string text(rng() % 300, '\0');
    for (char& c : text)
      c = rng() % 2 ? interesting[rng() % interesting.size()] : static_cast<char>(rng() % 256);
    const Scanned s = ScanAll(text);
    std::string joined;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
      ASSERT_EQ(s.starts[i], joined.size());
      CheckToken(s.tokens[i].first, s.tokens[i].second, text, joined.size());
      // Stops at the first failing token and names its round and index.
      if (HasFailure()) FAIL() << "round " << round << ", token " << i;
      joined += s.tokens[i].second;
    }
    // The tokens joined together must give back the input byte for byte.
    ASSERT_EQ(joined, text) << "round " << round;
  }
}

}  // namespace
}  // namespace vkr
