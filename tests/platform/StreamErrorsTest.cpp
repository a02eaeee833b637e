// Bad input: every truncated or corrupt form is refused with a message that says where and what.
#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "platform/BinaryStream.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"

namespace vkr {
namespace {

using test::Bytes;
using test::FormStream;
using test::FormText;

// The returned text is the EStreamError message, or "no error", so a test can compare whole
// messages; base is added to reported offsets, as "TPF1" at the first byte is reported at offset
// 16.
std::string BinaryError(const std::string& stream, std::uint64_t base = 0) {
  try {
    ObjectBinaryToText(stream, "F.dfm", base);
  } catch (const EStreamError& e) {
    return e.what();
  }
  return "no error";
}

// Same as BinaryError for the text reader, whose messages give line and column.
std::string TextError(const std::string& text) {
  try {
    ObjectTextToBinary(text, "F.dfm");
  } catch (const EStreamError& e) {
    return e.what();
  }
  return "no error";
}

// Each message names the file, the offset of the unreadable item, shifted by the base of 16, what
// the reader expected there and what it found.
TEST(StreamErrors, BinaryMessagesNameFileOffsetAndExpectation) {
  const struct {
    std::string stream;
    const char* message;
  } cases[] = {
      {"TPF1", "F.dfm: offset 16: expected the signature \"TPF0\", found \"TPF1\""},
      {"TP", "F.dfm: offset 16: expected the signature \"TPF0\", found \"TP\""},
      {FormStream(Bytes("01 58 1e")), "F.dfm: offset 35: expected a value type, found byte 1E"},
      {FormStream(Bytes("01 58 0c ff ff ff 7f 61")),
       "F.dfm: offset 40: expected the bytes of a string, found only 3 byte(s) left"},
      {FormStream(Bytes("01 58 12 00 00 00 40")),
       "F.dfm: offset 40: expected the units of a wide string, found only 2 byte(s) left"},
      {FormStream(Bytes("01 58 0a 10 00 00 00 00")),
       "F.dfm: offset 40: expected the binary data, found only 3 byte(s) left"},
      {FormStream(Bytes("01 58 05 00 00 00 00 00 00 00 80 ff 7f")),
       "F.dfm: offset 36: expected a finite number, found infinity or NaN"},
      {FormStream(Bytes("01 58 07 00")),
       "F.dfm: offset 36: expected an identifier, found an empty name"},
      {FormStream(Bytes("01 58 07 02 61 27")),
       "F.dfm: offset 36: expected an identifier made of letters, digits and \"_\", found \"a'\""},
      {FormStream(Bytes("03 45 6e 64 09")),
       "F.dfm: offset 33: expected a property name, found the reserved word End"},
      {std::string("TPF0\x06T Form\x00\x00\x00", 14),
       "F.dfm: offset 20: expected a class name made of letters, digits and \"_\", found \"T "
       "Form\""},
      {FormStream(Bytes("01 58 14 02 00 00 00 c3 28")),
       "F.dfm: offset 40: expected well-formed UTF-8, found a malformed sequence"},
      {FormStream(Bytes("01 58 0e 05 00")),
       "F.dfm: offset 36: expected a collection item (byte 01), found byte 05"},
  };
  for (const auto& c : cases) {
    // On failure the stream is printed in hex to show which bytes failed.
    EXPECT_EQ(BinaryError(c.stream, 16), c.message) << test::Hex(c.stream);
  }
}

// Every proper prefix of a valid stream, from empty to one byte short, must throw rather than read
// as a complete form.
TEST(StreamErrors, EveryTruncationOfAFormIsRefused) {
  std::string stream = ObjectTextToBinary(test::ReadFixture("dfm/allvalues.txt"));
  for (std::size_t len = 0; len < stream.size(); ++len) {
    EXPECT_THROW(ObjectBinaryToText(stream.substr(0, len)), EStreamError) << len;
  }
}

TEST(StreamErrors, HugeLengthsAreCheckedBeforeAllocating) {
  // A 4 GB length on a tiny stream must fail fast, not allocate.
  for (const char* type : {"0a", "0c", "12", "14"}) {
    // Each of the four length-prefixed value types gets the largest 32-bit length on a stream only
    // a few bytes long.
    EXPECT_THROW(
        ObjectBinaryToText(FormStream(Bytes(std::string("01 58 ") + type + " ff ff ff ff 00"))),
        EStreamError)
        << type;
  }
}

TEST(StreamErrors, NestingDeeperThanTheBoundIsRefused) {
  // kMaxStreamDepth + 5 nested list starts closed by as many zero bytes go past the bound.
  std::string deepLists = std::string("\x01X", 2) + std::string(kMaxStreamDepth + 5, '\x01') +
                          std::string(kMaxStreamDepth + 5, '\0');
  EXPECT_NE(BinaryError(FormStream(deepLists)).find("expected nesting of at most"),
            std::string::npos);

  std::string deepObjects = "TPF0";
  // kMaxStreamDepth + 1 nested objects go one past the bound; the refusal comes before the missing
  // ends are read.
  for (int i = 0; i <= kMaxStreamDepth; ++i) deepObjects += std::string("\x01T\x00\x00", 4);
  EXPECT_NE(BinaryError(deepObjects).find("expected nesting of at most"), std::string::npos);

  std::string text;
  // One object header more than the bound fails on nesting before the missing "end" lines matter.
  for (int i = 0; i <= kMaxStreamDepth; ++i) text += "object A: T\r\n";
  EXPECT_NE(TextError(text).find("expected nesting of at most"), std::string::npos);
  std::string fits;
  for (int i = 0; i < kMaxStreamDepth; ++i) fits += "object A: T\r\n";
  for (int i = 0; i < kMaxStreamDepth; ++i) fits += "end\r\n";
  // Exactly kMaxStreamDepth levels must survive both directions, so the bound itself is allowed.
  EXPECT_NO_THROW(ObjectBinaryToText(ObjectTextToBinary(fits)));
}

TEST(StreamErrors, TextMessagesNameFileLineAndColumn) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"object F: T\r\n  X = 1.\r\nend", "F.dfm:2:9: expected a digit, found character #13"},
      {"object F: T\r\n  X = 'abc\r\nend",
       "F.dfm:2:11: expected the closing quote of the string, found the end of the line"},
      {"object F: T\r\n  X = +5\r\nend", "F.dfm:2:7: expected a value, found '+'"},
      {"object F: T\r\n  X = .5\r\nend",
       "F.dfm:2:7: expected a name, a value or one of = : ( ) [ ] < > { } , + -, found '.'"},
      {"object F: T\r\n  X = {123}\r\nend",
       "F.dfm:2:11: expected a second hexadecimal digit of the byte, found '}'"},
      {"object F: T\r\n  X = [1, 2]\r\nend", "F.dfm:2:8: expected a set element, found number 1"},
      {"object F: T\r\n  X = (1, 2)\r\nend", "F.dfm:2:9: expected a value, found ','"},
      {"object F: T\r\n  X = <item A = 1 end\r\nend",
       "F.dfm:3:1: expected item or '>', found identifier end"},
      {"object F: T\r\n  object C: T\r\n  end\r\n  X = 1\r\nend",
       "F.dfm:4:3: expected a child object or end (properties come before the children), found "
       "identifier X"},
      {"object F: \r\n", "F.dfm:2:1: expected a class name, found the end of the text"},
      {"object F: T\r\n  X = 18446744073709551616\r\nend",
       "F.dfm:2:7: expected an integer within 64 bits, found number 18446744073709551616"},
      {"object F: T\r\n  X = 9223372036854775808\r\nend",
       "F.dfm:2:7: expected an integer within 64 bits, found number 9223372036854775808"},
      {"object F: T\r\n  X = #65536\r\nend",
       "F.dfm:2:12: expected a character code of at most 65535, found a larger one"},
      {"object F: T\r\nend\r\nobject G: T\r\nend\r\n",
       "F.dfm:3:1: expected the end of the text after the root object, found identifier object"},
      {"object F: T\r\n  X = 1e5000\r\nend",
       "F.dfm:2:7: expected a number within the range of an extended value, found number 1e5000"},
      {"", "F.dfm:1:1: expected object, inherited or inline, found the end of the text"},
      {"object A.B: T\r\nend",
       "F.dfm:1:8: expected an object name or a class name without dots, found identifier A.B"},
  };
  for (const auto& c : cases) {
    // Each case compares the whole message.
    EXPECT_EQ(TextError(c.text), c.message) << c.text;
  }
}

// A stream tells an object's flags byte from its class name's length byte by the top four
// bits: without flags, a class name of 240 bytes or more cannot be written.
TEST(StreamErrors, ClassNamesLongEnoughToReadAsFlagsNeedFlagsInFront) {
  // A class name of 240 characters is the shortest one refused when it is written with no flags in
  // front.
  const std::string Long(240, 'T');
  EXPECT_EQ(
      TextError("object F: " + Long + "\r\nend"),
      "F.dfm:1:11: expected a class name of at most 239 characters, found identifier " + Long);
  // A nested object written with a class name alone is refused the same way; only the first 70
  // characters are compared.
  EXPECT_EQ(TextError("object F: T\r\n  object " + Long + "\r\n  end\r\nend").substr(0, 70),
            "F.dfm:2:10: expected a class name of at most 239 characters, found ide");
  for (const std::string& Text :
       {"object F: " + Long.substr(1) + "\r\nend\r\n", "inherited F: " + Long + "\r\nend\r\n",
        "object F: " + Long + " [2]\r\nend\r\n"}) {
    const std::string Stream = ObjectTextToBinary(Text, "F.dfm");
    // Each accepted text must convert back to exactly the same text.
    EXPECT_EQ(ObjectBinaryToText(Stream, "F.dfm"), Text);
  }
}

TEST(StreamErrors, TrailingNulsAndEndOfFileMarksAreAccepted) {
  // After the root object, NUL bytes and a 0x1A end-of-file mark are accepted.
  EXPECT_NO_THROW(ObjectTextToBinary(FormText("") + std::string("\0\0\x1a", 3)));
}

TEST(StreamErrors, ResourceHeaderCutShort) {
  try {
    // The seven bytes end one byte into the memory flags at offset 6, so the error reports 1 byte
    // left.
    ReadFormResourceHeader(Bytes("ff 0a 00 54 46 00 30"), "F.dfm");
    FAIL() << "no error";
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "F.dfm: offset 6: expected the memory flags, found only 1 byte(s) left");
  }
}

}  // namespace
}  // namespace vkr
