#pragma once
#include <string>

#include "platform/IntValueStringList.h"
#include "platform/Parser.h"

namespace vkr {

/// Symbol codes of TPasParser that callers compare (the codes of SymbolTable).
constexpr int symComma = 11;      ///< ","
constexpr int symDot = 13;        ///< "."
constexpr int symColon = 15;      ///< ":"
constexpr int symSemicolon = 16;  ///< ";"
constexpr int symEquals = 18;     ///< "="

/// Keyword codes of TPasParser (the codes of KeywordTable).
constexpr int kwEnd = 28;
constexpr int kwInherited = 29;
constexpr int kwInline = 30;
constexpr int kwItem = 31;
constexpr int kwObject = 32;
constexpr int kwUses = 33;

/// The tokenizer of Pascal units and text form files. Lossless: blanks, line breaks and
/// comments are tokens too, token texts keep the source's case, and string literals keep their
/// quotes, so writing every token's text in order reproduces the input.
///
/// Comments are "{ }" blocks, "(* *)" blocks and "//" line comments (the line break is not part
/// of the comment). String literals are opened by an apostrophe; an unterminated literal ends
/// before the line break.
class TPasParser : public TParser {
 public:
  /// Creates a scanner over a copy of Text with the lossless configuration.
  explicit TPasParser(std::string Text);
  /// Creates a scanner over the caller's Text, read in place, with the lossless configuration.
  explicit TPasParser(TTextView Text);

  /// True for "!" to "/" except "$", ":" to "@", "[" "\" "]" "^" "`", and "{" "|" "}" "~".
  bool IsSymbolChar(unsigned char C) const override;
  /// True for "$", the digits and the hex letters.
  bool IsNumberChar(unsigned char C) const override;
  /// True for the apostrophe only.
  bool IsStringQuoteChar(unsigned char C) const override;

  /// The 27 one-character symbols with codes 1 to 27, sorted; shared by all instances.
  static const TIntValueStringList& SymbolTable();
  /// The keywords END, INHERITED, INLINE, ITEM, OBJECT, USES (codes 28 to 33), sorted.
  static const TIntValueStringList& KeywordTable();
  /// The first characters of the SymbolTable keys.
  static const TCharSet& SymbolStartChars();

 private:
  void Configure();
};

}  // namespace vkr
