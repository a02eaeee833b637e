#include "platform/Encoding.h"

#include <atomic>
#include <cstdint>

#include "platform/Exception.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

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

constexpr int kWindows1252 = 1252;

std::atomic<int> gAnsiCodePage{kWindows1252};

// Windows-1252 from 0x80 to 0x9F; the rest of its upper half is Latin-1. The five bytes it
// leaves undefined map to the control character of the same value, as Windows maps them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

std::string Cp1252ToUtf8(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 4);
  for (char ch : b) {
    const unsigned char c = static_cast<unsigned char>(ch);
    PutUtf8(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c, out);
  }
  return out;
}

#ifdef _WIN32

bool SystemKnows(int CodePage) {
  return IsValidCodePage(static_cast<UINT>(CodePage)) != 0;
}

// One character of the code page at the start of b, appended to le as UTF-16LE: the bytes
// it took, or 0 when they are no character of the code page.
size_t PutOneChar(std::string_view b, UINT cp, std::string& le) {
  const size_t take = b.size() >= 2 && IsDBCSLeadByteEx(cp, static_cast<BYTE>(b[0])) ? 2 : 1;
  wchar_t w[4];
  const int n =
      MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, b.data(), static_cast<int>(take), w, 4);
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i) PutUnit(static_cast<uint32_t>(w[i]), le);
  return take;
}

std::string SystemToUtf8(std::string_view b, int CodePage) {
  if (!SystemKnows(CodePage))
    throw Exception("Unknown code page " + std::to_string(CodePage) + ".");
  if (b.empty()) return {};
  const UINT cp = static_cast<UINT>(CodePage);
  std::string le;
  le.reserve(b.size() * 2);
  // Without MB_ERR_INVALID_CHARS the system puts a default character in place of a byte the
  // code page does not define, and the byte is lost. Such a byte, or a lead byte cut off at
  // the end, stays a character of its own, as with iconv.
  while (!b.empty()) {
    const size_t took = PutOneChar(b, cp, le);
    if (took == 0) {
      PutUnit(static_cast<unsigned char>(b[0]), le);
      b.remove_prefix(1);
    } else {
      b.remove_prefix(took);
    }
  }
  return Utf16ToHeld(le);
}

#else

// An iconv descriptor from the Windows code page to UTF-8, closed at the end of its scope.
class TIconv {
 public:
  explicit TIconv(int CodePage)
      : FCd(iconv_open("UTF-8", ("CP" + std::to_string(CodePage)).c_str())) {}
  ~TIconv() {
    if (Ok()) iconv_close(FCd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return FCd; }

 private:
  iconv_t FCd;
};

bool SystemKnows(int CodePage) {
  return TIconv(CodePage).Ok();
}

std::string SystemToUtf8(std::string_view b, int CodePage) {
  TIconv cd(CodePage);
  if (!cd.Ok()) throw Exception("Unknown code page " + std::to_string(CodePage) + ".");
  std::string out;
  char buf[256];
  char* in = const_cast<char*>(b.data());  // iconv does not write its input
  size_t inLeft = b.size();
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t r = iconv(cd.Get(), &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A byte the code page does not define, or a sequence cut off at the end.
    PutUtf8(static_cast<unsigned char>(*in), out);
    ++in;
    --inLeft;
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  // What a stateful code page still holds at the end.
  char* o = buf;
  size_t oLeft = sizeof buf;
  iconv(cd.Get(), nullptr, nullptr, &o, &oLeft);
  out.append(buf, static_cast<size_t>(o - buf));
  return out;
}

#endif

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

TDecodedText DecodeText(std::string&& Bytes) {
  TDecodedText r = DecodeText(std::string_view(Bytes).substr(0, 3));
  if (r.Enc == Encoding::Unicode) {
    r.Text = Utf16ToHeld(std::string_view(Bytes).substr(2));
    std::string().swap(Bytes);
    return r;
  }
  Bytes.erase(0, GetPreamble(r.Enc).size());
  r.Text = std::move(Bytes);
  return r;
}

std::string EncodeText(Encoding Enc, std::string_view Text) {
  std::string out(GetPreamble(Enc));
  out += GetBytes(Enc, Text);
  return out;
}

int AnsiCodePage() {
  return gAnsiCodePage.load();
}

bool SetAnsiCodePage(int CodePage) {
  if (CodePage <= 0 || (CodePage != kWindows1252 && !SystemKnows(CodePage))) return false;
  gAnsiCodePage.store(CodePage);
  return true;
}

bool IsValidUtf8(std::string_view Bytes) {
  const size_t n = Bytes.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  size_t i = 0;
  while (i < n) {
    const unsigned char c = at(i);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    if (i + len > n || at(i + 1) < lo || at(i + 1) > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (!IsCont(at(i + k))) return false;
    i += len;
  }
  return true;
}

std::string AnsiToUtf8(std::string_view Bytes, int CodePage) {
  if (CodePage == kWindows1252) return Cp1252ToUtf8(Bytes);
  return SystemToUtf8(Bytes, CodePage);
}

std::string AsUtf8(std::string_view Bytes) {
  if (IsValidUtf8(Bytes)) return std::string(Bytes);
  return AnsiToUtf8(Bytes, AnsiCodePage());
}

}  // namespace vkr
