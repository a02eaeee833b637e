/*
 * Tests RewriteUnit on Pascal units held in an in-memory file system. Class names are replaced as
 * whole identifiers in code and comments but not in strings, and each uses clause naming the unit
 * gains the units of the addition it lacks. Resource directives collect form files into Files().
 * Output is written, counted in ChangedFiles and logged only when something changed. Rewrite
 * decodes raw bytes with ReadText, passes the encoding it found on to RewriteUnit, then reads and
 * deletes /out/Main.pas so that every call starts with no output.
 */
#include <gtest/gtest.h>

#include "FixturePairs.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "replace/ReplaceOptions.h"
#include "replace/Replacer.h"
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The leading ", " lets the string be inserted straight after the unit's name in a uses clause.
const char kAddition[] = ", Pellwick, VKR, Tarnix, VKRError";

// A replacer with a BDE-like class map over an in-memory file system holding /app and /out.
class UnitRewriting : public ::testing::Test {
 protected:
  // TQuery and TwwQuery map to the same new name.
  UnitRewriting()
      : options_("BDE/IBX"), replacer_(FormParserClass(), "DBTables", kAddition, options_) {
    for (auto [from, to] : {std::pair{"TQuery", "TVKRQuery"},
                            {"TwwQuery", "TVKRQuery"},
                            {"TTable", "TVKRTable"},
                            {"TStoredProc", "TVKRStoredProc"},
                            {"TDatabase", "TVKRConnection"}})
      replacer_.AddClass(from, to);
    // /app receives the form files for the resource test, and /out receives the output and the
    // log.
    mem_.MakeDir("/app", nullptr);
    mem_.MakeDir("/out", nullptr);
  }

  // Rewrites Bytes as the file /app/Main.pas; the output's bytes, or nullopt when none is kept.
  std::optional<std::string> Rewrite(TComponentReplacer& r, const std::string& bytes,
                                     const std::string& name = "/app/Main.pas") {
    Encoding enc;
    std::string text;
    // The encoding that ReadText detects from the bytes is handed to RewriteUnit, which lets the
    // fixtures check that the output keeps the input's mark.
    TComponentReplacer::ReadText(bytes, enc, text);
    r.RewriteUnit(text, name, enc, "/out/Main.pas");
    // No file means RewriteUnit found nothing to change.
    if (!mem_.FileExists("/out/Main.pas")) return std::nullopt;
    std::string out = mem_.Contents("/out/Main.pas");
    // Deleting the output keeps the next call's FileExists check about that call alone.
    mem_.RemoveFile("/out/Main.pas", nullptr);
    return out;
  }
  std::optional<std::string> Rewrite(const std::string& bytes) { return Rewrite(replacer_, bytes); }

  // The entries of the log written while F runs (the heading lines left out).
  template <class F>
  std::vector<std::string> LogOf(F f) {
    replacer_.Log().Open("/out/log.txt");
    f();
    replacer_.Log().Close();
    std::vector<std::string> entries;
    std::istringstream in(mem_.Contents("/out/log.txt"));
    std::string line;
    while (std::getline(in, line)) {
      // getline splits at LF and leaves the CR of each CRLF, which is removed here.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const TLogWriter& log = replacer_.Log();
      // Blank lines from double spacing, the heading and the line starting with the created label
      // are skipped; rfind(label, 0) == 0 tests for a prefix.
      if (!line.empty() && line != log.Heading &&
          (log.CreatedLabel.empty() || line.rfind(log.CreatedLabel, 0) != 0))
        entries.push_back(line);
    }
    mem_.RemoveFile("/out/log.txt", nullptr);
    return entries;
  }

  TMemFileSystem mem_;
  TFileSystemScope scope_{mem_};
  TReplaceOptions options_;
  TComponentReplacer replacer_;
};

// Replacements take the new name's own spelling ("tquery" becomes TVKRQuery). Strings are skipped,
// even those with doubled quotes. An identifier in a directive such as {$IFDEF} is replaced, and
// non-ASCII bytes next to a name count as part of it.
TEST_F(UnitRewriting, IdentifiersStringsAndComments) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: nothing replaced, no output
  } cases[] = {
      {"Query1: TQuery;", "Query1: TVKRQuery;"},
      {"q: tquery;", "q: TVKRQuery;"},
      {"if Q is TwwQuery then TTable(Q).Free;", "if Q is TVKRQuery then TVKRTable(Q).Free;"},
      {"x: TQueryEx; y: MyTQuery; z: TQuery1; _TQuery: T_Query;", nullptr},
      {"s := 'a TQuery'; t := 'It''s TTable';", nullptr},
      {"{ uses a TTable }", "{ uses a TVKRTable }"},
      {"(* TQuery, TTable *)", "(* TVKRQuery, TVKRTable *)"},
      {"// old: tquery\r\n", "// old: TVKRQuery\r\n"},
      {"{$R+}", nullptr},
      {"{$IFDEF TQuery}", "{$IFDEF TVKRQuery}"},
      {"T: TQuery\xC3\xA9; U: \xC3\xA9TQuery;", nullptr},  // non-ASCII letters keep it whole
  };
  for (const Case& c : cases) {
    // ChangedFiles rises by exactly one for each case that writes output and stays put otherwise.
    const int before = replacer_.ChangedFiles();
    const auto out = Rewrite(c.in);
    if (c.out) {
      EXPECT_EQ(out, std::optional<std::string>(c.out)) << c.in;
      EXPECT_EQ(replacer_.ChangedFiles(), before + 1) << c.in;
    } else {
      EXPECT_EQ(out, std::nullopt) << c.in;
      EXPECT_EQ(replacer_.ChangedFiles(), before) << c.in;
    }
  }
}

// Units are inserted right after the unit's name, before any units that follow. Names already in
// the clause are compared without regard to case and left out, so "uses DBTables, VKR, Forms"
// gains only Pellwick, Tarnix and VKRError. A dotted name such as Data.VKR does not count as VKR,
// and a repeated DBTables gets the addition once.
TEST_F(UnitRewriting, UsesClausesGetTheMissingUnitsOfTheAddition) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: unchanged
  } cases[] = {
      {"uses DBTables;", "uses DBTables, Pellwick, VKR, Tarnix, VKRError;"},
      {"uses dbtables, Forms;", "uses dbtables, Pellwick, VKR, Tarnix, VKRError, Forms;"},
      {"interface uses DB, DBTables; implementation uses Forms, DBTables;",
       "interface uses DB, DBTables, Pellwick, VKR, Tarnix, VKRError; "
       "implementation uses Forms, DBTables, Pellwick, VKR, Tarnix, VKRError;"},
      {"uses Bde.DBTables;", "uses Bde.DBTables, Pellwick, VKR, Tarnix, VKRError;"},
      // Units the clause names already (a unit converted before) are not added again.
      {"uses DBTables, Pellwick, VKR, Tarnix, VKRError;", nullptr},
      {"uses vkrerror, DBTables, tarnix, VKR, PELLWICK;", nullptr},
      {"uses DBTables, VKR, Forms;", "uses DBTables, Pellwick, Tarnix, VKRError, VKR, Forms;"},
      {"uses DBTables, Data.VKR;", "uses DBTables, Pellwick, VKR, Tarnix, VKRError, Data.VKR;"},
      {"uses DBTables, DBTables;", "uses DBTables, Pellwick, VKR, Tarnix, VKRError, DBTables;"},
      // Outside a uses clause the unit name is left alone.
      {"uses Forms; x := DBTables.Session;", nullptr},
      {"uses Forms { DBTables };", nullptr},
      {"uses DBTables", "uses DBTables, Pellwick, VKR, Tarnix, VKRError"},  // no ";" at all
  };
  for (const Case& c : cases) {
    const auto out = Rewrite(c.in);
    EXPECT_EQ(out, c.out ? std::optional<std::string>(c.out) : std::nullopt) << c.in;
  }
}

// After one run every class is replaced and every unit is present, so a second run finds nothing
// and writes no output.
TEST_F(UnitRewriting, ASecondRunChangesNothing) {
  const std::string unit =
      "unit A;\r\ninterface\r\nuses DBTables;\r\ntype T = class Q: TQuery; end;\r\n"
      "implementation\r\nuses Forms, DBTables;\r\nend.\r\n";
  const auto once = Rewrite(unit);
  ASSERT_TRUE(once);
  EXPECT_EQ(Rewrite(*once), std::nullopt);
}

// The uses addition counts as one change, as do TQuery and the TTable in the comment, which gives
// 3. The unchanged second unit logs "No changes" and leaves ChangedFiles at 1.
TEST_F(UnitRewriting, LogsTheCountAndKeepsOnlyChangedOutput) {
  EXPECT_EQ(LogOf([&] { Rewrite("uses DBTables; var Q: TQuery; { a TTable }"); }),
            std::vector<std::string>{"3 change(s)"});
  EXPECT_EQ(LogOf([&] { EXPECT_EQ(Rewrite("var Q: TVKRQuery;"), std::nullopt); }),
            std::vector<std::string>{"No changes"});
  EXPECT_EQ(replacer_.ChangedFiles(), 1);
}

// A subclass whose replacement text goes on after the identifier, relying on the source's ";".
class ConnectionReplacer : public TComponentReplacer {
 public:
  using TComponentReplacer::TComponentReplacer;
  // Appends a second declaration after the new name and relies on the source's ";" to end it.
  void GetReplacementText(const std::string& OldName, const std::string& NewName,
                          std::string& Text) override {
    TComponentReplacer::GetReplacementText(OldName, NewName, Text);
    if (NewName == "TVKRConnection") Text += ";\r\n    Transaction1: TVKRTransaction";
  }
};

// Inside the comment only the bare new name is written, so the extra declaration appears once, in
// code.
TEST_F(UnitRewriting, ReplacementTextOfASubclassInCodeButNotInComments) {
  ConnectionReplacer r(FormParserClass(), "DBTables", kAddition, options_);
  r.AddClass("TDatabase", "TVKRConnection");
  EXPECT_EQ(
      Rewrite(r, "    Database1: TDatabase; { TDatabase }"),
      "    Database1: TVKRConnection;\r\n    Transaction1: TVKRTransaction; { TVKRConnection }");
}

// Directives resolve against the unit's folder, "*" stands for the unit's base name Main, and the
// file's real name is recorded. Only .dfm and .nfm files are collected. No directive changes the
// text, so no case writes output.
TEST_F(UnitRewriting, ResourceDirectivesFindTheFormFiles) {
  for (const char* f :
       {"/app/Main.dfm", "/app/Other.DFM", "/app/Unit1.dfm", "/app/Main.nfm", "/app/Main.RES"})
    mem_.WriteFile(f, "object X: TForm end");
  struct Case {
    const char* directive;
    std::vector<std::string> files;
  } cases[] = {
      {"{$R *.DFM}", {"/app/Main.dfm"}},  // the file's real name, found without regard to case
      {"{$R *.dfm}", {"/app/Main.dfm"}},
      {"{$r *.nfm}", {"/app/Main.nfm"}},
      {"{$RESOURCE *.dfm}", {"/app/Main.dfm"}},
      {"{$R Other.dfm}", {"/app/Other.DFM"}},
      {"{$R Unit1.dfm}", {"/app/Unit1.dfm"}},  // digits belong to the file name
      {"{$R *.RES}", {}},
      {"{$R Main.res}", {}},
      {"{$R Missing.dfm}", {}},
      {"{$R *.dfmx}", {}},
      {"{$R *.df}", {}},
      {"{$R x*.dfm}", {}},
      {"{$R .dfm}", {}},
      {"{$R+}", {}},
      {"{$RX *.dfm}", {}},
      {"{ $R *.dfm }", {}},
      {"{$R *.dfm}\r\n{$R *.DFM}", {"/app/Main.dfm"}},  // named twice, listed once
  };
  for (const Case& c : cases) {
    // Files() accumulates across rewrites, so it is cleared before each case.
    replacer_.Files().Clear();
    EXPECT_EQ(Rewrite(c.directive), std::nullopt) << c.directive;
    EXPECT_EQ(std::vector<std::string>(replacer_.Files().begin(), replacer_.Files().end()), c.files)
        << c.directive;
  }
  replacer_.Files().Clear();
}

// An output folder that does not exist raises EFCreateError. A failed first data write raises
// EWriteError and leaves neither a partial file nor a count.
TEST_F(UnitRewriting, FailuresLeaveNoOutputAndCountNothing) {
  Encoding enc = Encoding::Default;
  EXPECT_THROW(replacer_.RewriteUnit("x: TQuery;", "/app/Main.pas", enc, "/missing/Main.pas"),
               EFCreateError);

  // faulty passes through to mem_, and its scope covers the fixture's scope for the rest of the
  // test.
  TFaultFileSystem faulty(mem_);
  faulty.FailNth(TFileOp::WriteData, 1);
  TFileSystemScope scope(faulty);
  EXPECT_THROW(replacer_.RewriteUnit("x: TQuery;", "/app/Main.pas", enc, "/out/Main.pas"),
               EWriteError);
  EXPECT_FALSE(mem_.FileExists("/out/Main.pas"));
  EXPECT_EQ(replacer_.ChangedFiles(), 0);
}

// Whole units as fixture pairs: tests/fixtures/units/<case>/input/<file> is rewritten and
// compared byte for byte with expected/<file>; a case without an expected file must produce
// no output.
TEST_F(UnitRewriting, FixturePairs) {
  // Fixtures are read from the real disk with std::filesystem, while the rewriting itself still
  // goes through the in-memory system.
  const fs::path root = fs::path(VKR_FIXTURES_DIR) / "units";
  int files = 0;
  for (const auto& caseDir : fs::directory_iterator(root)) {
    for (const auto& input : fs::directory_iterator(caseDir.path() / "input")) {
      SCOPED_TRACE(input.path().string());
      std::ifstream in(input.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      const fs::path expectedPath = caseDir.path() / "expected" / input.path().filename();
      // The input is rewritten under its own file name in /app.
      const auto out = Rewrite(replacer_, bytes, "/app/" + input.path().filename().string());
      if (fs::exists(expectedPath)) {
        ASSERT_TRUE(out.has_value());
        EXPECT_TRUE(test::MatchesExpected(*out, expectedPath));
        // The mark and the encoding are those of the input.
        EXPECT_EQ(out->substr(0, 3) == "\xEF\xBB\xBF", bytes.substr(0, 3) == "\xEF\xBB\xBF");
        EXPECT_EQ(out->substr(0, 2) == "\xFF\xFE", bytes.substr(0, 2) == "\xFF\xFE");
      } else {
        EXPECT_EQ(out, std::nullopt);
      }
      ++files;
    }
  }
  // This guards against an empty or wrong fixture directory letting the test pass without checking
  // anything.
  EXPECT_GT(files, 0) << "no fixtures found under " << root;
}

}  // namespace
}  // namespace vkr
