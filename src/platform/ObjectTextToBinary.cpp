/*
 * Parses form text into a binary component stream: Run writes the signature and one root object,
 * then requires the text to end. tok_ holds one token of lookahead; each Parse method starts with
 * tok_ on its first token and leaves it on the token after what it consumed, except at the root's
 * end. ParseObject writes the object header, then properties through ParseProperty and ParseValue,
 * a zero, child objects by recursion and another zero. Objects, lists and collections raise depth_
 * through Enter and lower it when they close, capping nesting at kMaxStreamDepth.
 */
#include "platform/ObjectTextToBinary.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/BinaryStream.h"
#include "platform/FloatText.h"
#include "platform/FormTextLexer.h"
#include "platform/StreamError.h"

namespace vkr {

namespace {

// Room for a form resource header: three bytes, a name of up to 255, a NUL, flags and size.
constexpr std::size_t kRoomAhead = 3 + 255 + 1 + 2 + 4;

// Setting bit 0x20 on both sides lets ASCII letters match in either case, so "END" matches "end".
bool SameWord(std::string_view a, const char* b) {
  std::string_view w(b);
  if (a.size() != w.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (w[i] | 0x20)) return false;
  }
  return true;
}

class TTextToBinary {
 public:
  TTextToBinary(std::string_view text, const std::string& fileName) : lex_(text, fileName) {
    // A stream is shorter than its text, which leaves room for a resource header in front
    // (WriteFormResource): one buffer, never copied as it grows. Pages not written cost nothing.
    w_.Reserve(text.size() + kRoomAhead);
  }

  std::string Run() {
    w_.WriteBytes(kStreamSignature);
    Advance();
    ParseObject();
    // ParseObject stops on the root's "end" without reading past it; only when text remains is the
    // next token read, so the error can point at it.
    if (!lex_.AtEndOfText()) {
      Advance();
      lex_.Fail(tok_, "the end of the text after the root object");
    }
    return w_.Take();
  }

 private:
  void Advance() { tok_ = lex_.Next(); }
  bool IsSymbol(char c) const { return tok_.Kind == TFormTokenKind::Symbol && tok_.Symbol == c; }
  bool IsWord(const char* w) const {
    return tok_.Kind == TFormTokenKind::Ident && SameWord(tok_.Text, w);
  }
  bool IsObjectKeyword() const {
    return IsWord("object") || IsWord("inherited") || IsWord("inline");
  }

  void Expect(char c) {
    if (!IsSymbol(c)) lex_.Fail(tok_, std::string("'") + c + "'");
    Advance();
  }

  // The 255-character cap matches the limit of a short string. dotted=false refuses dots in class
  // names, object names and set elements. The text is moved out of tok_ just before Advance
  // replaces it.
  std::string TakeIdent(const char* what, bool dotted = true) {
    if (tok_.Kind != TFormTokenKind::Ident) lex_.Fail(tok_, what);
    if (!dotted && tok_.Text.find('.') != std::string::npos)
      lex_.Fail(tok_, std::string(what) + " without dots");
    if (tok_.Text.size() > 255) lex_.Fail(tok_, std::string(what) + " of at most 255 characters");
    std::string s = std::move(tok_.Text);
    Advance();
    return s;
  }

  // Every Enter is paired with a --depth_ when its object, list or collection closes.
  void Enter() {
    if (++depth_ > kMaxStreamDepth) {
      lex_.Fail(tok_, "nesting of at most " + std::to_string(kMaxStreamDepth) + " levels");
    }
  }

  // An integer, with an optional '-' in front; the value must fit in 64 bits.
  std::int64_t TakeInteger(const char* what) {
    bool negative = IsSymbol('-');
    if (negative) Advance();
    if (tok_.Kind != TFormTokenKind::Integer) lex_.Fail(tok_, what);
    std::int64_t v = IntegerValue(negative);
    Advance();
    return v;
  }

  // Converts the current Integer token, which is hexadecimal when it starts with '$'; digits that
  // overflow 64 bits make from_chars report an error.
  std::int64_t IntegerValue(bool negative) {
    std::uint64_t mag = 0;
    bool hex = tok_.Text[0] == '$';
    const char* first = tok_.Text.data() + (hex ? 1 : 0);
    auto res = std::from_chars(first, tok_.Text.data() + tok_.Text.size(), mag, hex ? 16 : 10);
    if (res.ec != std::errc()) lex_.Fail(tok_, "an integer within 64 bits");
    if (hex) {  // hexadecimal gives the bits of the value
      if (negative) lex_.Fail(tok_, "a decimal number after '-'");
      // For example, $FFFFFFFFFFFFFFFF becomes -1.
      return static_cast<std::int64_t>(mag);
    }
    if (negative) {
      // A negative value may reach 2^63: "-9223372036854775808" gives mag 2^63, and 0 - mag wraps
      // in unsigned arithmetic to the bits of INT64_MIN.
      if (mag > static_cast<std::uint64_t>(INT64_MAX) + 1)
        lex_.Fail(tok_, "an integer within 64 bits");
      return static_cast<std::int64_t>(0 - mag);
    }
    if (mag > static_cast<std::uint64_t>(INT64_MAX)) lex_.Fail(tok_, "an integer within 64 bits");
    return static_cast<std::int64_t>(mag);
  }

  // Accepts "object Name: Class", "object Class" and "object : Class". When no colon follows the
  // first identifier, that identifier is the class name and the object name is written empty.
  void ParseObject() {
    Enter();
    if (!IsObjectKeyword()) lex_.Fail(tok_, "object, inherited or inline");
    std::uint8_t flags = IsWord("inherited") ? ffInherited : IsWord("inline") ? ffInline : 0;
    Advance();
    std::string name, className;
    // Kept so the class-name length check below can point at the class name after TakeIdent has
    // moved on.
    TFormToken classTok = tok_;
    if (IsSymbol(':')) {
      Advance();
      classTok = tok_;
      className = TakeIdent("a class name", false);
    } else {
      std::string first = TakeIdent("an object name or a class name", false);
      if (IsSymbol(':')) {
        Advance();
        name = std::move(first);
        classTok = tok_;
        className = TakeIdent("a class name", false);
      } else {
        className = std::move(first);
      }
    }
    bool hasPos = false;
    std::int64_t position = 0;
    if (IsSymbol('[')) {
      Advance();
      position = TakeInteger("a child position");
      Expect(']');
      hasPos = true;
      // This also makes flags non-zero, so the flags byte that announces the position is written.
      flags |= ffChildPos;
    }
    // A reader tells the flags byte from the class name's length byte by its top four bits, so
    // without flags in front a class name of 0xF0 bytes or more would read as flags.
    if (flags == 0 && className.size() >= 0xF0)
      lex_.Fail(classTok, "a class name of at most 239 characters");
    if (flags != 0) w_.WriteByte(0xF0 | flags);
    if (hasPos) w_.WriteInteger(position);
    w_.WriteShortString(className);
    w_.WriteShortString(name);
    while (!IsObjectKeyword() && !IsWord("end")) ParseProperty();
    // This zero closes the properties; the child objects follow, and the zero written at the end
    // closes them.
    w_.WriteByte(0);
    while (IsObjectKeyword()) ParseObject();
    if (!IsWord("end")) {
      lex_.Fail(tok_, tok_.Kind == TFormTokenKind::Ident
                          ? "a child object or end (properties come before the children)"
                          : "a child object or end");
    }
    // Nothing is read past the root's end: what follows it is checked as the end of the text.
    if (--depth_ > 0) Advance();
    w_.WriteByte(0);
  }

  void ParseProperty() {
    w_.WriteShortString(TakeIdent("a property name, a child object or end"));
    Expect('=');
    ParseValue();
  }

  // Dispatches on the current token. True, False and nil match in any case; any other identifier
  // is written as an identifier value.
  void ParseValue() {
    if (tok_.Kind == TFormTokenKind::Ident) {
      if (IsWord("True")) {
        w_.WriteType(TValueType::vaTrue);
      } else if (IsWord("False")) {
        w_.WriteType(TValueType::vaFalse);
      } else if (IsWord("nil")) {
        w_.WriteType(TValueType::vaNil);
      } else {
        // A reserved word where a value belongs means the value is missing.
        if (IsWord("end") || IsObjectKeyword()) lex_.Fail(tok_, "a value");
        if (tok_.Text.size() > 255) lex_.Fail(tok_, "an identifier of at most 255 characters");
        w_.WriteType(TValueType::vaIdent);
        w_.WriteShortString(tok_.Text);
      }
      Advance();
    } else if (tok_.Kind == TFormTokenKind::String) {
      ParseString();
    } else if (tok_.Kind == TFormTokenKind::Integer || tok_.Kind == TFormTokenKind::Float ||
               IsSymbol('-')) {
      ParseNumber();
    } else if (IsSymbol('[')) {
      ParseSet();
    } else if (IsSymbol('(')) {
      // A list counts as one nesting level; its values are written one after another until ')',
      // then closed with a zero byte.
      Enter();
      Advance();
      w_.WriteType(TValueType::vaList);
      while (!IsSymbol(')')) ParseValue();
      Advance();
      w_.WriteByte(0);
      --depth_;
    } else if (IsSymbol('<')) {
      ParseCollection();
    } else if (IsSymbol('{')) {
      // Binary data comes from lex_.ReadHexData rather than from tokens. It is written as a 32-bit
      // length followed by the bytes.
      std::string bytes = lex_.ReadHexData();
      w_.WriteType(TValueType::vaBinary);
      w_.WriteU32(static_cast<std::uint32_t>(bytes.size()));
      w_.WriteBytes(bytes);
      Advance();
    } else {
      lex_.Fail(tok_, "a value");
    }
  }

  // An Integer token goes through IntegerValue, which applies the sign. For a Float token, the
  // suffix picks the type: s for single, c for currency, d for date, anything else for extended.
  // Currency gets the sign passed in; the others parse the magnitude and negate it afterwards.
  void ParseNumber() {
    bool negative = IsSymbol('-');
    if (negative) Advance();
    if (tok_.Kind == TFormTokenKind::Integer) {
      w_.WriteInteger(IntegerValue(negative));
      Advance();
      return;
    }
    if (tok_.Kind != TFormTokenKind::Float) lex_.Fail(tok_, "a number after '-'");
    const std::string& text = tok_.Text;
    switch (tok_.Suffix) {
      case 's': {
        auto v = ParseSingle(text);
        if (!v) lex_.Fail(tok_, "a number within the range of a single value");
        float f = negative ? -*v : *v;
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        w_.WriteType(TValueType::vaSingle);
        w_.WriteU32(bits);
        break;
      }
      case 'c': {
        auto v = ParseCurrency(text, negative);
        if (!v) lex_.Fail(tok_, "a number within the range of a currency value");
        w_.WriteType(TValueType::vaCurrency);
        w_.WriteU64(static_cast<std::uint64_t>(*v));
        break;
      }
      case 'd': {
        auto v = ParseDouble(text);
        if (!v) lex_.Fail(tok_, "a number within the range of a date value");
        double d = negative ? -*v : *v;
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        w_.WriteType(TValueType::vaDate);
        w_.WriteU64(bits);
        break;
      }
      default: {
        auto v = ParseExtended(text);
        if (!v) lex_.Fail(tok_, "a number within the range of an extended value");
        w_.WriteType(TValueType::vaExtended);
        w_.WriteBytes(EncodeExtended(negative ? -*v : *v));
      }
    }
    Advance();
  }

  // Joins pieces linked by '+'. The result is wide if any piece is, and then every unit is written
  // as 16 bits. Otherwise each unit becomes one byte: up to 255 bytes go out as vaString, more as
  // vaLString with a 32-bit length, so 300 bytes take vaLString.
  void ParseString() {
    std::vector<std::uint32_t> units = std::move(tok_.Units);
    bool wide = tok_.Wide;
    Advance();
    while (IsSymbol('+')) {
      Advance();
      if (tok_.Kind != TFormTokenKind::String) lex_.Fail(tok_, "a string after '+'");
      units.insert(units.end(), tok_.Units.begin(), tok_.Units.end());
      wide = wide || tok_.Wide;
      Advance();
    }
    if (wide) {
      w_.WriteType(TValueType::vaWString);
      w_.WriteU32(static_cast<std::uint32_t>(units.size()));
      for (std::uint32_t u : units) w_.WriteU16(static_cast<std::uint16_t>(u));
      return;
    }
    std::string bytes(units.begin(), units.end());
    if (bytes.size() <= 255) {
      w_.WriteType(TValueType::vaString);
      w_.WriteShortString(bytes);
    } else {
      w_.WriteType(TValueType::vaLString);
      w_.WriteU32(static_cast<std::uint32_t>(bytes.size()));
      w_.WriteBytes(bytes);
    }
  }

  // "[]" writes only the set type and the closing zero. Otherwise dotless names separated by
  // commas are written until ']'.
  void ParseSet() {
    Advance();
    w_.WriteType(TValueType::vaSet);
    if (!IsSymbol(']')) {
      for (;;) {
        w_.WriteShortString(TakeIdent("a set element", false));
        if (IsSymbol(']')) break;
        Expect(',');
      }
    }
    Advance();
    w_.WriteByte(0);
  }

  // Each "item" may carry a bracketed index, written as an integer before the item's vaList. The
  // item's properties run to its "end" and are closed by a zero; a final zero follows '>'.
  void ParseCollection() {
    Enter();
    Advance();
    w_.WriteType(TValueType::vaCollection);
    while (!IsSymbol('>')) {
      if (!IsWord("item")) lex_.Fail(tok_, "item or '>'");
      Advance();
      if (IsSymbol('[')) {
        Advance();
        w_.WriteInteger(TakeInteger("an item index"));
        Expect(']');
      }
      w_.WriteType(TValueType::vaList);
      while (!IsWord("end")) ParseProperty();
      Advance();
      w_.WriteByte(0);
    }
    Advance();
    w_.WriteByte(0);
    --depth_;
  }

  TFormTextLexer lex_;
  TFormToken tok_;
  TBinaryWriter w_;
  int depth_ = 0;
};

}  // namespace

std::string ObjectTextToBinary(std::string_view text, const std::string& fileName) {
  return TTextToBinary(text, fileName).Run();
}

}  // namespace vkr
