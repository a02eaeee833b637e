/*
 * Tests TStringList as a list of lines that can be read as name=value pairs, with names compared
 * case-blind, plus its splitting of text into lines and joining back. A long list answers name
 * lookups through an index, and one test checks every kind of change against the answers a plain
 * search from the top would give.
 */
#include "util/StringList.h"

#include <gtest/gtest.h>

namespace vkr {
namespace {

TEST(StringList, NameValueLines) {
  TStringList L;
  L.SetValue("C:\\P\\Unit1.pas", "C:\\B\\Unit1.~pas");
  L.SetValue("C:\\P\\Main.dfm", "C:\\B\\Main.~dfm");
  // The name matches an existing line case-blind, so that line is overwritten, the new letter case
  // included.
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

TEST(StringList, LongListsFindTheFirstLineOfANameAfterEveryKindOfChange) {
  // Long lists look names up through an index; every change must keep the answers of a plain
  // search from the top.
  TStringList L;
  // Lines F0 to F99 sit at indexes 0 to 99; "f5=second" goes to 100 and the plain line to 101.
  for (int I = 0; I < 100; ++I) L.Add("F" + std::to_string(I) + "=" + std::to_string(I));
  L.Add("f5=second");
  L.Add("plain line");
  const auto Expect = [&L](const std::string& Name, int Index) {
    EXPECT_EQ(L.IndexOfName(Name), Index) << Name;
  };
  Expect("f5", 5);
  Expect("F99", 99);
  Expect("plain line", -1);
  // Appended at index 102, after the 102 lines already there.
  L.SetValue("F100", "new");  // appended
  Expect("f100", 102);
  L.SetValue("f7", "changed");  // in place
  Expect("F7", 7);
  EXPECT_EQ(L.Values("F7"), "changed");
  // Every later line moves up one: the second f5 goes from 100 to 99, and F6 goes to 5.
  L.Delete(5);  // the second "f5" is now the first
  Expect("F5", 99);
  Expect("F6", 5);
  L.Insert(0, "F6=front");
  Expect("F6", 0);
  // Assigning through the reference must update the index too: F0 is gone and G0 is at 1.
  L[1] = "G0=renamed";  // a line changed through its reference
  Expect("F0", -1);
  Expect("g0", 1);
  // SetText replaces every line, so names from before are gone.
  L.SetText("A=1\r\nB=2");
  Expect("F1", -1);
  Expect("b", 1);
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
  // Text() ends every line with CR LF, the empty last one included.
  EXPECT_EQ(L.Text(), "x=1\r\n\r\n");
  L.Insert(0, "first");
  L.Delete(1);
  EXPECT_EQ(L.Text(), "first\r\n\r\n");
}

}  // namespace
}  // namespace vkr
