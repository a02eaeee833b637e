/*
 * Turns the text of a form file into tokens, one per call to Next, and records the line and column
 * where each one starts for error messages. The constructor settles the encoding once: UTF-16LE or
 * UTF-8 after a byte-order mark is decoded into UTF-16 units, while unmarked text is read in place
 * as bytes, and At hides which of the two is used. The parser drives the lexer: after a '{' token
 * it calls ReadHexData instead of Next, and at the end it calls AtEndOfText. Every error is raised
 * as EStreamError, so no call returns a partial token.
 */
#include "platform/FormTextLexer.h"

#include "platform/StreamError.h"

namespace vkr {

namespace {

bool IsLetter(std::uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(std::uint32_t c) {
  return c >= '0' && c <= '9';
}
bool IsHex(std::uint32_t c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsBlank(std::uint32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
unsigned HexValue(std::uint32_t c) {
  // (c | 0x20) turns 'A'..'F' into 'a'..'f', so 'C' gives 12; callers check IsHex first.
  return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

std::string CharName(std::uint32_t c) {
  // 0xFFFFFFFF is what Cur returns past the end, so a failure there names the end of the text.
  if (c == 0xFFFFFFFFu) return "the end of the text";
  if (c >= 32 && c < 127)
    return std::string(1, '\'').append(1, static_cast<char>(c)).append(1, '\'');
  return "character #" + std::to_string(c);
}

}  // namespace

TFormTextLexer::TFormTextLexer(std::string_view text, std::string fileName)
    : fileName_(std::move(fileName)) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    unicode_ = true;
    // Units are two bytes each, so an odd length leaves a byte that no unit can hold.
    if (text.size() % 2 != 0) {
      throw EStreamError::AtOffset(fileName_, text.size() - 1,
                                   "UTF-16LE text (an even number of bytes)", "a lone last byte");
    }
    units_.reserve(text.size() / 2);
    // Decoding starts after the mark, and the units are copied as they stand.
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
      units_.push_back(static_cast<std::uint16_t>(byte(i) | (byte(i + 1) << 8)));
  } else if (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    unicode_ = true;
    units_.reserve(text.size());
    for (std::size_t i = 3; i < text.size();) {
      std::uint32_t b = byte(i);
      // The lead byte gives the number of continuation bytes and its own payload bits. The value
      // -1 marks a byte that cannot lead a sequence, such as a continuation byte.
      int extra = b < 0x80             ? 0
                  : (b & 0xE0) == 0xC0 ? 1
                  : (b & 0xF0) == 0xE0 ? 2
                  : (b & 0xF8) == 0xF0 ? 3
                                       : -1;
      std::uint32_t cp = extra == 0   ? b
                         : extra == 1 ? (b & 0x1F)
                         : extra == 2 ? (b & 0x0F)
                                      : (b & 0x07);
      // Every continuation byte must lie inside the text before any of them is read.
      bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
      for (int k = 1; ok && k <= extra; ++k) {
        std::uint32_t c = byte(i + static_cast<std::size_t>(k));
        ok = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
      }
      static const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
      // !ok is tested first, so minimum is never indexed with -1. The minimum rejects overlong
      // forms: C0 80 decodes to 0, which is below 0x80. Surrogate code points and values past
      // 0x10FFFF are refused too.
      if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        throw EStreamError::AtOffset(fileName_, i, "well-formed UTF-8", "a malformed sequence");
      }
      // A code point above the BMP becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
      // gives D83D and DE00.
      if (cp >= 0x10000) {
        units_.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        units_.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        units_.push_back(static_cast<std::uint16_t>(cp));
      }
      i += static_cast<std::size_t>(extra) + 1;
    }
  } else {
    // Unmarked text is not copied, so the viewed buffer must outlive the lexer.
    bytes_ = text.data();
    size_ = text.size();
    return;
  }
  // size_ counts UTF-16 units, so positions and columns after a mark are in units, not bytes.
  size_ = units_.size();
}

void TFormTextLexer::SkipBlanks() {
  std::size_t p = pos_;
  while (p < size_ && IsBlank(At(p))) {
    if (At(p) == '\n') {
      ++line_;
      // Columns count from the character after the line feed, so a CR before it ends the previous
      // line.
      lineStart_ = p + 1;
    }
    ++p;
  }
  pos_ = p;
}

void TFormTextLexer::FailHere(const std::string& expected, const std::string& found) const {
  throw EStreamError::AtLine(fileName_, line_, Column(), expected, found);
}

void TFormTextLexer::Fail(const TFormToken& at, const std::string& expected) const {
  throw EStreamError::AtLine(fileName_, at.Line, at.Column, expected, Describe(at));
}

std::string TFormTextLexer::Describe(const TFormToken& t) {
  switch (t.Kind) {
    case TFormTokenKind::Eof:
      return "the end of the text";
    case TFormTokenKind::Symbol:
      return std::string(1, '\'').append(1, t.Symbol).append(1, '\'');
    case TFormTokenKind::Ident:
      return "identifier " + t.Text;
    case TFormTokenKind::Integer:
    case TFormTokenKind::Float: {
      std::string s = "number " + t.Text;
      if (t.Suffix) s.push_back(t.Suffix);
      return s;
    }
    case TFormTokenKind::String:
      return "a string";
  }
  return {};
}

bool TFormTextLexer::AtEndOfText() {
  while (!AtEnd() && (IsBlank(Cur()) || Cur() == 0 || Cur() == 0x1A)) Advance();
  return AtEnd();
}

TFormToken TFormTextLexer::Next() {
  SkipBlanks();
  TFormToken t;
  // The position is taken after the blanks, at the token's first character; an Eof token gets the
  // position of the end.
  t.Line = line_;
  t.Column = Column();
  if (AtEnd()) return t;
  std::uint32_t c = Cur();
  if (IsLetter(c)) {
    t.Kind = TFormTokenKind::Ident;
    // A name holds no line feed: the position moves without counting lines.
    std::size_t end = pos_;
    while (end < size_ && (IsLetter(At(end)) || IsDigit(At(end)) || At(end) == '.')) ++end;
    t.Text.reserve(end - pos_);
    for (std::size_t i = pos_; i < end; ++i) t.Text.push_back(static_cast<char>(At(i)));
    pos_ = end;
    // Text is never empty here, because the first character is a letter.
    if (t.Text.back() == '.') FailHere("a letter after '.'", CharName(Cur()));
  } else if (IsDigit(c) || c == '$') {
    ReadNumber(t);
  } else if (c == '\'' || c == '#') {
    ReadString(t);
  } else if (c < 127 && std::string_view("=:()[]<>{},+-").find(static_cast<char>(c)) !=
                            std::string_view::npos) {
    t.Kind = TFormTokenKind::Symbol;
    t.Symbol = static_cast<char>(c);
    Advance();
  } else {
    FailHere("a name, a value or one of = : ( ) [ ] < > { } , + -", CharName(c));
  }
  return t;
}

void TFormTextLexer::ReadNumber(TFormToken& t) {
  t.Kind = TFormTokenKind::Integer;
  // A hex number keeps its '$' in Text and takes no fraction, exponent or suffix.
  if (Cur() == '$') {
    t.Text = "$";
    Advance();
    if (!IsHex(Cur())) FailHere("a hexadecimal digit", CharName(Cur()));
    while (IsHex(Cur())) {
      t.Text.push_back(static_cast<char>(Cur()));
      Advance();
    }
  } else {
    // At least one digit is required, so '1.' and '1e+' fail rather than leave an empty part.
    auto digits = [&] {
      if (!IsDigit(Cur())) FailHere("a digit", CharName(Cur()));
      while (IsDigit(Cur())) {
        t.Text.push_back(static_cast<char>(Cur()));
        Advance();
      }
    };
    digits();
    if (Cur() == '.') {
      t.Kind = TFormTokenKind::Float;
      t.Text.push_back('.');
      Advance();
      digits();
    }
    if (Cur() == 'e' || Cur() == 'E') {
      t.Kind = TFormTokenKind::Float;
      // The exponent mark is stored as a lower-case e, whatever case the text used.
      t.Text.push_back('e');
      Advance();
      if (Cur() == '+' || Cur() == '-') {
        t.Text.push_back(static_cast<char>(Cur()));
        Advance();
      }
      digits();
    }
    // A suffix s, c or d in either case makes the number Float even without a point, as in 12c.
    // The suffix is stored in lower case and kept out of Text.
    std::uint32_t s = Cur() | 0x20;
    if (Cur() < 127 && (s == 's' || s == 'c' || s == 'd')) {
      t.Kind = TFormTokenKind::Float;
      t.Suffix = static_cast<char>(s);
      Advance();
    }
  }
  // A number must not run into a letter, digit or dot, so 12ab or 1.5.3 fails here instead of
  // splitting into two tokens.
  if (IsLetter(Cur()) || IsDigit(Cur()) || Cur() == '.')
    FailHere("the end of the number", CharName(Cur()));
}

void TFormTextLexer::ReadString(TFormToken& t) {
  t.Kind = TFormTokenKind::String;
  bool hasHighCode = false;  // a #N of 128 or more: the string is wide
  bool hasHighRaw = false;   // a raw character of 128 or more inside quotes
  // One String token joins the quoted parts and #N codes that follow each other without blanks, as
  // in 'a'#13#10'b'.
  while (Cur() == '\'' || Cur() == '#') {
    if (Cur() == '#') {
      Advance();
      std::uint32_t v = 0;
      bool hex = Cur() == '$';
      if (hex) Advance();
      if (!(hex ? IsHex(Cur()) : IsDigit(Cur())))
        FailHere("a character code after '#'", CharName(Cur()));
      while (hex ? IsHex(Cur()) : IsDigit(Cur())) {
        v = v * (hex ? 16 : 10) + (hex ? HexValue(Cur()) : Cur() - '0');
        // The limit is checked at each digit, so v stays small and cannot wrap however many digits
        // follow.
        if (v > 0xFFFF) FailHere("a character code of at most 65535", "a larger one");
        Advance();
      }
      if (v >= 128) hasHighCode = true;
      t.Units.push_back(v);
    } else {
      Advance();
      for (;;) {
        // The characters up to the next quote or line end, at once (none is a line feed).
        std::size_t end = pos_;
        // Quotes cannot hold a line break; stopping at one lets the error below name the line end.
        while (end < size_ && At(end) != '\'' && At(end) != '\r' && At(end) != '\n') {
          if (At(end) >= 128) hasHighRaw = true;
          ++end;
        }
        if (bytes_) {
          const auto* from = reinterpret_cast<const unsigned char*>(bytes_);
          // Bytes are widened as unsigned char, so the ANSI byte 0xE9 becomes unit 233.
          t.Units.insert(t.Units.end(), from + pos_, from + end);
        } else {
          t.Units.insert(t.Units.end(), units_.begin() + static_cast<std::ptrdiff_t>(pos_),
                         units_.begin() + static_cast<std::ptrdiff_t>(end));
        }
        pos_ = end;
        if (AtEnd() || Cur() == '\r' || Cur() == '\n')
          FailHere("the closing quote of the string",
                   AtEnd() ? "the end of the text" : "the end of the line");
        Advance();  // the quote
        // A quote right after a closing quote is a doubled quote, so 'it''s' reads as it's.
        if (Cur() != '\'') break;
        t.Units.push_back(Cur());  // a doubled quote stands for one
        Advance();
      }
    }
  }
  // Without a byte-order mark raw characters are ANSI bytes; mixed with #N of 128 or more they
  // can only be taken as the code points of the same value.
  t.Wide = hasHighCode || (unicode_ && hasHighRaw);
}

std::string TFormTextLexer::ReadHexData() {
  std::string bytes;
  for (;;) {
    SkipBlanks();
    if (Cur() == '}') {
      Advance();
      return bytes;
    }
    // Blanks are skipped only between bytes. The two digits of a byte must be adjacent, so an odd
    // digit count fails on the character after the last digit.
    if (!IsHex(Cur())) FailHere("hexadecimal digits or '}'", CharName(Cur()));
    std::uint32_t hi = HexValue(Cur());
    Advance();
    if (!IsHex(Cur())) FailHere("a second hexadecimal digit of the byte", CharName(Cur()));
    // The first digit is the high nibble: 'A' then '5' gives 0xA5.
    bytes.push_back(static_cast<char>((hi << 4) | HexValue(Cur())));
    Advance();
  }
}

}  // namespace vkr
