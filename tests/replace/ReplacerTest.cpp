/*
 * Tests TComponentReplacer's own state and lookups, without rewriting any file. The unit name is
 * stored in upper case, while the uses addition and the options reference are kept as given, and
 * the log takes its heading from the options' name. AddClass pairs are looked up by FindClass by
 * whole name and without regard to case, and the first pair for a name wins. GetReplacementText is
 * a virtual hook. Database aliases resolve through Databases(), and the form parser's
 * OnGetDatabaseComponent callback reaches that same lookup.
 */
#include "replace/Replacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/FileSystem.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

class ReplacerTest : public ::testing::Test {
 protected:
  // Options is declared before R, so it is constructed first; R keeps a reference to it, and the
  // address check in the first test relies on that.
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", ", Pellwick, VKR, Tarnix, VKRError", Options};
};

// The log heading begins with the name given to the options, and the log stays closed until Open
// is called.
TEST_F(ReplacerTest, ConstructionStoresTheUsesRuleAndSetsUpTheLog) {
  EXPECT_EQ(R.UnitName(), "DBTABLES");
  EXPECT_EQ(R.UsesAddition(), ", Pellwick, VKR, Tarnix, VKRError");
  EXPECT_EQ(&R.Options(), &Options);
  EXPECT_EQ(R.Log().Heading, "BDE/IBX Migration Wizard log");
  EXPECT_EQ(R.Log().CreatedLabel, "Created at:");
  EXPECT_TRUE(R.Log().DoubleSpaced);
  EXPECT_FALSE(R.Log().IsOpen());
  EXPECT_EQ(R.Files().Count(), 0);
  EXPECT_EQ(R.UndoList().Count(), 0);
  EXPECT_EQ(R.Databases().Count(), 0);
  EXPECT_EQ(R.ChangedFiles(), 0);
  EXPECT_EQ(R.ClassCount(), 0);

  // The scope sends every file access to Mem for as long as it lives, so it must exist before Open
  // and last past Close.
  TMemFileSystem Mem;
  TFileSystemScope Scope(Mem);
  // A fixed clock makes the "Created at:" line exact.
  R.Log().Clock = [] { return std::string("NOW"); };
  R.Log().Open("/Wiz_Log.txt");
  R.Log().WriteLine("Initializing unit list");
  R.Log().Close();
  // Because DoubleSpaced is set, each line, the heading included, is followed by an extra CRLF.
  EXPECT_EQ(Mem.Contents("/Wiz_Log.txt"),
            "BDE/IBX Migration Wizard log\r\n\r\nCreated at: NOW\r\n\r\n"
            "Initializing unit list\r\n\r\n");
}

// "tquery" matches the existing "TQuery" regardless of case, so its pair is dropped and the lookup
// still gives TVKRQuery. Its new name is still appended, and equal new names are not merged, which
// gives 3 new names against 2 classes.
TEST_F(ReplacerTest, FirstPairForANameWinsWhateverItsCase) {
  R.AddClass("TQuery", "TVKRQuery");
  R.AddClass("tquery", "TOther");
  R.AddClass("TwwQuery", "TVKRQuery");
  EXPECT_EQ(R.ClassCount(), 2);
  EXPECT_EQ(R.NewClassCount(), 3) << "the new name of an ignored pair stays appended";
  for (const char* Name : {"TQuery", "tquery", "TQUERY", "TwwQuery", "TWWQUERY"}) {
    std::string New;
    ASSERT_TRUE(R.FindClass(Name, New)) << Name;
    EXPECT_EQ(New, "TVKRQuery") << Name;
  }
}

// A prefix, an extension or an empty name never matches, and a failed lookup leaves the output
// string as it was.
TEST_F(ReplacerTest, OnlyWholeNamesAreFound) {
  R.AddClass("TQuery", "TVKRQuery");
  R.AddClass("TTable", "TVKRTable");
  for (const char* Name : {"TQuery1", "MyTQuery", "TQuer", "TQueryEx", "", "T", "TTables"}) {
    std::string New = "untouched";
    EXPECT_FALSE(R.FindClass(Name, New)) << Name;
    EXPECT_EQ(New, "untouched");
  }
}

TEST_F(ReplacerTest, BinarySearchFindsEveryNameWhateverTheOrderOfAdding) {
  std::vector<std::pair<std::string, std::string>> Pairs;
  for (int I = 0; I < 200; ++I) {
    Pairs.push_back({"TClass" + std::to_string(I * 7919 % 1000), "TNew" + std::to_string(I)});
  }
  Pairs.push_back({"_Under", "TU"});
  // '_' (0x5F) also lies between 'Z' and 'a', so where these names fall depends on whether case is
  // folded before comparing.
  Pairs.push_back({"[bracket", "TB"});  // between upper and lower case letters in byte order
  // A fixed seed makes the shuffled adding order the same on every run.
  std::mt19937 Rng(42);
  std::shuffle(Pairs.begin(), Pairs.end(), Rng);
  for (const auto& [Old, New] : Pairs) R.AddClass(Old, New);
  for (const auto& [Old, New] : Pairs) {
    std::string Found;
    ASSERT_TRUE(R.FindClass(Old, Found)) << Old;
    EXPECT_EQ(Found, New);
    std::string Lower = Old;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), ::tolower);
    ASSERT_TRUE(R.FindClass(Lower, Found)) << Lower;
    EXPECT_EQ(Found, New);
  }
}

// Overrides the hook for one old name only and defers every other name to the base class.
class TLongerReplacement : public TComponentReplacer {
 public:
  using TComponentReplacer::TComponentReplacer;
  void GetReplacementText(const std::string& OldName, const std::string& NewName,
                          std::string& Text) override {
    if (OldName == "TDatabase") {
      Text = NewName + ";\r\n    Transaction: TVKRTransaction";
    } else {
      TComponentReplacer::GetReplacementText(OldName, NewName, Text);
    }
  }
};

// The base hook overwrites Text with the new name alone, whatever the case of the old name.
TEST_F(ReplacerTest, ReplacementTextIsTheNewNameUnlessASubclassSaysMore) {
  std::string Text = "stale";
  R.GetReplacementText("TTable", "TVKRTable", Text);
  EXPECT_EQ(Text, "TVKRTable");
  R.GetReplacementText("ttable", "TVKRTable", Text);
  EXPECT_EQ(Text, "TVKRTable");

  TLongerReplacement Sub(FormParserClass(), "DBTables", ", VKR", Options);
  // The call goes through a base reference, which shows that the override is reached virtually.
  TComponentReplacer& Base = Sub;
  Base.GetReplacementText("TDatabase", "TVKRConnection", Text);
  EXPECT_EQ(Text, "TVKRConnection;\r\n    Transaction: TVKRTransaction");
  Base.GetReplacementText("TQuery", "TVKRQuery", Text);
  EXPECT_EQ(Text, "TVKRQuery");
}

// Alias lookup ignores case and gives an empty string for an unknown or partial alias instead of
// failing.
TEST_F(ReplacerTest, DatabaseLookupIgnoresCaseAndNeverFails) {
  R.Databases().SetValue("MyDB", "DataModule1.Database1");
  R.Databases().SetValue("Sales", "Form1.SalesDb");
  struct {
    const char* Value;
    const char* Component;
  } Cases[] = {{"MyDB", "DataModule1.Database1"},
               {"mydb", "DataModule1.Database1"},
               {"SALES", "Form1.SalesDb"},
               {"Other", ""},
               {"", ""},
               {"My", ""}};
  for (const auto& C : Cases) {
    std::string Component = "stale";
    R.GetDatabaseComponent("DatabaseName", C.Value, Component);
    EXPECT_EQ(Component, C.Component) << C.Value;
  }
  // An empty DatabaseName never names a connection, even with an entry under an empty name.
  R.Databases().SetValue("", "Form1.Nameless");
  std::string Component = "stale";
  R.GetDatabaseComponent("DatabaseName", "", Component);
  EXPECT_EQ(Component, "");
}

// The replacer wires the parser's callback when it is constructed, so the parser resolves aliases
// through R's Databases table.
TEST_F(ReplacerTest, TheFormParserAsksThisReplacerForDatabases) {
  R.Databases().SetValue("Sales", "DataModule1.Database1");
  ASSERT_TRUE(R.FormParser().OnGetDatabaseComponent);
  std::string Component;
  R.FormParser().OnGetDatabaseComponent("DatabaseName", "sales", Component);
  EXPECT_EQ(Component, "DataModule1.Database1");
}

// MakeFormParserClass<T> makes the replacer build a parser of type T, and the dynamic_cast
// confirms the dynamic type.
TEST(Replacer, TheFormParserComesFromTheGivenClass) {
  struct TMarkedParser : TFormParser {
    using TFormParser::TFormParser;
  };
  TReplaceOptions Options("BDE/IBX");
  TComponentReplacer R(MakeFormParserClass<TMarkedParser>(), "dbtables", "", Options);
  EXPECT_NE(dynamic_cast<TMarkedParser*>(&R.FormParser()), nullptr);
  EXPECT_EQ(R.UnitName(), "DBTABLES");
}

}  // namespace
}  // namespace vkr
