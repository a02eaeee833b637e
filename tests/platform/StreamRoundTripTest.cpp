// Whole fixture forms through both conversions.
#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"

namespace vkr {
namespace {

using test::Hex;
using test::ReadFixture;

std::string StreamOf(const std::string& formFile) {
  return formFile.substr(ReadFormResourceHeader(formFile, "form").DataOffset);
}

// Binary fixtures written by Free Pascal's streaming from the text fixture of the same name.
const char* kOracleBinaries[] = {"allvalues", "inherited",       "collections",
                                 "ansi",      "unicode_escaped", "bigdata"};

TEST(StreamRoundTrip, BinaryToTextToBinaryKeepsTheBytes) {
  for (const char* name : kOracleBinaries) {
    SCOPED_TRACE(name);
    std::string stream = StreamOf(ReadFixture(std::string("dfm/") + name + ".dfm"));
    ASSERT_FALSE(stream.empty());
    std::string text = ObjectBinaryToText(stream);
    EXPECT_TRUE(ObjectTextToBinary(text) == stream);
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
  }
}

TEST(StreamRoundTrip, TextToBinaryToTextIsStable) {
  for (const char* name :
       {"allvalues", "suffixes", "inherited", "collections", "indexed", "ansi", "utf8", "utf16"}) {
    SCOPED_TRACE(name);
    std::string binary = ObjectTextToBinary(ReadFixture(std::string("dfm/") + name + ".txt"));
    std::string text = ObjectBinaryToText(binary);
    EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(binary));
  }
}

TEST(StreamRoundTrip, OurTextOfAnOracleBinaryIsItsSource) {
  // The text fixtures are written in our layout, so the conversion gives them back verbatim.
  for (const char* name : {"inherited", "collections", "ansi", "unicode_escaped"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ObjectBinaryToText(StreamOf(ReadFixture(std::string("dfm/") + name + ".dfm"))),
              ReadFixture(std::string("dfm/") + name + ".txt"));
  }
}

TEST(StreamRoundTrip, UnicodeTextFormsGiveWideStrings) {
  std::string expected = StreamOf(ReadFixture("dfm/unicode_escaped.dfm"));
  EXPECT_EQ(Hex(ObjectTextToBinary(ReadFixture("dfm/utf8.txt"))), Hex(expected));
  EXPECT_EQ(Hex(ObjectTextToBinary(ReadFixture("dfm/utf16.txt"))), Hex(expected));
}

TEST(StreamRoundTrip, EveryStoredValueTypeComesBackAsItsValue) {
  std::string text = ObjectBinaryToText(ReadFixture("dfm/valuetypes.bin"));
  EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(ReadFixture("dfm/valuetypes.canonical.bin")));
}

TEST(StreamRoundTrip, ResourceHeaderNamesTheRootClass) {
  std::string stream = ObjectTextToBinary("inherited Form2: TForm2 [1]\r\nend\r\n");
  std::string file = WriteFormResource(ResourceNameOfStream(stream), stream);
  TFormResourceHeader h = ReadFormResourceHeader(file, "f");
  EXPECT_EQ(h.Name, "TFORM2");
  EXPECT_EQ(h.Size, stream.size());
  EXPECT_EQ(Hex(file.substr(0, 3 + 7 + 2)), "ff 0a 00 54 46 4f 52 4d 32 00 30 10");
  EXPECT_EQ(file.substr(h.DataOffset), stream);
  // Made in the stream's own buffer, with room ahead or without, it is the same file.
  std::string tight(stream);
  tight.shrink_to_fit();
  EXPECT_EQ(WriteFormResource("TFORM2", std::move(tight)), file);
  EXPECT_EQ(
      WriteFormResource("TFORM2", ObjectTextToBinary("inherited Form2: TForm2 [1]\r\nend\r\n")),
      file);
}

TEST(StreamRoundTrip, AnsiTextIsReadWhereItStandsAndNoFurther) {
  // High bytes inside quotes, a doubled quote and a code, in a view that ends before the rest
  // of its buffer (a second root object, which would be refused if it were read).
  const std::string buffer =
      "object F: TForm\r\n  Caption = 'caf\xE9 ''x'''#233\r\n  Hint = 'a' + #13\r\nend\r\n"
      "object Trailing: TForm\r\nend\r\n";
  const std::string_view text = std::string_view(buffer).substr(0, buffer.find("object Trailing"));
  EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(ObjectTextToBinary(std::string(text))));
  EXPECT_THROW(ObjectTextToBinary(buffer), EStreamError);
}

}  // namespace
}  // namespace vkr
