#include "util/StringList.h"

#include <gtest/gtest.h>

namespace vkr {
namespace {

TEST(StringList, NameValueLines) {
  TStringList L;
  L.SetValue("C:\\P\\Unit1.pas", "C:\\B\\Unit1.~pas");
  L.SetValue("C:\\P\\Main.dfm", "C:\\B\\Main.~dfm");
  L.SetValue("c:\\p\\UNIT1.PAS", "C:\\B\\again");
  ASSERT_EQ(L.Count(), 2) << "a name present in other letter case is set in place";
  EXPECT_EQ(L[0], "c:\\p\\UNIT1.PAS=C:\\B\\again");
  EXPECT_EQ(L.Values("C:\\P\\main.DFM"), "C:\\B\\Main.~dfm");
  EXPECT_EQ(L.Values("missing"), "");

  L.Add("a=b=c");
  L.Add("no equals");
  EXPECT_EQ(L.Names(2), "a");
  EXPECT_EQ(L.ValueFromIndex(2), "b=c") << "the name ends at the first =";
  EXPECT_EQ(L.Names(3), "no equals");
  EXPECT_EQ(L.ValueFromIndex(3), "");
  EXPECT_EQ(L.IndexOfName("no equals"), -1) << "a line without = has no name";
  EXPECT_EQ(L.IndexOf("NO EQUALS"), 3);
}

TEST(StringList, TextInAndOut) {
  struct {
    const char* In;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
  };
  for (const auto& C : Cases) {
    TStringList L;
    L.SetText(C.In);
    EXPECT_EQ(L.Items(), C.Lines) << C.In;
  }
  TStringList L;
  L.Add("x=1");
  L.Add("");
  EXPECT_EQ(L.Text(), "x=1\r\n\r\n");
  L.Insert(0, "first");
  L.Delete(1);
  EXPECT_EQ(L.Text(), "first\r\n\r\n");
}

}  // namespace
}  // namespace vkr
