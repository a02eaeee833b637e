#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

}  // namespace
}  // namespace vkr
