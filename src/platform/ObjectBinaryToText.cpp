#include "platform/ObjectBinaryToText.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/BinaryStream.h"
#include "platform/FloatText.h"

namespace vkr {

namespace {

// A suffix already marks the number as a float, so an integral value drops its ".0": dates are
// written "36526d", the way the form grammar reads them.
std::string WithSuffix(std::string number, char suffix) {
  if (number.size() > 2 && number.compare(number.size() - 2, 2, ".0") == 0)
    number.resize(number.size() - 2);
  return number + suffix;
}

// see note [text layout of values]:
// Values are written the way the IDE writes form files, which is also what the form grammar
// reads: two blanks per object level; strings longer than kPieceLength characters split into
// pieces of kPieceLength on lines of their own, joined by " +"; lists, collections and binary
// data open on the property's line, put each element on a line of its own two blanks further in,
// and close right after the last element; binary data takes kHexBytesPerLine bytes a line.
constexpr std::size_t kPieceLength = 64;
constexpr std::size_t kHexBytesPerLine = 32;
constexpr const char* kEol = "\r\n";

// One character of a string value: a byte of an ANSI string or a UTF-16 unit of a wide one.
using Units = std::vector<std::uint32_t>;
// The bytes of an ANSI string, read in place: their units are the bytes themselves.
using ByteUnits = std::basic_string_view<unsigned char>;

class TBinaryToText {
 public:
  TBinaryToText(std::string_view stream, const std::string& fileName, std::uint64_t baseOffset)
      : r_(stream, fileName, baseOffset) {
    // Most forms' text is about one and a half times their stream: one buffer for it, rather
    // than a copy each time a growing one doubles. Pages not written cost nothing.
    out_.reserve(stream.size() * 2 + 4096);
  }

  std::string Run() {
    std::size_t at = r_.Pos();
    std::string_view sig =
        r_.ReadBytes(std::min<std::size_t>(4, r_.Remaining()), "the signature \"TPF0\"");
    if (sig != kStreamSignature) r_.Fail("the signature \"TPF0\"", Quote(sig), at);
    ReadObject(0);
    return std::move(out_);
  }

 private:
  static std::string Quote(std::string_view bytes) {
    std::string s = "\"";
    for (char c : bytes) {
      auto b = static_cast<unsigned char>(c);
      if (b >= 32 && b < 127) {
        s.push_back(c);
      } else {
        static const char* hex = "0123456789ABCDEF";
        s += "\\x";
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
      }
    }
    return s + "\"";
  }

  static std::string Hex(std::uint8_t b) {
    static const char* hex = "0123456789ABCDEF";
    return std::string("byte ") + hex[b >> 4] + hex[b & 15];
  }

  // see note [names in form text]:
  // Text can only carry names that read back as the same token: an identifier of ASCII letters,
  // digits, "_" and inner dots, and for property names and identifier values none of the words
  // that open or close an object. A stream with any other name is refused here, with its offset,
  // rather than turned into text that cannot be read back.
  enum class NameKind { Class, Object, Property, Value, SetElement };

  std::string ReadName(NameKind kind, const char* what) {
    std::size_t at = r_.Pos();
    std::string name = r_.ReadShortString(what);
    if (name.empty()) {
      if (kind == NameKind::Object) return name;
      r_.Fail(what, "an empty name", at);
    }
    bool dots = kind == NameKind::Property || kind == NameKind::Value;
    bool ok = IsNameStart(name[0]) && name.back() != '.';
    for (char c : name) ok = ok && (IsNameStart(c) || (c >= '0' && c <= '9') || (dots && c == '.'));
    if (!ok) r_.Fail(std::string(what) + " made of letters, digits and \"_\"", Quote(name), at);
    if ((kind == NameKind::Property || kind == NameKind::Value) && IsReserved(name)) {
      r_.Fail(what, "the reserved word " + name, at);
    }
    return name;
  }

  static bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }

  static bool IsReserved(std::string_view name) {
    // Compared without a copy: every name of a form passes here.
    const auto is = [name](std::string_view word) {
      if (name.size() != word.size()) return false;
      for (std::size_t i = 0; i < word.size(); ++i)
        if (static_cast<char>(name[i] | 0x20) != word[i]) return false;
      return true;
    };
    return is("end") || is("object") || is("inherited") || is("inline");
  }

  void Indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

  void Enter(std::size_t at) {
    if (++depth_ > kMaxStreamDepth) {
      r_.Fail("nesting of at most " + std::to_string(kMaxStreamDepth) + " levels",
              "a deeper object or value", at);
    }
  }

  void ReadObject(int level) {
    Enter(r_.Pos());
    std::uint8_t flags = 0;
    bool hasPos = false;
    std::int64_t position = 0;
    if ((r_.Peek("an object") & 0xF0) == 0xF0) {
      flags = r_.ReadByte("an object") & 0x0F;
      if (flags & ffChildPos) {
        std::size_t at = r_.Pos();
        auto t = static_cast<TValueType>(r_.ReadByte("the child position"));
        if (!IsInteger(t))
          r_.Fail("an integer child position", Hex(static_cast<std::uint8_t>(t)), at);
        position = ReadIntegerPayload(t);
        hasPos = true;
      }
    }
    std::string className = ReadName(NameKind::Class, "a class name");
    std::string name = ReadName(NameKind::Object, "an object name");
    Indent(level);
    out_ += (flags & ffInherited) ? "inherited " : (flags & ffInline) ? "inline " : "object ";
    out_ += name.empty() ? className : name + ": " + className;
    if (hasPos) out_ += " [" + std::to_string(position) + "]";
    out_ += kEol;
    while (r_.Peek("a property name or the end of the properties") != 0) {
      std::string prop = ReadName(NameKind::Property, "a property name");
      Indent(level + 1);
      out_ += prop + " =";
      ReadValue(level + 1, true);
      out_ += kEol;
    }
    r_.ReadByte("the end of the properties");
    while (r_.Peek("a child object or the end of the children") != 0) ReadObject(level + 1);
    r_.ReadByte("the end of the children");
    Indent(level);
    out_ += "end";
    out_ += kEol;
    --depth_;
  }

  static bool IsInteger(TValueType t) {
    return t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32 ||
           t == TValueType::vaInt64;
  }

  std::int64_t ReadIntegerPayload(TValueType t) {
    switch (t) {
      case TValueType::vaInt8:
        return static_cast<std::int8_t>(r_.ReadByte("an 8-bit integer"));
      case TValueType::vaInt16:
        return static_cast<std::int16_t>(r_.ReadU16("a 16-bit integer"));
      case TValueType::vaInt32:
        return static_cast<std::int32_t>(r_.ReadU32("a 32-bit integer"));
      default:
        return static_cast<std::int64_t>(r_.ReadU64("a 64-bit integer"));
    }
  }

  // Writes one value. `inLine`: the value follows "Name =" on the property's line (a blank goes
  // first); otherwise it starts a line of its own, already indented by the caller.
  void ReadValue(int level, bool inLine) {
    std::size_t at = r_.Pos();
    auto t = static_cast<TValueType>(r_.ReadByte("a value type"));
    if (inLine) out_ += ' ';
    switch (t) {
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        out_ += std::to_string(ReadIntegerPayload(t));
        break;
      case TValueType::vaExtended:
      case TValueType::vaSingle:
      case TValueType::vaDate:
      case TValueType::vaDouble:
        ReadFloat(t, at);
        break;
      case TValueType::vaCurrency:
        out_ +=
            FormatCurrency(static_cast<std::int64_t>(r_.ReadU64("an 8-byte currency value"))) + "c";
        break;
      case TValueType::vaString:
      case TValueType::vaLString:
      case TValueType::vaWString:
      case TValueType::vaUTF8String:
        ReadStringValue(t, level, inLine);
        break;
      case TValueType::vaIdent:
        out_ += ReadName(NameKind::Value, "an identifier");
        break;
      case TValueType::vaFalse:
        out_ += "False";
        break;
      case TValueType::vaTrue:
        out_ += "True";
        break;
      case TValueType::vaNil:
        out_ += "nil";
        break;
      case TValueType::vaSet:
        ReadSet();
        break;
      case TValueType::vaList:
        ReadList(level, at);
        break;
      case TValueType::vaCollection:
        ReadCollection(level, at);
        break;
      case TValueType::vaBinary:
        ReadBinary(level);
        break;
      default:
        r_.Fail("a value type", Hex(static_cast<std::uint8_t>(t)), at);
    }
  }

  // The payload of a floating-point value of type t, whose type byte is at `at`.
  void ReadFloat(TValueType t, std::size_t at) {
    if (t == TValueType::vaExtended) {
      long double v = DecodeExtended(r_.ReadBytes(10, "a 10-byte extended value"));
      if (!std::isfinite(v)) r_.Fail("a finite number", "infinity or NaN", at + 1);
      out_ += FormatExtended(v);
    } else if (t == TValueType::vaSingle) {
      std::uint32_t bits = r_.ReadU32("a 4-byte single value");
      float v;
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) r_.Fail("a finite number", "infinity or NaN", at + 1);
      out_ += WithSuffix(FormatSingle(v), 's');
    } else {
      std::uint64_t bits = r_.ReadU64("an 8-byte floating-point value");
      double v;
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) r_.Fail("a finite number", "infinity or NaN", at + 1);
      // A double has no text of its own: it is written as the extended of the same value.
      out_ += t == TValueType::vaDate ? WithSuffix(FormatDouble(v), 'd')
                                      : FormatExtended(static_cast<long double>(v));
    }
  }

  // The payload of a string value of type t (8-bit, wide or UTF-8).
  void ReadStringValue(TValueType t, int level, bool inLine) {
    if (t == TValueType::vaString || t == TValueType::vaLString) {
      std::size_t len = t == TValueType::vaString ? r_.ReadByte("a string length")
                                                  : r_.ReadU32("a string length");
      std::string_view bytes = r_.ReadBytes(len, "the bytes of a string");
      WriteString(ByteUnits(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                  false, level, inLine);
    } else if (t == TValueType::vaWString) {
      std::size_t count = r_.ReadU32("a wide string length");
      if (count > r_.Remaining() / 2)
        r_.ReadBytes(r_.Remaining() + 1, "the units of a wide string");
      std::string_view bytes = r_.ReadBytes(count * 2, "the units of a wide string");
      Units units(count);
      for (std::size_t i = 0; i < count; ++i) {
        units[i] = static_cast<unsigned char>(bytes[2 * i]) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8);
      }
      WriteString(units, true, level, inLine);
    } else {
      std::size_t len = r_.ReadU32("a UTF-8 string length");
      std::size_t start = r_.Pos();
      std::string_view bytes = r_.ReadBytes(len, "the bytes of a UTF-8 string");
      WriteString(DecodeUtf8(bytes, start), true, level, inLine);
    }
  }

  void ReadSet() {
    out_ += '[';
    bool first = true;
    while (r_.Peek("a set element or the end of the set") != 0) {
      std::string el = ReadName(NameKind::SetElement, "a set element");
      if (!first) out_ += ", ";
      out_ += el;
      first = false;
    }
    r_.ReadByte("the end of the set");
    out_ += ']';
  }

  void ReadList(int level, std::size_t at) {
    Enter(at);
    out_ += '(';
    while (r_.Peek("a list element or the end of the list") != 0) {
      out_ += kEol;
      Indent(level + 1);
      ReadValue(level + 1, false);
    }
    r_.ReadByte("the end of the list");
    out_ += ')';
    --depth_;
  }

  void ReadCollection(int level, std::size_t at) {
    Enter(at);
    out_ += '<';
    while (r_.Peek("a collection item or the end of the collection") != 0) {
      out_ += kEol;
      Indent(level + 1);
      out_ += "item";
      ReadCollectionItem(level);
      Indent(level + 1);
      out_ += "end";
    }
    r_.ReadByte("the end of the collection");
    out_ += '>';
    --depth_;
  }

  // One item of a collection after "item": its optional index, then its properties.
  void ReadCollectionItem(int level) {
    std::size_t itemAt = r_.Pos();
    auto it = static_cast<TValueType>(r_.ReadByte("a collection item"));
    if (IsInteger(it)) {
      out_ += " [" + std::to_string(ReadIntegerPayload(it)) + "]";
      itemAt = r_.Pos();
      it = static_cast<TValueType>(r_.ReadByte("a collection item"));
    }
    if (it != TValueType::vaList)
      r_.Fail("a collection item (byte 01)", Hex(static_cast<std::uint8_t>(it)), itemAt);
    out_ += kEol;
    while (r_.Peek("a property name or the end of the item") != 0) {
      std::string prop = ReadName(NameKind::Property, "a property name");
      Indent(level + 2);
      out_ += prop + " =";
      ReadValue(level + 2, true);
      out_ += kEol;
    }
    r_.ReadByte("the end of the item");
  }

  void ReadBinary(int level) {
    std::size_t len = r_.ReadU32("a binary data length");
    std::string_view bytes = r_.ReadBytes(len, "the binary data");
    static const char* hex = "0123456789ABCDEF";
    out_ += '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i % kHexBytesPerLine == 0) {
        out_ += kEol;
        Indent(level + 1);
      }
      auto b = static_cast<unsigned char>(bytes[i]);
      out_.push_back(hex[b >> 4]);
      out_.push_back(hex[b & 15]);
    }
    out_ += '}';
  }

  // UTF-8 bytes as UTF-16 units; a malformed sequence is an error rather than a guessed character.
  Units DecodeUtf8(std::string_view s, std::size_t start) {
    Units units;
    for (std::size_t i = 0; i < s.size();) {
      auto b = static_cast<unsigned char>(s[i]);
      int extra = b < 0x80             ? 0
                  : (b & 0xE0) == 0xC0 ? 1
                  : (b & 0xF0) == 0xE0 ? 2
                  : (b & 0xF8) == 0xF0 ? 3
                                       : -1;
      std::uint32_t cp = extra == 0   ? b
                         : extra == 1 ? (b & 0x1Fu)
                         : extra == 2 ? (b & 0x0Fu)
                                      : (b & 0x07u);
      bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
      for (int k = 1; ok && k <= extra; ++k) {
        auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        ok = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3Fu);
      }
      static const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
      if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        r_.Fail("well-formed UTF-8", "a malformed sequence", start + i);
      }
      if (cp >= 0x10000) {
        units.push_back(0xD800 + ((cp - 0x10000) >> 10));
        units.push_back(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units.push_back(cp);
      }
      i += static_cast<std::size_t>(extra) + 1;
    }
    return units;
  }

  // see note [strings in form text]:
  // Printable ASCII goes inside quotes, control characters as #N. Bytes 128..255 of an ANSI string
  // stay raw inside the quotes, so that the text carries the bytes in the form file's own code
  // page and reads back to the same bytes and the same (ANSI) string type; in a wide string every
  // unit from 128 on is written #N, which makes the text read back as a wide string again.
  template <class Seq>
  static void AppendPiece(std::string& out, const Seq& units, std::size_t from, std::size_t to,
                          bool wide) {
    bool quoted = false;
    for (std::size_t i = from; i < to; ++i) {
      std::uint32_t u = units[i];
      bool plain = (u >= 32 && u < 127) || (!wide && u >= 128);
      if (plain != quoted) {
        out += '\'';
        quoted = plain;
      }
      if (plain) {
        if (u == '\'') out += '\'';
        out.push_back(static_cast<char>(u));
      } else {
        out += '#' + std::to_string(u);
      }
    }
    if (quoted) out += '\'';
    if (from == to) out += "''";
  }

  template <class Seq>
  void WriteString(const Seq& units, bool wide, int level, bool inLine) {
    if (units.size() <= kPieceLength) {
      AppendPiece(out_, units, 0, units.size(), wide);
      return;
    }
    int pieceLevel = level;
    if (inLine) {  // the pieces start on the next line, one level further in
      out_.pop_back();
      out_ += kEol;
      pieceLevel = level + 1;
      Indent(pieceLevel);
    }
    for (std::size_t from = 0; from < units.size(); from += kPieceLength) {
      if (from > 0) {
        out_ += " +";
        out_ += kEol;
        Indent(pieceLevel);
      }
      AppendPiece(out_, units, from, std::min(units.size(), from + kPieceLength), wide);
    }
  }

  TBinaryReader r_;
  std::string out_;
  int depth_ = 0;
};

}  // namespace

std::string ObjectBinaryToText(std::string_view stream, const std::string& fileName,
                               std::uint64_t baseOffset) {
  return TBinaryToText(stream, fileName, baseOffset).Run();
}

}  // namespace vkr
