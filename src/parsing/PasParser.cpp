/*
 * Builds the Pascal symbol and keyword tables once, on first use, and shares them read-only with
 * every TPasParser. Each constructor then calls Configure to point the base scanner at those
 * tables and to set its comment, blank and quote handling. The character-class overrides decide
 * which bytes the scanner treats as symbols, numbers or string quotes.
 */
#include "parsing/PasParser.h"

namespace vkr {
namespace {

// The shared tables, built once on first use and read-only afterwards.
struct TPasTables {
  TIntValueStringList symbols;
  TIntValueStringList keywords;
  TCharSet symbolStart;

  TPasTables() {
    static constexpr char kSymbols[] = "!\"#%&'()*+,-./:;<=>?@[\\]^_`";
    static_assert(sizeof(kSymbols) - 1 == 27);
    // Codes follow kSymbols order before sorting. For example, "," sits at index 10 and gets code
    // 11, which matches symComma.
    for (int i = 0; i < 27; ++i) symbols.Add(std::string(1, kSymbols[i]), i + 1);
    symbols.Sort();
    for (size_t i = 0; i < symbols.Count(); ++i)
      symbolStart.set(static_cast<unsigned char>(symbols.Key(i)[0]));
    // Keyword codes continue after the 27 symbol codes, starting at kwEnd (28) in the listed
    // order, so USES gets 33.
    int code = kwEnd;
    for (const char* kw : {"END", "INHERITED", "INLINE", "ITEM", "OBJECT", "USES"})
      keywords.Add(kw, code++);
    keywords.Sort();
  }
};

const TPasTables& Tables() {
  // A function-local static is built on the first call, so both constructors and the static
  // accessors see the same tables.
  static const TPasTables tables;
  return tables;
}

}  // namespace

const TIntValueStringList& TPasParser::SymbolTable() {
  return Tables().symbols;
}
const TIntValueStringList& TPasParser::KeywordTable() {
  return Tables().keywords;
}
const TCharSet& TPasParser::SymbolStartChars() {
  return Tables().symbolStart;
}

TPasParser::TPasParser(std::string Text) : TParser(std::move(Text)) {
  Configure();
}

TPasParser::TPasParser(TTextView Text) : TParser(Text) {
  Configure();
}

void TPasParser::Configure() {
  const TPasTables& t = Tables();
  SetSymbols(&t.symbols, t.symbolStart);
  SetKeywords(&t.keywords);
  SetComment("{", "}");
  SetAltComment("(*", "*)");
  SetReturnBlanks(true);
  SetReturnComments(true);
  KeepStringQuotes = true;
}

// "$" is left out of the symbols here because IsNumberChar accepts it as a number character.
bool TPasParser::IsSymbolChar(unsigned char C) const {
  return (C >= '!' && C <= '/' && C != '$') || (C >= ':' && C <= '@') || C == '[' || C == '\\' ||
         C == ']' || C == '^' || C == '`' || (C >= '{' && C <= '~');
}

bool TPasParser::IsNumberChar(unsigned char C) const {
  return C == '$' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

bool TPasParser::IsStringQuoteChar(unsigned char C) const {
  return C == '\'';
}

}  // namespace vkr
