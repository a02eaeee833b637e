// The text layout of converted binary forms: the IDE's layout, which the form grammar reads.
#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "platform/BinaryStream.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"

namespace vkr {
namespace {

using test::FormText;

// The text goes to binary and back unchanged, so it is already in the converter's own layout. Each
// nested list or collection item is indented two more spaces. A list's ")" and a collection's ">"
// close on the last item's line. An empty collection stays as "<>" on the property's line. The
// order index [2] and the inline and inherited keywords are kept, and an object with no name keeps
// just its class.
TEST(StreamLayout, ObjectsListsCollectionsAndBinaryData) {
  std::string text =
      "inherited Form1: TForm1\r\n"
      "  Items.Strings = (\r\n"
      "    'a'\r\n"
      "    (\r\n"
      "      1)\r\n"
      "    'b')\r\n"
      "  Columns = <\r\n"
      "    item\r\n"
      "      Width = 40\r\n"
      "      Sub = <>\r\n"
      "    end\r\n"
      "    item\r\n"
      "    end>\r\n"
      "  object Panel1: TPanel [2]\r\n"
      "    inline Frame1: TFrame1\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object TMenuItem\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
}

TEST(StreamLayout, BinaryDataTakes64DigitsALine) {
  // 70 bytes give 140 hex digits: two full lines of 64 digits (32 bytes each), then 12 digits (6
  // bytes) with the closing brace.
  std::string data(70, '\xAB');
  std::string hexLine(64, 'A');
  // Setting every odd index to 'B' turns the line into "ABAB...", the hex of 0xAB repeated.
  for (std::size_t i = 1; i < hexLine.size(); i += 2) hexLine[i] = 'B';
  TBinaryWriter w;
  w.WriteShortString("Data");
  w.WriteType(TValueType::vaBinary);
  // The binary payload is preceded by its length as a 32-bit count.
  w.WriteU32(70);
  w.WriteBytes(data);
  EXPECT_EQ(ObjectBinaryToText(test::FormStream(w.Data())),
            FormText("  Data = {\r\n    " + hexLine + "\r\n    " + hexLine +
                     "\r\n    ABABABABABAB}\r\n"));
}

TEST(StreamLayout, LongStringsSplitInto64CharacterPieces) {
  std::string a64(64, 'a');
  std::string value = a64 + a64 + "b'c";  // 131 characters
  std::string text =
      ObjectTextToBinary(FormText("  S = '" + a64 + a64 + "b''c'\r\n  L = ('" + a64 + "x')\r\n"));
  // 64+64+3 characters do not fit on the property's line, so the value moves below it in pieces of
  // 64 joined by " +". The last piece, b'c, keeps its quote doubled. A string inside a list is
  // split the same way.
  EXPECT_EQ(ObjectBinaryToText(text), FormText("  S =\r\n    '" + a64 + "' +\r\n    '" + a64 +
                                               "' +\r\n    'b''c'\r\n"
                                               "  L = (\r\n    '" +
                                               a64 + "' +\r\n    'x')\r\n"));
  // Exactly 64 characters still fit on the property's line.
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(FormText("  S = '" + a64 + "'\r\n"))),
            FormText("  S = '" + a64 + "'\r\n"));
}

// #8364 needs more than one byte, so the string is stored wide. On the way back the ASCII x stays
// quoted and only the wide unit is written as a code.
TEST(StreamLayout, WidePiecesEscapeEveryNonAsciiUnit) {
  std::string wide = "#8364";
  std::string text = FormText("  W = 'x'" + wide + "\r\n");
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
}

}  // namespace
}  // namespace vkr
