// The conversion report as the rewriting feeds it: replacements with their lines, uses
// additions, each form property's fate, objects the grammar cannot read; and a report that
// changes nothing of the output or the log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "replace/ConversionReport.h"
#include "replace/ReplaceOptions.h"
#include "replace/Replacer.h"
#include "replace/ReportWriters.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

// A replacer with three class pairs over an in-memory file system containing /out. The report is
// attached only inside Run.
class Report : public ::testing::Test {
 protected:
  // The initializer order matches the member order below, so options_ exists before replacer_
  // takes it.
  Report()
      : options_("BDE/IBX"), replacer_(FormParserClass(), "DBTables", ", VKR, Tarnix", options_) {
    for (auto [from, to] : {std::pair{"TQuery", "TVKRQuery"},
                            {"TTable", "TVKRTable"},
                            {"TDatabase", "TVKRConnection"}})
      replacer_.AddClass(from, to);
    // Both the rewritten file and the log are written under /out.
    mem_.MakeDir("/out", nullptr);
  }

  // Rewrites Text (a unit, or a form when Form is set) with or without the report; returns the
  // output file (empty when none was written) followed by the log.
  std::string Run(const std::string& text, bool form, bool withReport) {
    // Attaching the report only for this run, and detaching it at 205, keeps report_ from
    // collecting anything from another run.
    replacer_.SetReport(withReport ? &report_ : nullptr);
    // Open writes the heading and the created label at the top of the log, as ReplacerTest shows,
    // so emptying them keeps that fixed text out of the compared log.
    replacer_.Log().Heading.clear();
    replacer_.Log().CreatedLabel.clear();
    replacer_.Log().Open("/out/log.txt");
    if (form)
      replacer_.RewriteForm(text, "/out/F.dfm", TRCData{}, false, Encoding::Default);
    else
      replacer_.RewriteUnit(text, "/app/U.pas", Encoding::Default, "/out/U.pas");
    replacer_.Log().Close();
    replacer_.SetReport(nullptr);
    const std::string out = form ? "/out/F.dfm" : "/out/U.pas";
    // An input with nothing to change leaves no output file, so the result starts empty.
    std::string result = mem_.FileExists(out) ? mem_.Contents(out) : std::string();
    // Removing the output and the log lets the next Run start with no file from this one.
    mem_.RemoveFile(out, nullptr);
    // The marker joins output and log into one string, so a single comparison covers both.
    result += "\n--log--\n" + mem_.Contents("/out/log.txt");
    mem_.RemoveFile("/out/log.txt", nullptr);
    return result;
  }

  TMemFileSystem mem_;
  TFileSystemScope scope_{mem_};
  TReplaceOptions options_;
  TComponentReplacer replacer_;
  TConversionReport report_;
};

// The trailing numbers are the original line numbers that the expected rows below refer to.
const char* const kUnit =
    "unit U;\r\n"                              // 1
    "\r\n"                                     // 2
    "interface\r\n"                            // 3
    "\r\n"                                     // 4
    "uses\r\n"                                 // 5
    "  Classes, DBTables;\r\n"                 // 6
    "\r\n"                                     // 7
    "type\r\n"                                 // 8
    "  { a TQuery\r\n"                         // 9
    "    and a TTable }\r\n"                   // 10
    "  TForm1 = class\r\n"                     // 11
    "    Q: TQuery; S: string; // TQuery\r\n"  // 12
    "  end;\r\n";                              // 13

// The first run, without a report, gives the baseline that the reported run must match.
TEST_F(Report, UnitReplacementsAndUsesAdditionsCarryTheirOriginalLines) {
  const std::string plain = Run(kUnit, false, false);
  // BeginRun and BeginFile come before the run, so its replacements are recorded under this single
  // file entry.
  report_.BeginRun("BDE");
  report_.BeginFile("/app/U.pas");
  // The report changes nothing of what is written: output and log stay byte for byte.
  EXPECT_EQ(Run(kUnit, false, true), plain);
  ASSERT_EQ(report_.Files().size(), 1u);
  const TReportFile& f = report_.Files()[0];
  struct Row {
    int line;
    const char* oldText;
    const char* newText;
  };
  const Row expected[] = {{9, "TQuery", "TVKRQuery"},
                          {10, "TTable", "TVKRTable"},
                          {12, "TQuery", "TVKRQuery"},
                          {12, "TQuery", "TVKRQuery"}};
  ASSERT_EQ(f.Replacements.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(f.Replacements[i].Line, expected[i].line) << i;
    EXPECT_EQ(f.Replacements[i].OldText, expected[i].oldText) << i;
    EXPECT_EQ(f.Replacements[i].NewText, expected[i].newText) << i;
  }
  // The one addition is recorded at the uses line, after DBTables. Units lists only VKR and
  // Tarnix, without the leading ", " of the addition string.
  ASSERT_EQ(f.UsesAdditions.size(), 1u);
  EXPECT_EQ(f.UsesAdditions[0].Line, 6);
  EXPECT_EQ(f.UsesAdditions[0].After, "DBTables");
  EXPECT_EQ(f.UsesAdditions[0].Units, (std::vector<std::string>{"VKR", "Tarnix"}));
}

// Only the object headers carry line-number comments, since the object rows compare against those
// lines.
const char* const kForm =
    "object F: TForm1\r\n"         // 1
    "  object Db1: TDatabase\r\n"  // 2
    "    DatabaseName = 'ORDERS'\r\n"
    "    Params.Strings = (\r\n"
    "      'USER NAME=SYSDBA'\r\n"
    "      'SQLPASSTHRU MODE=SHARED'\r\n"
    "      'PASSWORD=a=b')\r\n"
    "  end\r\n"                // 8
    "  object Q1: TQuery\r\n"  // 9
    "    DatabaseName = 'ORDERS'\r\n"
    "    Tag = 7\r\n"
    "  end\r\n"
    "  object Q2: TQuery\r\n"  // 13
    "    DatabaseName = 'NOWHERE'\r\n"
    "    DataSource = Ds1\r\n"
    "  end\r\n"
    "  object Q3: TQuery\r\n"  // 17
    "    Tag = 1.\r\n"
    "  end\r\n"
    "end\r\n";

TEST_F(Report, FormObjectsListEveryPropertyWithItsFate) {
  // ORDERS is mapped to F.Db1 so that Q1's alias resolves; NOWHERE has no entry.
  replacer_.Databases().SetValue("ORDERS", "F.Db1");
  const std::string plain = Run(kForm, true, false);
  report_.BeginRun("BDE");
  report_.BeginFile("/app/F.dfm");
  EXPECT_EQ(Run(kForm, true, true), plain);
  const TReportFile& f = report_.Files().at(0);
  EXPECT_TRUE(f.IsForm);
  // Only the four objects of mapped classes are listed; F, a TForm1, has no pair.
  ASSERT_EQ(f.Objects.size(), 4u);

  struct Row {
    int line;
    const char* name;
    const char* oldClass;
    const char* newClass;
    bool converted;
  };
  // Q3's "Tag = 1." is what the form grammar cannot read, so Q3 is listed as not converted and, as
  // checked at the end, with no properties.
  const Row objects[] = {{2, "Db1", "TDatabase", "TVKRConnection", true},
                         {9, "Q1", "TQuery", "TVKRQuery", true},
                         {13, "Q2", "TQuery", "TVKRQuery", true},
                         {17, "Q3", "TQuery", "TVKRQuery", false}};
  for (size_t i = 0; i < std::size(objects); ++i) {
    const TReportObject& o = f.Objects[i];
    EXPECT_EQ(o.Line, objects[i].line) << i;
    EXPECT_EQ(o.Name, objects[i].name) << i;
    EXPECT_EQ(o.OldClass, objects[i].oldClass) << i;
    EXPECT_EQ(o.NewClass, objects[i].newClass) << i;
    EXPECT_EQ(o.Converted, objects[i].converted) << i;
  }

  using Outputs = std::vector<std::pair<std::string, std::string>>;
  struct Fate {
    size_t object;
    const char* prop;
    TPropertyAction action;
    Outputs outputs;
    const char* reason;
  };
  // Fates appear in the order the properties occur within each object. Db1's own alias is dropped,
  // and its parameter list becomes Username and a masked Password, with SQLPASSTHRU MODE reported
  // as not carried over. Q1's alias becomes Connection to the mapped component. Q2's unknown alias
  // is dropped with a reason, and DataSource becomes MasterSource.
  const Fate fates[] = {
      {0,
       "DatabaseName",
       TPropertyAction::Dropped,
       {},
       "the database's own alias: TVKRConnection is set up by its own properties"},
      {0,
       "Params.Strings",
       TPropertyAction::Converted,
       {{"Username", "'SYSDBA'"}, {"Password", "'***'"}},
       "connection parameter not carried over: SQLPASSTHRU MODE"},
      {1, "DatabaseName", TPropertyAction::Renamed, {{"Connection", "F.Db1"}}, ""},
      {1, "Tag", TPropertyAction::Kept, {{"Tag", "7"}}, ""},
      {2,
       "DatabaseName",
       TPropertyAction::Dropped,
       {},
       "alias 'NOWHERE' with no TDatabase in the project"},
      {2, "DataSource", TPropertyAction::Renamed, {{"MasterSource", "Ds1"}}, ""},
  };
  // seen[i] counts the properties of object i matched so far. The loop after the fates then checks
  // that no property was left unexplained.
  std::vector<size_t> seen(f.Objects.size());
  for (const Fate& x : fates) {
    const TReportObject& o = f.Objects[x.object];
    ASSERT_LT(seen[x.object], o.Properties.size()) << x.prop;
    const TReportProperty& p = o.Properties[seen[x.object]++];
    EXPECT_EQ(p.Name, x.prop);
    EXPECT_EQ(p.Action, x.action) << x.prop;
    EXPECT_EQ(p.Outputs, x.outputs) << x.prop;
    EXPECT_EQ(p.Reason, x.reason) << x.prop;
  }
  // No password reaches the report: the parameter list is shown by its names.
  EXPECT_EQ(f.Objects[0].Properties[1].Value, "(USER NAME, SQLPASSTHRU MODE, PASSWORD)");
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], f.Objects[i].Properties.size()) << i;
  EXPECT_TRUE(f.Objects[3].Properties.empty());
}

// The kept string list is joined onto one line with spaces, and each '|' is escaped as "\|" so the
// value cannot split the table row. The section heading is the path relative to "/app".
TEST_F(Report, MarkdownRowsStayOneTableRowWhateverTheValue) {
  const std::string form =
      "object F: TForm1\r\n"
      "  object Q1: TQuery\r\n"
      "    SQL.Strings = (\r\n"
      "      'SELECT A || B'\r\n"
      "      'FROM T')\r\n"
      "  end\r\n"
      "end\r\n";
  report_.BeginRun("BDE");
  report_.BeginFile("/app/F.dfm");
  Run(form, true, true);
  const std::string md = ReportToMarkdown(report_, "/app");
  EXPECT_NE(md.find("## F.dfm\n"), std::string::npos) << md;
  EXPECT_NE(
      md.find("| `SQL.Strings` | kept | `SQL.Strings = ( 'SELECT A \\|\\| B' 'FROM T')` |  |\n"),
      std::string::npos)
      << md;
}

// Quotes, backslashes and control bytes are escaped, and valid UTF-8 passes through unchanged. Any
// other byte maps on its own to the character with the same value, so the cut sequence E2 82
// becomes C3 A2 C2 82 and the result is valid UTF-8.
TEST(ReportWriters, JsonStringsStayValidForAnyBytes) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\r\nl2\t", "\"l1\\r\\nl2\\t\""},
      {std::string("\x01", 1), "\"\\u0001\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},          // UTF-8 passes as it is
      {"\xE9", "\"\xC3\xA9\""},              // an ANSI byte becomes its character
      {"\xE2\x82", "\"\xC3\xA2\xC2\x82\""},  // a cut sequence is bytes, not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vkr
