#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vkr {

/// Kinds of tokens of a form file in text form.
enum class TFormTokenKind { Eof, Symbol, Ident, Integer, Float, String };

/// One token of a form text, with where it starts.
struct TFormToken {
  TFormTokenKind Kind = TFormTokenKind::Eof;
  char Symbol = 0;                   ///< the character of a Symbol token
  std::string Text;                  ///< identifier, or the digits of a number ("$" kept for hex)
  char Suffix = 0;                   ///< number suffix 's', 'c' or 'd' (lower case), or 0
  std::vector<std::uint32_t> Units;  ///< the characters of a string (bytes or UTF-16 units)
  bool Wide = false;                 ///< the string holds a character that only a wide string can
  int Line = 1, Column = 1;
};

/// Splits the text of a form file into tokens. The text may start with a UTF-8 or UTF-16LE
/// byte-order mark; its characters are then decoded, and a non-ASCII character inside quotes
/// makes the string wide. Without a mark the text is taken as ANSI bytes, kept as they are.
class TFormTextLexer {
 public:
  /// Decodes `text`, which must outlive the lexer (ANSI text is read in place); raises
  /// EStreamError for malformed UTF-8 or UTF-16 after a mark.
  TFormTextLexer(std::string_view text, std::string fileName);

  /// The next token; raises EStreamError for text that is no token.
  TFormToken Next();
  /// Reads hexadecimal digits (blanks and line breaks between them allowed) up to "}", after a
  /// "{" token; returns the bytes.
  std::string ReadHexData();
  /// True when only blanks, line breaks, NUL and end-of-file (^Z) characters remain.
  bool AtEndOfText();
  /// Raises EStreamError at the given token.
  [[noreturn]] void Fail(const TFormToken& at, const std::string& expected) const;
  /// Names a token for a message: "identifier Foo", "'='", "the end of the text".
  static std::string Describe(const TFormToken& t);

 private:
  // The character at I (< size_).
  std::uint32_t At(std::size_t i) const {
    return bytes_ ? static_cast<unsigned char>(bytes_[i]) : units_[i];
  }
  std::uint32_t Cur() const { return pos_ < size_ ? At(pos_) : 0xFFFFFFFFu; }
  bool AtEnd() const { return pos_ >= size_; }
  // Steps over the current character (lines are counted at line feeds).
  void Advance() {
    if (Cur() == '\n') {
      ++line_;
      lineStart_ = pos_ + 1;
    }
    ++pos_;
  }
  int Column() const { return static_cast<int>(pos_ - lineStart_) + 1; }
  void SkipBlanks();
  [[noreturn]] void FailHere(const std::string& expected, const std::string& found) const;
  void ReadNumber(TFormToken& t);
  void ReadString(TFormToken& t);

  // ANSI bytes are read where they stand (bytes_); a text with a mark is decoded into UTF-16
  // units (two bytes a character, not four).
  const char* bytes_ = nullptr;
  std::vector<std::uint16_t> units_;
  std::size_t size_ = 0;
  bool unicode_ = false;
  std::string fileName_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t lineStart_ = 0;  // where the current line begins: columns are counted from it
};

}  // namespace vkr
