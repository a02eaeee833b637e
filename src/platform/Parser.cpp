/*
 * Tokenizes text by table look-up. GetNext first rebuilds the per-byte class table, the symbol
 * lists and the keyword hash through InitParser whenever a setter has marked the configuration
 * stale. It then calls Scan until Scan returns a token that is not a skipped blank or comment.
 * Scan chooses the token kind from the class bits of the first byte: it tries the block comment
 * delimiters first, hands quotes to ScanString and maps identifiers to keyword codes through
 * KeywordCode. Each token is left as a view in token_, with prevPos_ and pos_ marking its bounds
 * in the text.
 */
#include "platform/Parser.h"

#include <algorithm>
#include <cstring>

namespace vkr {
namespace {

// Bits of the character class table.
enum : uint16_t {
  // Bits combine on one byte: a letter gets kIdentStart, kIdentPart and kNumberPart, and a digit
  // gets kIdentPart, kNumberPart and kNumberStart, so one look-up answers every role a byte may
  // play.
  kBlank = 1 << 0,
  kIdentStart = 1 << 1,
  kIdentPart = 1 << 2,
  kNumberStart = 1 << 3,
  kNumberPart = 1 << 4,
  kQuote = 1 << 5,
  kSymbolStart = 1 << 6,
  kSymbolChar = 1 << 7,
  kCommentStart = 1 << 8,
};

// Only ASCII letters are upper-cased; bytes 128 and up pass unchanged, so non-ASCII letters
// compare byte for byte.
inline unsigned char Fold(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// A hash of Text blind to ASCII letter case, as the keyword table compares.
inline size_t FoldHash(std::string_view Text) {
  // 32-bit FNV-1a over the folded bytes, so "Begin" and "BEGIN" hash alike; callers mask the
  // result by the slot count.
  uint32_t h = 2166136261u;
  for (const char c : Text) h = (h ^ Fold(static_cast<unsigned char>(c))) * 16777619u;
  return h;
}

// The case-blind equality that goes with FoldHash; strings of different lengths never match.
inline bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

inline bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

// owned_ is declared before text_, so it is built first and text_ views the moved-in string, not
// the emptied argument.
TParser::TParser(std::string Text) : owned_(std::move(Text)), text_(owned_) {}

// Nothing is copied and owned_ stays empty; text_ refers to the caller's storage.
TParser::TParser(TTextView Text) : text_(Text.Text) {}

// Asks each predicate once per byte value, then adds the comment starts, the symbol tables and the
// keywords. Because GetNext calls this lazily rather than the constructor calling it, a subclass's
// overrides of the virtual predicates take effect.
void TParser::InitParser() {
  for (int i = 0; i < 256; ++i) {
    const auto c = static_cast<unsigned char>(i);
    const bool digit = c >= '0' && c <= '9';
    uint16_t f = 0;
    // A blank byte gets kBlank and nothing else, whatever the other predicates say about it.
    if (IsBlank(c)) {
      f = kBlank;
    } else {
      const bool alpha = IsAlpha(c);
      const bool number = IsNumberChar(c);
      if (alpha) f |= kIdentStart;
      if (alpha || digit) f |= kIdentPart | kNumberPart;
      if (number) f |= kNumberPart;
      // A byte that is both a number character and alphabetic starts an identifier, not a number.
      if (number && !alpha) f |= kNumberStart;
      if (IsStringQuoteChar(c)) f |= kQuote;
      // kSymbolStart comes from the set given to SetSymbols, not from a predicate.
      if (symbolStart_[c]) f |= kSymbolStart;
      if (IsSymbolChar(c)) f |= kSymbolChar;
    }
    classes_[i] = f;
    rightQuote_[i] = ToRightQuote(c);
    symbolCode_[i] = 0;
    // Cleared so that a rebuild after SetSymbols keeps no symbols of the previous table.
    longSymbols_[i].clear();
  }
  // Only the first byte of each Begin is marked; Scan then checks the whole delimiter with
  // MatchAt.
  for (const std::string* b : {&commentBegin_, &altCommentBegin_})
    if (!b->empty()) classes_[static_cast<unsigned char>((*b)[0])] |= kCommentStart;

  if (symbols_) {
    for (size_t i = 0; i < symbols_->Count(); ++i) {
      const std::string& key = symbols_->Key(i);
      // An empty key has no first byte to index by, so it is skipped.
      if (key.empty()) continue;
      const auto first = static_cast<unsigned char>(key[0]);
      if (key.size() == 1) {
        // Of duplicate one-byte keys, the first in the table keeps its code.
        if (symbolCode_[first] == 0) symbolCode_[first] = symbols_->Value(i);
      } else {
        // These views refer to the table's key strings, so the table must stay alive and unchanged
        // while the parser uses them.
        longSymbols_[first].emplace_back(key, symbols_->Value(i));
      }
    }
    // The longest symbol wins, so try longer keys first.
    for (auto& list : longSymbols_)
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        // With "<>", "<=" and "<<=" under '<', "<<=" is tried first; stable_sort keeps "<>" and
        // "<=" in table order.
        return a.first.size() > b.first.size();
      });
  }

  InitKeywords();
  // Cleared only after both the classes and the keywords are rebuilt.
  stale_ = false;
}

void TParser::InitKeywords() {
  // keywordMin_, keywordMax_ and keywordFirst_ let KeywordCode reject most identifiers before
  // hashing; SIZE_MAX and 0 make every length fail when no key is non-empty.
  keywordMin_ = SIZE_MAX;
  keywordMax_ = 0;
  keywordFirst_.reset();
  keywordSlots_.clear();
  if (keywords_) {
    // The slot count is the smallest power of two, at least 8, that is not below twice the key
    // count, so the table is at most half full and every probe meets a free slot. For 20 keys: 8,
    // 16, 32, then 64.
    size_t slots = 8;
    while (slots < keywords_->Count() * 2) slots *= 2;
    keywordSlots_.resize(slots);
    for (size_t i = 0; i < keywords_->Count(); ++i) {
      const std::string& key = keywords_->Key(i);
      if (key.empty()) continue;
      keywordMin_ = std::min(keywordMin_, key.size());
      keywordMax_ = std::max(keywordMax_, key.size());
      keywordFirst_.set(Fold(static_cast<unsigned char>(key[0])));
      AddKeywordSlot(key, keywords_->Value(i));
    }
  }
}

void TParser::AddKeywordSlot(const std::string& Key, int Code) {
  // Of keys equal but for letter case the first in the table wins, as the table's own search
  // finds it.
  const size_t mask = keywordSlots_.size() - 1;
  // Linear probing: start at the masked hash and step one slot at a time, wrapping around.
  for (size_t h = FoldHash(Key) & mask;; h = (h + 1) & mask) {
    auto& slot = keywordSlots_[h];
    if (slot.first.empty()) {
      slot = {Key, Code};
      return;
    }
    if (SameFolded(slot.first, Key)) return;
  }
}

// Every control byte counts as blank, including the tab and the line breaks.
bool TParser::IsBlank(unsigned char C) const {
  return C <= ' ';
}

bool TParser::IsSymbolChar(unsigned char C) const {
  return (C >= '!' && C <= '/') || (C >= ':' && C <= '@') || (C >= '[' && C <= '`') ||
         (C >= '{' && C <= '~');
}

bool TParser::IsAlpha(unsigned char C) const {
  // Bytes 128 to 255 are letters of the ANSI code page or parts of UTF-8 sequences; taking them
  // as identifier characters keeps a non-ASCII identifier whole, so no part of it can be
  // mistaken for a class name.
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C >= 128;
}

bool TParser::IsNumberChar(unsigned char C) const {
  return C >= '0' && C <= '9';
}

bool TParser::IsStringQuoteChar(unsigned char C) const {
  return C == '\'' || C == '"';
}

unsigned char TParser::ToRightQuote(unsigned char C) const {
  return C;
}

// Looks at the next byte directly, because the class table marks single bytes only; a "/" in the
// last position is not a comment.
bool TParser::IsInlineComment(unsigned char C, size_t Pos) const {
  return C == '/' && Pos + 1 < text_.size() && text_[Pos + 1] == '/';
}

// The configuration and the character classes stay; only the position and the last token are
// reset.
void TParser::ToBegin() {
  pos_ = 0;
  prevPos_ = 0;
  token_ = {};
}

void TParser::SetText(std::string Text) {
  // Replacing owned_ invalidates any token views into the previous copy.
  owned_ = std::move(Text);
  text_ = owned_;
  ToBegin();
}

void TParser::SetText(TTextView Text) {
  // Releases an earlier owned copy; text_ no longer refers to it.
  owned_.clear();
  text_ = Text.Text;
  ToBegin();
}

void TParser::Seek(size_t Pos) {
  // An offset past the end is clamped, so the next GetNext returns tkEnd.
  pos_ = std::min(Pos, text_.size());
  prevPos_ = pos_;
  token_ = {};
}

void TParser::SetSymbols(const TIntValueStringList* Table, const TCharSet& StartChars) {
  symbols_ = Table;
  symbolStart_ = StartChars;
  stale_ = true;
}

void TParser::SetKeywords(const TIntValueStringList* Table) {
  keywords_ = Table;
  stale_ = true;
}

void TParser::SetComment(std::string Begin, std::string End) {
  commentBegin_ = std::move(Begin);
  commentEnd_ = std::move(End);
  stale_ = true;
}

void TParser::SetAltComment(std::string Begin, std::string End) {
  altCommentBegin_ = std::move(Begin);
  altCommentEnd_ = std::move(End);
  stale_ = true;
}

int TParser::GetNext(std::string& Token) {
  const int code = GetNext();
  // The copy outlives the next GetNext, which may reuse unquoted_.
  Token.assign(token_.data(), token_.size());
  return code;
}

int TParser::GetNext() {
  // Rebuilding here rather than in each setter lets a subclass call several setters and pay for
  // one rebuild.
  if (stale_) InitParser();
  for (;;) {
    const int code = Scan();
    if ((code == tkBlank && !returnBlanks_) || (code == tkComment && !returnComments_)) continue;
    return code;
  }
}

bool TParser::MatchAt(size_t Pos, std::string_view What) const {
  // The bound is written as size minus Pos, so no addition can overflow for a Pos within the text.
  // An empty What never matches, which keeps an unset comment delimiter off.
  return !What.empty() && text_.size() - Pos >= What.size() &&
         std::memcmp(text_.data() + Pos, What.data(), What.size()) == 0;
}

size_t TParser::ScanComment(size_t Start, std::string_view Begin, std::string_view End) const {
  // An unterminated comment runs to the end of the text.
  const size_t close = text_.find(End, Start + Begin.size());
  return close == std::string_view::npos ? text_.size() : close + End.size();
}

int TParser::ScanString(size_t Start, unsigned char Quote) {
  // A literal ends at its closing quote; a doubled quote stands for one quote character. An
  // unterminated literal ends before the line break (Pascal literals do not span lines), so a
  // stray quote cannot swallow the rest of the text.
  const char close = static_cast<char>(rightQuote_[Quote]);
  const size_t n = text_.size();
  size_t p = Start + 1;
  bool doubled = false;
  bool closed = false;
  while (p < n) {
    const char c = text_[p];
    if (c == close) {
      if (p + 1 < n && text_[p + 1] == close) {
        doubled = true;
        p += 2;
        continue;
      }
      ++p;
      closed = true;
      break;
    }
    if (IsLineBreak(c)) break;
    ++p;
  }
  // pos_ stops just past a closing quote, or at the line break or text end of an unterminated
  // literal.
  pos_ = p;
  if (KeepStringQuotes) {
    token_ = text_.substr(Start, p - Start);
    return tkString;
  }
  // Without a closing quote there is no quote byte to drop at the end.
  const size_t contentEnd = closed ? p - 1 : p;
  std::string_view content = text_.substr(Start + 1, contentEnd - Start - 1);
  // With no doubled quote the token is a view into the text, and unquoted_ is left untouched.
  if (!doubled) {
    token_ = content;
    return tkString;
  }
  unquoted_.clear();
  // For 'it''s' the content it''s is copied as it's: the second of each quote pair is skipped.
  for (size_t i = 0; i < content.size(); ++i) {
    unquoted_.push_back(content[i]);
    if (content[i] == close && i + 1 < content.size() && content[i + 1] == close) ++i;
  }
  token_ = unquoted_;
  return tkString;
}

int TParser::KeywordCode(std::string_view Ident) const {
  // Rejects by length and by folded first letter before hashing. This also keeps an unset table
  // from touching the empty slot vector.
  if (!keywords_ || Ident.size() < keywordMin_ || Ident.size() > keywordMax_ ||
      !keywordFirst_[Fold(static_cast<unsigned char>(Ident[0]))])
    return tkIdent;
  const size_t mask = keywordSlots_.size() - 1;
  for (size_t h = FoldHash(Ident) & mask;; h = (h + 1) & mask) {
    const auto& slot = keywordSlots_[h];
    // Reaching a free slot means no keyword matches.
    if (slot.first.empty()) return tkIdent;
    if (SameFolded(slot.first, Ident)) return slot.second;
  }
}

int TParser::Scan() {
  const size_t n = text_.size();
  const size_t start = pos_;
  // Set before any return, so PrevPos gives the start of the token even for tkEnd.
  prevPos_ = start;
  if (start >= n) {
    token_ = {};
    return tkEnd;
  }
  const char* s = text_.data();
  const auto c = static_cast<unsigned char>(s[start]);
  const uint16_t f = classes_[c];
  size_t p = start + 1;
  int code;

  // Block comments are tried before the byte's other roles, so a delimiter such as "(*" wins over
  // the symbol it begins with.
  if (f & kCommentStart) {
    for (auto [b, e] : {std::pair<std::string_view, std::string_view>{commentBegin_, commentEnd_},
                        {altCommentBegin_, altCommentEnd_}}) {
      if (MatchAt(start, b)) {
        pos_ = ScanComment(start, b, e);
        token_ = text_.substr(start, pos_ - start);
        return tkComment;
      }
    }
  }

  if (f & kBlank) {
    while (p < n && (classes_[static_cast<unsigned char>(s[p])] & kBlank)) ++p;
    code = tkBlank;
  } else if (f & kIdentStart) {
    while (p < n && (classes_[static_cast<unsigned char>(s[p])] & kIdentPart)) ++p;
    // An identifier that matches a keyword gets the keyword's code instead of tkIdent.
    code = KeywordCode(std::string_view(s + start, p - start));
  } else if (f & kNumberStart) {
    while (p < n && (classes_[static_cast<unsigned char>(s[p])] & kNumberPart)) ++p;
    code = tkNumber;
  } else if (IsInlineComment(c, start)) {
    while (p < n && !IsLineBreak(s[p])) ++p;
    code = tkComment;
  } else if (f & kQuote) {
    // ScanString sets pos_ and token_ itself.
    return ScanString(start, c);
  } else {
    // A byte with no class becomes a one-byte tkChar.
    code = (f & kSymbolChar) ? tkSymbol : tkChar;
    if (f & kSymbolStart) {
      bool matched = false;
      // The first key that matches the text wins, and keys are tried longest first. When none
      // matches, the single-byte code applies if one is set, and the token stays one byte.
      for (const auto& [key, value] : longSymbols_[c]) {
        if (MatchAt(start, key)) {
          p = start + key.size();
          code = value;
          matched = true;
          break;
        }
      }
      if (!matched && symbolCode_[c] != 0) code = symbolCode_[c];
    }
  }
  pos_ = p;
  token_ = std::string_view(s + start, p - start);
  return code;
}

}  // namespace vkr
