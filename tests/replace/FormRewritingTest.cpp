// Form file rewriting: objects of mapped classes converted in place, in text and binary forms,
// and the DatabaseName pre-scan.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"
#include "replace/ConversionReport.h"
#include "replace/ReplaceOptions.h"
#include "replace/Replacer.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

// Reads a fixture file whole and in binary mode, so byte-order marks and CR LF pairs survive; a
// missing fixture fails the test and yields an empty string.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VKR_FIXTURES_DIR) + "/dfm/rewrite/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A replacer with a BDE-like class map over an in-memory file system holding /app and /out.
class FormRewriting : public ::testing::Test {
 protected:
  // Maps three classes; the rewriting tests below only expect objects of these classes to change.
  FormRewriting()
      : options_("BDE/IBX"), replacer_(FormParserClass(), "DBTables", ", VKR", options_) {
    for (auto [from, to] : {std::pair{"TQuery", "TVKRQuery"},
                            {"TTable", "TVKRTable"},
                            {"TDatabase", "TVKRConnection"}})
      replacer_.AddClass(from, to);
    mem_.MakeDir("/app", nullptr);
    mem_.MakeDir("/out", nullptr);
  }

  // Reads the form file bytes and rewrites them into /out/F.dfm (giving the text up to the
  // rewriting with GiveUp); the output, if one was written.
  std::optional<std::string> Rewrite(const std::string& bytes, bool giveUp = false) {
    // ReadForm decodes either a binary resource or an encoded text form into the text, recording
    // in rc, enc and isBinary what is needed to write the same kind of file back.
    TRCData rc;
    std::string text;
    Encoding enc;
    bool isBinary;
    TComponentReplacer::ReadForm(bytes, rc, text, enc, isBinary, "/app/F.dfm");
    // The rvalue call hands the text over for the rewriting to keep; both branches must give the
    // same output and log, as ATextGivenUpGivesTheSameOutputAndLog checks.
    entries_ = LogOf([&] {
      if (giveUp)
        replacer_.RewriteForm(std::move(text), "/out/F.dfm", rc, isBinary, enc);
      else
        replacer_.RewriteForm(text, "/out/F.dfm", rc, isBinary, enc);
    });
    if (!mem_.FileExists("/out/F.dfm")) return std::nullopt;
    std::string out = mem_.Contents("/out/F.dfm");
    // The output is removed so that the next call in the same test sees no file unless a new one
    // was written.
    mem_.RemoveFile("/out/F.dfm", nullptr);
    return out;
  }

  // The object of Text that starts at the line holding Header, as the replacer's form parser
  // converts and writes it at Level.
  std::string Converted(const std::string& text, const std::string& header,
                        const std::string& newClass, int level) {
    // Parse gets find's index plus one, so a header at index 0 is passed as 1.
    int pos = static_cast<int>(text.find(header)) + 1;
    TFormParser& p = replacer_.FormParser();
    // This sets NewClassName on the replacer's own parser, which is shared with the rewriting, so
    // this is used only to build expected text.
    p.NewClassName = newClass;
    EXPECT_TRUE(p.Parse(text, "<object>", pos)) << header;
    std::string out;
    // The level sets the indent: level 1 writes two blanks before "object", level 2 writes four.
    p.WriteObject(level, out);
    return out;
  }

  template <class F>
  std::vector<std::string> LogOf(F f) {
    // Logging goes to a real log file in memory, which is read back line by line and then removed.
    replacer_.Log().Open("/out/log.txt");
    f();
    replacer_.Log().Close();
    std::vector<std::string> entries;
    std::istringstream in(mem_.Contents("/out/log.txt"));
    std::string line;
    while (std::getline(in, line)) {
      // Log lines end in CR LF; getline strips only the LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const TLogWriter& log = replacer_.Log();
      // rfind with position 0 is a starts-with test: the heading and any line starting with the
      // created label are dropped, leaving only the per-file entries.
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
  std::vector<std::string> entries_;
};

using Entries = std::vector<std::string>;

TEST_F(FormRewriting, MappedObjectIsConvertedInPlace) {
  const std::string text = Fixture("query.txt");
  const size_t start = text.find("  object Query1");
  const size_t after = text.find("  object Button1");
  // Everything from Query1 up to Button1 is replaced by the parser's text for Query1; the rest of
  // the file must be kept byte for byte.
  const std::string expected =
      text.substr(0, start) + Converted(text, "object Query1", "TVKRQuery", 1) + text.substr(after);
  EXPECT_EQ(Rewrite(text), expected);
  EXPECT_EQ(entries_, Entries{"1 change(s)"});
  EXPECT_EQ(replacer_.ChangedFiles(), 1);
  // The converted object is the parser's text at depth 1: its own two blanks, its class.
  EXPECT_NE(expected.find("\r\n  object Query1: TVKRQuery\r\n"), std::string::npos);
}

TEST_F(FormRewriting, FormsWithoutAConvertibleObjectAreNotWritten) {
  for (const char* name : {"unmapped.txt", "inherited.txt"}) {
    SCOPED_TRACE(name);
    // No convertible object means no output file at all, not an unchanged copy.
    EXPECT_EQ(Rewrite(Fixture(name)), std::nullopt);
    EXPECT_EQ(entries_, Entries{"No changes"});
  }
  // ChangedFiles counts files over the whole fixture life, so it stays 0 only if neither fixture
  // was written.
  EXPECT_EQ(replacer_.ChangedFiles(), 0);
}

TEST_F(FormRewriting, SiblingsCountOneEachAndNestedMappedObjectsStayInsideTheirParent) {
  const std::string siblings = Fixture("siblings.txt");
  std::optional<std::string> out = Rewrite(siblings);
  EXPECT_EQ(entries_, Entries{"2 change(s)"});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "object Form1: TForm1\r\n" +
                      Converted(siblings, "object Query1", "TVKRQuery", 1) +
                      Converted(siblings, "object Table1", "TVKRTable", 1) + "end\r\n");

  const std::string nested = Fixture("nested.txt");
  out = Rewrite(nested);
  EXPECT_EQ(entries_, Entries{"1 change(s)"});
  ASSERT_TRUE(out);
  const std::string query1 = Converted(nested, "object Query1", "TVKRQuery", 2);
  // Expected output: the text up to Query1, then Query1 converted at depth 2, then the closing
  // lines of its parent and of the root.
  EXPECT_EQ(*out, nested.substr(0, nested.find("    object Query1")) + query1 + "  end\r\nend\r\n");
  // Query2 travels verbatim inside Query1's new text.
  EXPECT_NE(query1.find("      object Query2: TQuery\r\n        Left = 2\r\n      end"),
            std::string::npos);
  EXPECT_EQ(query1.rfind("    object Query1: TVKRQuery\r\n", 0), 0u);
  // Two, because both the siblings form and the nested form were written in this test.
  EXPECT_EQ(replacer_.ChangedFiles(), 2);
}

TEST_F(FormRewriting, UnparsableObjectKeepsItsTextWithTheNewClassAndIsCounted) {
  const std::string alone = Fixture("unparsable.txt");
  std::string renamed = alone;
  // Only the first TQuery (six characters) is replaced, which is the class on the object's own
  // line.
  renamed.replace(renamed.find("TQuery"), 6, "TVKRQuery");
  const Entries warning = {
      "1 change(s)",
      "Warning: object Query1 of class TQuery could not be converted; only its "
      "class name was replaced."};
  EXPECT_EQ(Rewrite(alone), renamed);
  EXPECT_EQ(entries_, warning);

  // The same object beside a converted one comes out the same way.
  const std::string withOther = Fixture("unparsable_with_other.txt");
  std::optional<std::string> out = Rewrite(withOther);
  ASSERT_TRUE(out);
  // Both sides are cut at renamed's position of the final "end\r\nend", so the unparsable object's
  // text is compared while the differing tail is not.
  EXPECT_EQ(out->substr(0, renamed.find("end\r\nend")),
            renamed.substr(0, renamed.find("end\r\nend")));
  EXPECT_EQ(entries_[0], "2 change(s)");
  EXPECT_EQ(entries_[1], warning[1]);
}

TEST_F(FormRewriting, TextFormsKeepTheirEncoding) {
  for (const char* name : {"utf16.txt", "utf8.txt"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Fixture(name);
    std::optional<std::string> out = Rewrite(bytes);
    ASSERT_TRUE(out);
    Encoding inEnc, outEnc;
    std::string inText, outText;
    TComponentReplacer::ReadText(bytes, inEnc, inText);
    TComponentReplacer::ReadText(*out, outEnc, outText);
    EXPECT_EQ(outEnc, inEnc);
    // The first two bytes are the byte-order mark of the input, which the output must repeat.
    EXPECT_EQ(out->substr(0, 2), bytes.substr(0, 2));  // the byte-order mark
    EXPECT_EQ(outText, inText.substr(0, inText.find("  object Query1")) +
                           Converted(inText, "object Query1", "TVKRQuery", 1) + "end\r\n");
  }
}

TEST_F(FormRewriting, BinaryFormsComeBackBinary) {
  const std::string bytes = Fixture("query.dfm");
  std::optional<std::string> out = Rewrite(bytes);
  ASSERT_TRUE(out);
  TFormResourceHeader in = ReadFormResourceHeader(bytes, "in");
  TFormResourceHeader h = ReadFormResourceHeader(*out, "out");
  EXPECT_EQ(h.Name, in.Name);
  EXPECT_EQ(h.Name, "TFORM1");
  EXPECT_EQ(out->substr(0, 3), std::string("\xFF\x0A\x00", 3));
  // Two bytes at a fixed distance before the data must match the values a resource header is
  // expected to hold there.
  EXPECT_EQ(out->substr(h.DataOffset - 6, 2), "\x30\x10");
  // The recorded size must cover exactly the bytes after the data offset.
  EXPECT_EQ(h.Size, out->size() - h.DataOffset);
  // Its objects and values are those of the text form's rewriting.
  std::optional<std::string> fromText = Rewrite(Fixture("query.txt"));
  ASSERT_TRUE(fromText);
  // The binary data must be exactly the text form's rewrite converted to binary.
  EXPECT_EQ(out->substr(h.DataOffset), ObjectTextToBinary(*fromText));
  EXPECT_NE(ObjectBinaryToText(out->substr(h.DataOffset)).find("  object Query1: TVKRQuery\r\n"),
            std::string::npos);
  // One change for the binary fixture and one for the text fixture.
  EXPECT_EQ(replacer_.ChangedFiles(), 2);
}

TEST_F(FormRewriting, ATextGivenUpGivesTheSameOutputAndLog) {
  for (const char* name : {"query.dfm", "query.txt", "utf16.txt", "utf8.txt"}) {
    SCOPED_TRACE(name);
    const std::string bytes = Fixture(name);
    const std::optional<std::string> kept = Rewrite(bytes);
    const std::vector<std::string> keptLog = entries_;
    const std::optional<std::string> givenUp = Rewrite(bytes, true);
    ASSERT_TRUE(kept && givenUp);
    EXPECT_EQ(*givenUp, *kept);
    EXPECT_EQ(entries_, keptLog);
  }
}

TEST_F(FormRewriting, SinksThatNeedNoBeforeLetAGivenUpTextGoFirst) {
  // What each sink saw: the text before (empty once given up) and after.
  struct TSeen : TRewriteSink {
    // Defaults to a sink that reads the before text; setting it to false marks one that does not
    // need it.
    bool Before = true;
    std::vector<std::pair<std::string, std::string>> Seen;
    void Rewritten(const std::string&, bool, std::string_view B, std::string_view A) override {
      Seen.emplace_back(B, A);
    }
    bool ReadsBefore() const override { return Before; }
  };
  const std::string bytes = Fixture("query.txt");
  // Run once with no sinks attached, to get the output both sinks must later see.
  const std::optional<std::string> out = Rewrite(bytes);
  ASSERT_TRUE(out);
  TSeen reads, ignores;
  ignores.Before = false;
  replacer_.AddRewriteSink(&ignores);
  // Only the sink that needs no before text is attached, so the given-up text may be passed on,
  // and it sees an empty before.
  Rewrite(bytes, true);
  replacer_.AddRewriteSink(&reads);
  // With a sink that needs the before text attached, the given-up text is kept, and both sinks see
  // the full before.
  Rewrite(bytes, true);
  replacer_.RemoveRewriteSink(&reads);
  replacer_.RemoveRewriteSink(&ignores);
  ASSERT_EQ(ignores.Seen.size(), 2u);
  ASSERT_EQ(reads.Seen.size(), 1u);
  EXPECT_EQ(ignores.Seen[0], std::pair(std::string(), *out));
  EXPECT_EQ(reads.Seen[0], std::pair(bytes, *out)) << "one sink reads it: every sink gets it";
  EXPECT_EQ(ignores.Seen[1], reads.Seen[0]);
}

TEST_F(FormRewriting, BinaryFormTextIsReadByTheFormGrammar) {
  // Long strings split with " +", lists, collections, floats and sets as the streaming writes
  // them: the object converts (no warning) and its SQL comes through unchanged.
  const std::string bytes = Fixture("query_values.dfm");
  const std::string before =
      ObjectBinaryToText(bytes.substr(ReadFormResourceHeader(bytes, "in").DataOffset));
  std::optional<std::string> out = Rewrite(bytes);
  EXPECT_EQ(entries_, Entries{"1 change(s)"});
  ASSERT_TRUE(out);
  const std::string after =
      ObjectBinaryToText(out->substr(ReadFormResourceHeader(*out, "out").DataOffset));
  auto sql = [](const std::string& t) {
    // Cuts from SQL.Strings up to the start of the closing "'order by 1')", so the SQL lines are
    // compared apart from the rest of the object.
    size_t from = t.find("SQL.Strings");
    return t.substr(from, t.find("'order by 1')") - from);
  };
  EXPECT_NE(after.find("object Query1: TVKRQuery"), std::string::npos);
  EXPECT_EQ(sql(after), sql(before));
}

TEST_F(FormRewriting, CorruptBinaryFormRaisesWithFileAndOffset) {
  std::string bytes = Fixture("query.dfm");
  // Removing the last 20 bytes truncates the resource, so reading it must fail.
  bytes.resize(bytes.size() - 20);
  TRCData rc;
  std::string text;
  Encoding enc;
  bool isBinary;
  try {
    TComponentReplacer::ReadForm(bytes, rc, text, enc, isBinary, "/app/F.dfm");
    FAIL() << "no error";
  } catch (const EStreamError& e) {
    // The message must start with the file path followed by ": offset ".
    EXPECT_EQ(std::string(e.what()).rfind("/app/F.dfm: offset ", 0), 0u) << e.what();
  }
}

TEST_F(FormRewriting, ScanDatabasesRecordsTDatabaseObjects) {
  for (const char* name : {"datamodule.txt", "datamodule.dfm"}) {
    SCOPED_TRACE(name);
    replacer_.Databases().Clear();
    // A stale entry under another case of the same key, which the scan must replace.
    replacer_.Databases().Add("SALES=Old.Entry");
    mem_.WriteFile("/app/DM.dfm", Fixture(name));
    replacer_.ScanDatabases("/app/DM.dfm");
    // An existing entry is overwritten whatever its case (and takes the new spelling);
    // TDATABASE (other case) and the DatabaseName of a TTable are not recorded.
    EXPECT_EQ(replacer_.Databases().Text(),
              "Sales=DataModule1.Database1\r\nStock=DataModule1.Database2\r\n");
  }
  // A missing form raises an open error rather than being skipped.
  EXPECT_THROW(replacer_.ScanDatabases("/app/Missing.dfm"), EFOpenError);
}

// A descendant data module's root is opened with INHERITED: the entry names that root, not the
// first OBJECT. TDatabase objects opened with INHERITED count only for the complete conversion.
TEST_F(FormRewriting, ScanDatabasesTakesAnInheritedRootAsTheRoot) {
  TFormText form;
  form.Text =
      "inherited DataModule2: TDataModule2\r\n"
      "  inherited Database1: TDatabase\r\n    DatabaseName = 'Base'\r\n  end\r\n"
      "  object Database2: TDatabase\r\n    DatabaseName = 'Sales'\r\n  end\r\nend\r\n";
  using TFound = std::vector<std::pair<std::string, std::string>>;
  // With false, the inherited Database1 is left out, and the entry names the INHERITED root
  // DataModule2.
  EXPECT_EQ(TFormRewriter::FindDatabases(form, false),
            (TFound{{"Sales", "DataModule2.Database2"}}));
  // With true, inherited TDatabase objects are found as well, in file order.
  EXPECT_EQ(TFormRewriter::FindDatabases(form, true),
            (TFound{{"Base", "DataModule2.Database1"}, {"Sales", "DataModule2.Database2"}}));
}

// Records the lines of the objects the rewriting reports as converted.
class TObjectLines : public TConversionReport {
 public:
  void ObjectConverted(int Line, const std::string& Name, const std::string&, const std::string&,
                       const TFormParser&) override {
    // Stored as "Name:Line" so the test can compare names with the one-based lines of the form
    // text.
    Lines.push_back(Name + ":" + std::to_string(Line));
  }
  std::vector<std::string> Lines;
};

TEST_F(FormRewriting, CompletingConvertsNestedAndInheritedObjectsAtTheirLines) {
  TCompletionRules rules;
  rules.DeclaringUnits = {{"TVKRQuery", "VKR"}};
  replacer_.SetCompletionRules(rules);
  options_.CompleteConversion = true;
  // The unit declaration ties TfrmChild to TfrmBase, and LearnFormAncestry supplies the base form
  // holding Query1, which lets the inherited Query1 be converted.
  replacer_.Ancestry().LearnUnit("type TfrmChild = class(TfrmBase) end;");
  TFormText base;
  base.Text = "object frmBase: TfrmBase\r\n  object Query1: TQuery\r\n  end\r\nend\r\n";
  replacer_.LearnFormAncestry("/app/Base.dfm", base);
  TObjectLines report;
  replacer_.SetReport(&report);
  // Names the file the report attributes the converted objects to.
  report.BeginFile("/app/F.dfm");
  const std::string text =
      "inherited frmChild: TfrmChild\r\n"  // 1
      "  inherited Query1: TQuery\r\n"     // 2
      "    SQL.Strings = (\r\n"            // 3
      "      'select 1'\r\n"               // 4
      "      'from X')\r\n"                // 5
      "    object Table1: TTable\r\n"      // 6
      "      TableName = 'A'\r\n"          // 7
      "    end\r\n"                        // 8
      "    inherited Query1F: TQuery\r\n"  // 9: not in the ancestor's Query1
      "    end\r\n"                        // 10
      "  end\r\n"                          // 11
      "  inherited Query2: TQuery\r\n"     // 12: not in the ancestor at all
      "  end\r\n"                          // 13
      "end\r\n";
  std::optional<std::string> out = Rewrite(text);
  // Detached before the local report goes out of scope.
  replacer_.SetReport(nullptr);
  ASSERT_TRUE(out);
  // Query1 is converted, and so is Table1 nested inside it; Query1F is absent from the ancestor's
  // Query1 and Query2 from the ancestor, so both keep TQuery.
  EXPECT_EQ(*out,
            "inherited frmChild: TfrmChild\r\n"
            "  inherited Query1: TVKRQuery\r\n"
            "    SQL.Strings = (\r\n"
            "            'select 1'\r\n"
            "            'from X')\r\n"
            "    object Table1: TVKRTable\r\n"
            "      TableName = 'A'\r\n"
            "    end\r\n"
            "    inherited Query1F: TQuery\r\n"
            "    end\r\n"
            "  end\r\n"
            "  inherited Query2: TQuery\r\n"
            "  end\r\n"
            "end\r\n");
  EXPECT_EQ(report.Lines, (Entries{"Query1:2", "Table1:6"}));
  const std::string tail = ", whose object is not converted in this run; convert both together";
  EXPECT_EQ(entries_,
            (Entries{"2 change(s)",
                     "Manual work: frmChild.Query1.Query1F: TQuery is inherited from TfrmBase "
                     "(Base.dfm)" +
                         tail,
                     "Manual work: frmChild.Query2: TQuery is inherited from TfrmBase (Base.dfm)" +
                         tail}));
  // The two objects left unconverted are recorded with the lines they open on, 9 and 12, matching
  // the two Manual work log entries.
  ASSERT_EQ(replacer_.Result().ManualWork.size(), 2u);
  EXPECT_EQ(replacer_.Result().ManualWork[0].Line, 9);
  EXPECT_EQ(replacer_.Result().ManualWork[1].Line, 12);
}

}  // namespace
}  // namespace vkr
