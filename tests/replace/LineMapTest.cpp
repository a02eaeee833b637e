// Lines of a converted text traced back to the text before, as a scan shows its findings.
#include "replace/LineMap.h"

#include <gtest/gtest.h>

#include "replace/Replacer.h"

namespace vkr {
namespace {

// UnitLineMap takes the replacer, with its classes and completion rules, along with both texts. In
// the converted text a Transaction field is added after Db, and a uses clause is added after
// implementation.
TEST(LineMap, InsertedLinesOfAUnitShiftTheLinesAfterThem) {
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", ", Pellwick, VKR", Options};
  R.AddClass("TDatabase", "TVKRConnection");
  R.AddClass("TQuery", "TVKRQuery");
  TCompletionRules Rules;
  Rules.DeclaringUnits = {{"TVKRConnection", "VKR"}, {"TVKRQuery", "VKR"}};
  Rules.AdditionUnits = {"Pellwick", "VKR"};
  R.SetCompletionRules(Rules);
  const char* Before =
      "unit U;\ninterface\nuses DBTables;\ntype T = class\n  Db: TDatabase;\n  Q: TQuery;\n"
      "end;\nimplementation\n\nend.\n";
  const char* After =
      "unit U;\ninterface\nuses DBTables, Pellwick, VKR;\ntype T = class\n  Db: TVKRConnection;\n"
      "    Transaction: TVKRTransaction;\n  Q: TVKRQuery;\nend;\nimplementation\nuses VKR;\n\n"
      "end.\n";
  const TLineMap Map = UnitLineMap(Before, After, R);
  // After line -> before line.
  const std::pair<int, int> Want[] = {{3, 3}, {5, 5},  {6, 5},  {7, 6},
                                      {9, 8}, {10, 8}, {11, 9}, {12, 10}};
  for (const auto& [A, B] : Want) EXPECT_EQ(MapLine(Map, A), B) << "after line " << A;
}

TEST(LineMap, FormObjectsPairInOrder) {
  const TLineMap Map = FormLineMap(
      "object F: TF\n  object Q: TQuery\n    DatabaseName = 'X'\n    Params = <>\n  end\n"
      "  object T: TTable\n  end\nend\n",
      "object F: TF\n  object Q: TVKRQuery\n  end\n  object T: TVKRTable\n  end\nend\n");
  EXPECT_EQ(MapLine(Map, 2), 2);
  EXPECT_EQ(MapLine(Map, 4), 6);
}

TEST(LineMap, ALongUnitIsHeldAsRunsAndLinesPastTheEndMapToTheLastLine) {
  TReplaceOptions Options{"BDE/IBX"};
  TComponentReplacer R{FormParserClass(), "DBTables", ", VKR", Options};
  R.AddClass("TQuery", "TVKRQuery");
  TCompletionRules Rules;
  Rules.DeclaringUnits = {{"TVKRQuery", "VKR"}};
  R.SetCompletionRules(Rules);
  std::string Before, After;
  for (int I = 1; I <= 1000; ++I) {
    Before += "  Q" + std::to_string(I) + ": TQuery;\n";
    After += "  Q" + std::to_string(I) + ": TVKRQuery;\n";
    if (I == 500) After += "  Inserted: TVKRQuery;\n";
  }
  After += "extra\nlines\n";
  const TLineMap Map = UnitLineMap(Before, After, R);
  // Each run of unchanged lines is held as one entry, so 1000 lines with one insertion need only a
  // handful of runs.
  EXPECT_LE(Map.Runs.size(), 6u) << "a run of unchanged lines is one entry";
  const std::pair<int, int> Want[] = {{1, 1},       {500, 500},   {501, 500},
                                      {502, 501},   {1001, 1000}, {1002, 1001},
                                      {1003, 1001}, {1004, 1001}, {5000, 5000}};
  for (const auto& [A, B] : Want) EXPECT_EQ(MapLine(Map, A), B) << "after line " << A;
}

TEST(LineMap, TwoFormObjectsOnOneLineMapToTheSecond) {
  const TLineMap Map = FormLineMap(
      "object F: TF\n  object A: TQuery end object B: TQuery\n"
      "  end\nend\n",
      "object F: TF\n\n  object A: TVKRQuery end object B: TVKRQuery\n"
      "  end\nend\n");
  EXPECT_EQ(MapLine(Map, 1), 1);
  EXPECT_EQ(MapLine(Map, 2), 2) << "no object header there: the line itself";
  EXPECT_EQ(MapLine(Map, 3), 2);
}

}  // namespace
}  // namespace vkr
