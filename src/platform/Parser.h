#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/IntValueStringList.h"

namespace vkr {

/// Token codes of TParser. Codes 1 and up come from the symbol and keyword tables a subclass
/// installs; the negative codes are the token kinds the tokenizer itself tells apart.
constexpr int tkEnd = 0;         ///< end of text; the token text is empty
constexpr int tkBlank = -101;    ///< a run of blanks and line breaks
constexpr int tkIdent = -103;    ///< an identifier that is not a keyword
constexpr int tkNumber = -104;   ///< a number (digits, or "$" and hex digits)
constexpr int tkSymbol = -105;   ///< a symbol character the symbol table does not hold
constexpr int tkString = -106;   ///< a string literal
constexpr int tkChar = -107;     ///< any other single character
constexpr int tkComment = -108;  ///< a block or line comment

/// A set of byte values.
using TCharSet = std::bitset<256>;

/// A text a tokenizer reads in place, without a copy: the caller keeps it alive and unchanged
/// for as long as the tokenizer and the views it hands out are used.
struct TTextView {
  std::string_view Text;  ///< the text read
};

/// The tokenizer base class: splits a text into tokens by character classes that subclasses
/// define through the virtual predicates, with optional symbol and keyword tables and comment
/// delimiters. Token texts are views into the text (the parser's own copy, or the caller's text
/// given as a TTextView), valid until SetText or the parser's destruction; only a string literal
/// read without quotes (KeepStringQuotes false) may be a view into a buffer that the next GetNext
/// reuses.
///
/// The predicates are asked once per byte value when the character classes are built (see
/// InitParser), not per character scanned, so scanning costs a table look-up per byte.
class TParser {
 public:
  /// Creates a tokenizer over a copy of Text, positioned at its beginning.
  explicit TParser(std::string Text);
  /// Creates a tokenizer over the caller's text, read in place (a huge unit is not copied).
  explicit TParser(TTextView Text);
  virtual ~TParser() = default;
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  /// Builds the character classes from the predicates and the configuration.
  virtual void InitParser();
  /// Blank characters separate tokens (default: every byte up to and including the space).
  virtual bool IsBlank(unsigned char C) const;
  /// Characters that form symbol tokens (default: ASCII punctuation).
  virtual bool IsSymbolChar(unsigned char C) const;
  /// Characters that begin identifiers (default: ASCII letters, "_" and bytes 128 to 255).
  virtual bool IsAlpha(unsigned char C) const;
  /// Characters that begin and continue numbers (default: the digits).
  virtual bool IsNumberChar(unsigned char C) const;
  /// Characters that open string literals (default: the apostrophe and the double quote).
  virtual bool IsStringQuoteChar(unsigned char C) const;
  /// The character that closes a string literal opened by C (default: C itself).
  virtual unsigned char ToRightQuote(unsigned char C) const;
  /// True when a line comment starts at Pos, whose byte is C (default: "//").
  virtual bool IsInlineComment(unsigned char C, size_t Pos) const;

  /// Restarts tokenizing at the beginning of the text.
  void ToBegin();
  /// Reads the next token and returns its code; its text is then Token().
  int GetNext();
  /// Reads the next token, copies its text into Token and returns its code.
  int GetNext(std::string& Token);
  /// The text of the token GetNext returned last.
  std::string_view Token() const { return token_; }
  /// Offset of the first byte of the token GetNext returned last (0-based).
  size_t PrevPos() const { return prevPos_; }
  /// Offset just behind the token GetNext returned last.
  size_t Pos() const { return pos_; }
  /// Replaces the text and restarts at its beginning, keeping the configuration.
  void SetText(std::string Text);
  /// Replaces the text by the caller's, read in place, and restarts at its beginning.
  void SetText(TTextView Text);
  /// Resumes tokenizing at offset Pos of the text (at most its length), as if the text began
  /// there; token offsets stay offsets into the whole text.
  void Seek(size_t Pos);
  /// The text being tokenized.
  std::string_view Text() const { return text_; }

  /// When true a string token's text includes its quotes exactly as written; when false it is
  /// the literal's content with doubled quotes taken as one.
  bool KeepStringQuotes = false;

 protected:
  /// Installs a symbol table (keys with their codes) and the set of their first characters.
  void SetSymbols(const TIntValueStringList* Table, const TCharSet& StartChars);
  /// Installs a keyword table; identifiers matching a key (ignoring case) get its code.
  void SetKeywords(const TIntValueStringList* Table);
  /// Sets the delimiters of block comments; an empty Begin disables them.
  void SetComment(std::string Begin, std::string End);
  /// Sets a second pair of block comment delimiters.
  void SetAltComment(std::string Begin, std::string End);
  /// Whether blank runs are returned as tokens (otherwise skipped).
  void SetReturnBlanks(bool Value) { returnBlanks_ = Value; }
  /// Whether comments are returned as tokens (otherwise skipped).
  void SetReturnComments(bool Value) { returnComments_ = Value; }

 private:
  int Scan();
  bool MatchAt(size_t Pos, std::string_view What) const;
  size_t ScanComment(size_t Start, std::string_view Begin, std::string_view End) const;
  int ScanString(size_t Start, unsigned char Quote);
  int KeywordCode(std::string_view Ident) const;
  void InitKeywords();
  void AddKeywordSlot(const std::string& Key, int Code);

  std::string owned_;      // the text when the parser holds its own copy
  std::string_view text_;  // the text tokenized: owned_ or the caller's
  std::string_view token_;
  std::string unquoted_;  // content of a string literal read without quotes
  size_t pos_ = 0;
  size_t prevPos_ = 0;

  // Configuration.
  const TIntValueStringList* symbols_ = nullptr;
  TCharSet symbolStart_;
  const TIntValueStringList* keywords_ = nullptr;
  std::string commentBegin_, commentEnd_, altCommentBegin_, altCommentEnd_;
  bool returnBlanks_ = false;
  bool returnComments_ = false;

  // Character classes derived from the predicates and the configuration (InitParser).
  bool stale_ = true;
  uint16_t classes_[256] = {};
  unsigned char rightQuote_[256] = {};
  // Single-byte symbols by byte (0 = none), and the longer symbols by first byte.
  int symbolCode_[256] = {};
  std::vector<std::pair<std::string_view, int>> longSymbols_[256];
  size_t keywordMin_ = 0, keywordMax_ = 0;
  TCharSet keywordFirst_;
  // The keywords by a hash blind to letter case (open addressing, a power of two of slots; an
  // empty key is a free slot): an identifier is looked up without a search of the table.
  std::vector<std::pair<std::string, int>> keywordSlots_;
};

}  // namespace vkr
