/*
 * Checks TMemIniFile: reads of missing, non-numeric or empty values return the given default, and
 * written values read back within their own section.
 */
#include "platform/RegIniFile.h"

#include <gtest/gtest.h>

namespace vkr {

TEST(RegIniFile, MissingOrMalformedValuesYieldTheDefault) {
  TMemIniFile reg;
  EXPECT_EQ(reg.ReadInteger("S", "N", 7), 7);
  EXPECT_TRUE(reg.ReadBool("S", "B", true));
  reg.WriteString("S", "N", "12x");
  // A number with trailing characters such as "12x" is refused whole, not read as 12.
  EXPECT_EQ(reg.ReadInteger("S", "N", 7), 7);
  reg.WriteString("S", "N", "");
  EXPECT_EQ(reg.ReadInteger("S", "N", 7), 7);
}

TEST(RegIniFile, ValuesRoundTripPerSection) {
  TMemIniFile reg;
  reg.WriteInteger("A", "N", -3);
  reg.WriteBool("A", "B", false);
  reg.WriteString("B", "N", "text");
  EXPECT_EQ(reg.ReadInteger("A", "N", 0), -3);
  EXPECT_FALSE(reg.ReadBool("A", "B", true));
  EXPECT_EQ(reg.ReadString("B", "N", ""), "text");
  EXPECT_EQ(reg.ReadString("A", "Missing", "d"), "d");
}

}  // namespace vkr
