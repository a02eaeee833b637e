#include "platform/Encoding.h"

#include <cstdint>

namespace vkr {

// Note [holding UTF-16 text]
// UTF-16LE text is held as UTF-8 while it is processed, so the scanner sees ASCII as ASCII and
// every other character as bytes 128 to 255 that it keeps inside identifiers, strings and
// comments. The conversion must come back to the same bytes for every input, valid or not:
// - a surrogate pair becomes the 4-byte UTF-8 form of its character;
// - an unpaired surrogate becomes the 3-byte form of its code unit (ED A0..BF xx), which no
//   valid UTF-8 text holds but which converts back to the same unit;
// - an odd last byte becomes the byte FF followed by that byte; FF never occurs in UTF-8.
// Converting back reads those forms; any byte that starts no such form (text a caller put
// together from other sources) is written as the code unit of the same value, so nothing is
// dropped.

namespace {

constexpr unsigned char kOddByteMark = 0xFF;

void PutUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void PutUnit(uint32_t unit, std::string& out) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

std::string Utf16ToHeld(std::string_view b) {
  std::string out;
  out.reserve(b.size() / 2 + b.size() / 8 + 4);
  const size_t pairs = b.size() / 2;
  auto unitAt = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[2 * i])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b[2 * i + 1])) << 8);
  };
  for (size_t i = 0; i < pairs; ++i) {
    const uint32_t u = unitAt(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < pairs) {
      const uint32_t lo = unitAt(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        PutUtf8(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00), out);
        ++i;
        continue;
      }
    }
    PutUtf8(u, out);  // unpaired surrogates included
  }
  if (b.size() % 2 != 0) {
    out.push_back(static_cast<char>(kOddByteMark));
    out.push_back(b.back());
  }
  return out;
}

inline bool IsCont(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

std::string HeldToUtf16(std::string_view t) {
  std::string out;
  out.reserve(t.size() * 2);
  const size_t n = t.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(t[i]); };
  size_t i = 0;
  while (i < n) {
    const unsigned char c = at(i);
    if (c < 0x80) {
      PutUnit(c, out);
      ++i;
      continue;
    }
    if (c == kOddByteMark && i + 1 < n) {
      out.push_back(t[i + 1]);
      i += 2;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsCont(at(i + 1))) {
      PutUnit(((c & 0x1Fu) << 6) | (at(i + 1) & 0x3Fu), out);
      i += 2;
      continue;
    }
    if (c >= 0xE0 && c <= 0xEF && i + 2 < n && IsCont(at(i + 1)) && IsCont(at(i + 2)) &&
        (c != 0xE0 || at(i + 1) >= 0xA0)) {
      PutUnit(((c & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) | (at(i + 2) & 0x3Fu), out);
      i += 3;
      continue;
    }
    if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && IsCont(at(i + 1)) && IsCont(at(i + 2)) &&
        IsCont(at(i + 3)) && (c != 0xF0 || at(i + 1) >= 0x90) && (c != 0xF4 || at(i + 1) < 0x90)) {
      const uint32_t cp = ((c & 0x07u) << 18) | ((at(i + 1) & 0x3Fu) << 12) |
                          ((at(i + 2) & 0x3Fu) << 6) | (at(i + 3) & 0x3Fu);
      PutUnit(0xD800 + ((cp - 0x10000) >> 10), out);
      PutUnit(0xDC00 + ((cp - 0x10000) & 0x3FF), out);
      i += 4;
      continue;
    }
    PutUnit(c, out);  // a byte that starts no sequence: keep its value
    ++i;
  }
  return out;
}

}  // namespace

std::string_view GetPreamble(Encoding Enc) {
  switch (Enc) {
    case Encoding::Unicode:
      return "\xFF\xFE";
    case Encoding::UTF8:
      return "\xEF\xBB\xBF";
    case Encoding::Default:
      break;
  }
  return {};
}

std::string GetString(Encoding Enc, std::string_view Bytes) {
  return Enc == Encoding::Unicode ? Utf16ToHeld(Bytes) : std::string(Bytes);
}

std::string GetBytes(Encoding Enc, std::string_view Text) {
  return Enc == Encoding::Unicode ? HeldToUtf16(Text) : std::string(Text);
}

TDecodedText DecodeText(std::string_view Bytes) {
  TDecodedText r;
  if (Bytes.size() >= 2 && Bytes.substr(0, 2) == GetPreamble(Encoding::Unicode))
    r.Enc = Encoding::Unicode;
  else if (Bytes.size() >= 3 && Bytes.substr(0, 3) == GetPreamble(Encoding::UTF8))
    r.Enc = Encoding::UTF8;
  r.Text = GetString(r.Enc, Bytes.substr(GetPreamble(r.Enc).size()));
  return r;
}

std::string EncodeText(Encoding Enc, std::string_view Text) {
  std::string out(GetPreamble(Enc));
  out += GetBytes(Enc, Text);
  return out;
}

}  // namespace vkr
