#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Exception.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace vkr {
namespace {

using namespace std::string_literals;

// UTF-16LE bytes of a sequence of code units.
std::string Units(std::initializer_list<unsigned> units) {
  std::string s;
  for (unsigned u : units) {
    s.push_back(static_cast<char>(u & 0xFF));
    s.push_back(static_cast<char>(u >> 8));
  }
  return s;
}

TEST(Encoding, MarkDecidesTheEncoding) {
  struct Case {
    std::string bytes;
    Encoding enc;
    std::string text;
  } cases[] = {
      {"", Encoding::Default, ""},
      {"unit A;", Encoding::Default, "unit A;"},
      {"\xFF\xFE"s + Units({'u', 0x3A9}), Encoding::Unicode, "u\xCE\xA9"},
      {"\xFF\xFE", Encoding::Unicode, ""},
      {"\xEF\xBB\xBFx\xC3\xA9", Encoding::UTF8, "x\xC3\xA9"},
      {"\xEF\xBB\xBF", Encoding::UTF8, ""},
      {"\xEF\xBB", Encoding::Default, "\xEF\xBB"},  // a cut-off mark is text
      {"\xFF", Encoding::Default, "\xFF"},
      {"\xFE\xFF\0u"s, Encoding::Default, "\xFE\xFF\0u"s},  // big-endian is not recognised
      {"\xE9t\xE9", Encoding::Default, "\xE9t\xE9"},        // ANSI bytes stay as they are
  };
  for (const Case& c : cases) {
    const TDecodedText d = DecodeText(c.bytes);
    EXPECT_EQ(d.Enc, c.enc) << c.bytes;
    EXPECT_EQ(d.Text, c.text) << c.bytes;
    EXPECT_EQ(EncodeText(d.Enc, d.Text), c.bytes) << c.bytes;
  }
}

TEST(Encoding, Utf16CharactersOutsideTheAnsiCodePageSurvive) {
  // Greek, CJK and an emoji (a surrogate pair) are held as UTF-8.
  const std::string utf16 = Units({0x3B1, 0x4E2D, 0xD83D, 0xDE00, 'A'});
  EXPECT_EQ(GetString(Encoding::Unicode, utf16),
            "\xCE\xB1\xE4\xB8\xAD\xF0\x9F\x98\x80"
            "A");
  EXPECT_EQ(GetBytes(Encoding::Unicode,
                     "\xCE\xB1\xE4\xB8\xAD\xF0\x9F\x98\x80"
                     "A"),
            utf16);
}

TEST(Encoding, MalformedUtf16ComesBackByteForByte) {
  const std::string cases[] = {
      Units({0xD800}),                  // lone high surrogate at the end
      Units({0xDC00, 'a'}),             // lone low surrogate
      Units({0xD800, 'a', 0xDBFF}),     // high surrogate not followed by a low one
      Units({0xDBFF, 0xD800, 0xDC00}),  // high, then a proper pair
      Units({'a', 'b'}) + "\x42",       // odd number of bytes
      Units({0xFFFF, 0xFEFF, 0}) + "\xFF",
  };
  for (const std::string& c : cases) {
    EXPECT_EQ(GetBytes(Encoding::Unicode, GetString(Encoding::Unicode, c)), c);
    EXPECT_EQ(EncodeText(Encoding::Unicode, DecodeText("\xFF\xFE" + c).Text), "\xFF\xFE" + c);
  }
}

TEST(Encoding, EveryByteSequenceRoundTripsInEveryEncoding) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(rng() % 40, '\0');
    for (char& b : bytes) {
      // Mostly units near the surrogate range and ASCII, so the tricky cases come up often.
      const unsigned r = rng();
      b = static_cast<char>(r % 3 == 0 ? 0xD8 + r % 8 : r);
    }
    for (Encoding e : {Encoding::Default, Encoding::UTF8, Encoding::Unicode})
      ASSERT_EQ(GetBytes(e, GetString(e, bytes)), bytes) << static_cast<int>(e) << " " << round;
  }
}

TEST(Encoding, TextFromElsewhereIsNotDropped) {
  // A byte that starts no UTF-8 sequence is written as the code unit of its value.
  EXPECT_EQ(GetBytes(Encoding::Unicode, "a\x80"), Units({'a', 0x80}));
  EXPECT_EQ(GetBytes(Encoding::Unicode, "\xC3"), Units({0xC3}));
  EXPECT_EQ(GetBytes(Encoding::Unicode, "\xE0\x80\x80"), Units({0xE0, 0x80, 0x80}));  // overlong
}

// Puts back the process's ANSI code page at the end of a test.
struct CodePageScope {
  int old = AnsiCodePage();
  ~CodePageScope() { SetAnsiCodePage(old); }
};

TEST(Encoding, ValidUtf8TellsWellFormedFromNot) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"unit A;", true},
      {"Größe € 😀 \xF4\x8F\xBF\xBF", true},
      {"Gr\366\337e", false},       // Windows-1252
      {"\xC3", false},              // cut off
      {"\xE2\x82", false},          // cut off
      {"\x80", false},              // a continuation byte alone
      {"\xC0\x80", false},          // overlong
      {"\xE0\x9F\xBF", false},      // overlong
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xED\xA0\x80", false},      // a surrogate (an unpaired unit of UTF-16 text)
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xC3\xB6\xFF", false},
      {"\xE2\x28\xA1", false},  // a second byte that continues nothing
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Encoding, Windows1252IsBuiltIn) {
  EXPECT_EQ(AnsiToUtf8("Gr\366\337e \x80\x8A\x9F\xA0\xFF", 1252), "Größe €ŠŸ\u00A0ÿ");
  // The bytes 1252 leaves undefined become the control characters of the same value.
  EXPECT_EQ(AnsiToUtf8("\x81\x8D\x8F\x90\x9D", 1252), "\u0081\u008D\u008F\u0090\u009D");
#ifndef _WIN32
  // Every byte the system's converter defines comes out as it says.
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
    EXPECT_EQ(AnsiToUtf8(std::string(1, in[0]), 1252), std::string(out, op)) << b;
  }
  iconv_close(cd);
#endif
}

TEST(Encoding, AnsiCodePageDecidesTextThatIsNotUtf8) {
  CodePageScope keep;
  ASSERT_TRUE(SetAnsiCodePage(1252));
  for (int unknown : {0, -1, 99999}) {
    EXPECT_FALSE(SetAnsiCodePage(unknown)) << unknown;
    EXPECT_EQ(AnsiCodePage(), 1252) << unknown;
  }
  EXPECT_THROW(AnsiToUtf8("x", 99999), Exception);
  EXPECT_EQ(AsUtf8("Größe"), "Größe");  // UTF-8 stays
  EXPECT_EQ(AsUtf8("Gr\366\337e"), "Größe");
  EXPECT_EQ(AsUtf8("\xED\xA0\x80"), "í\u00A0€");  // not UTF-8 (a surrogate): read as 1252

  if (!SetAnsiCodePage(1251)) GTEST_SKIP() << "this system's iconv has no code page 1251";
  EXPECT_EQ(AnsiCodePage(), 1251);
  EXPECT_EQ(AsUtf8("\316\362\367\270\362"), "Отчёт");
  EXPECT_EQ(AsUtf8("Größe"), "Größe");
  // 0x98 is undefined in 1251: it stays a character of its own, and the text goes on.
  EXPECT_EQ(AnsiToUtf8("a\x98\xC0", 1251), "a\u0098А");
  if (SetAnsiCodePage(932)) {
    // Shift-JIS: a two-byte character, then a lead byte cut off at the end.
    EXPECT_EQ(AsUtf8("\x82\xA0x\x82"), "あx\u0082");
  }
}

// Decoding bytes the caller gives up gives the same text as decoding a view of them; ANSI and
// UTF-8 text keep the bytes' buffer, so a huge file is never held twice.
TEST(Encoding, DecodingGivenUpBytesReusesTheirBuffer) {
  struct Case {
    std::string Bytes;
    Encoding Enc;
    bool SameBuffer;
  };
  const std::string Long(100, 'x');  // past the small-string buffer
  const Case Cases[] = {
      {"unit A; \xE9" + Long, Encoding::Default, true},
      {"\xEF\xBB\xBFunit \xC3\xA9" + Long, Encoding::UTF8, true},
      {"\xFF\xFE" + Units({'u', 0xE9, 0xD83D, 0xDE00, 0xDC00}) + "z", Encoding::Unicode, false},
      {"", Encoding::Default, false},
      {"\xEF\xBB", Encoding::Default, false},
  };
  for (const Case& C : Cases) {
    const TDecodedText Expected = DecodeText(std::string_view(C.Bytes));
    std::string Given = C.Bytes;
    const char* Buffer = Given.data();
    const TDecodedText Got = DecodeText(std::move(Given));
    EXPECT_EQ(Got.Enc, C.Enc) << C.Bytes;
    EXPECT_EQ(Got.Text, Expected.Text) << C.Bytes;
    if (C.SameBuffer) {
      EXPECT_EQ(Got.Text.data(), Buffer) << C.Bytes;
    }
  }
}

}  // namespace
}  // namespace vkr
