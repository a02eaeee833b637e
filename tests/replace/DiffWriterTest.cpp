/*
 * Runs a dry or real conversion of an in-memory source folder with a patch writer attached as a
 * rewrite sink, and checks the unified diff it writes. The writer is handed every rewritten file,
 * keeps only those whose text changed, and names them by path relative to the folder given at
 * construction. Commit puts the patch in place, so the writer must be created before the run and
 * committed after it. A fault-injecting file system over the memory one makes reads, writes or
 * renames fail, to show that a failed run leaves neither a patch nor its temporary file.
 */
#include "replace/DiffWriter.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/BusyIndicator.h"
#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"

namespace vkr {
namespace {

// Holds a uses clause naming DBTables and a mapped field, so both the uses line and the field line
// change.
const char* const kMainPas =
    "unit Main;\r\ninterface\r\nuses Forms, DBTables;\r\ntype TMain = class(TForm)\r\n"
    "  Q: TQuery;\r\nend;\r\nimplementation\r\n{$R *.DFM}\r\nend.\r\n";
// The SQL string line is re-indented by the form conversion, so it shows up as a changed line in
// the patch.
const char* const kMainDfm =
    "object Main: TMain\r\n  Left = 8\r\n  object Q: TQuery\r\n    SQL.Strings = (\r\n"
    "      'select 1')\r\n  end\r\nend\r\n";

// A dry run over an in-memory folder /src feeding a patch /out/changes.patch.
class DiffWriterTest : public ::testing::Test {
 public:
  DiffWriterTest() {
    R.AddClass("TQuery", "TVKRQuery");
    // Creating /tmp first gives the run a temporary folder; /src/Sub lets IncludeSubDirs reach
    // Deep.pas.
    for (const char* D : {"/tmp", "/src", "/src/Sub", "/out"}) Mem.MakeDir(D, nullptr);
    Mem.WriteFile("/src/Main.pas", kMainPas);
    Mem.WriteFile("/src/Main.DFM", kMainDfm);
    // Plain.pas has nothing to convert, so it must not appear in the patch.
    Mem.WriteFile("/src/Plain.pas", "unit Plain;\r\ninterface\r\nuses SysUtils;\r\nend.\r\n");
    Mem.WriteFile("/src/Sub/Deep.pas", "unit Deep; var Q: TQuery; end.");
    Options.Dest = sdFolder;
    Options.Directory = "/src";
    Options.IncludeSubDirs = true;
    Options.WriteLog = false;
    Options.MakeBackup = false;
    R.SetDryRun(true);
  }

  // Runs the conversion with a patch writer; true when the patch was put in place.
  bool RunWithPatch() {
    // The optional lets the writer be built in place from the fault file system, so its patch
    // writes can be made to fail.
    std::optional<TDiffWriter> Writer;
    Writer.emplace(Fault, kPatch, "/src");
    R.AddRewriteSink(&*Writer);
    // Drop is declared after the writer, so it is destroyed first: the sink is removed before the
    // writer dies, even when Replace or Commit throws.
    struct TDrop {
      TComponentReplacer& R;
      TDiffWriter& W;
      ~TDrop() { R.RemoveRewriteSink(&W); }
    } Drop{R, *Writer};
    R.Replace();
    // Reached only when Replace did not throw; any failure leaves as an exception rather than a
    // false result.
    Writer->Commit();
    return true;
  }

  static constexpr const char* kPatch = "/out/changes.patch";
  TMemFileSystem Mem;
  // Members are built in order: the fault layer needs Mem, and the scope then routes the run's
  // file access through the fault layer.
  TFaultFileSystem Fault{Mem};
  TFileSystemScope Scope{Fault};
  TBusyIndicatorScope BusyScope{nullptr};
  TReplaceOptions Options{"BDE/IBX"};
  // The ", VKR" suffix is added after DBTables in a uses clause, as the patch shows: "uses Forms,
  // DBTables;" becomes "uses Forms, DBTables, VKR;".
  TComponentReplacer R{FormParserClass(), "DBTables", ", VKR", Options};
};

TEST_F(DiffWriterTest, ChangedFilesOnlyWithPathsBelowTheFolder) {
  ASSERT_TRUE(RunWithPatch());
  // Each file header uses bare "\n" while the file lines keep their own "\r\n"; Deep.pas has no
  // final newline, so each of its lines is followed by the "No newline" marker.
  EXPECT_EQ(Mem.Contents(kPatch),
            "--- a/Sub/Deep.pas\n+++ b/Sub/Deep.pas\n"
            "@@ -1 +1 @@\n-unit Deep; var Q: TQuery; end.\n\\ No newline at end of file\n"
            "+unit Deep; var Q: TVKRQuery; end.\n\\ No newline at end of file\n"
            "--- a/Main.pas\n+++ b/Main.pas\n"
            "@@ -1,8 +1,8 @@\n"
            " unit Main;\r\n interface\r\n-uses Forms, DBTables;\r\n+uses Forms, DBTables, VKR;\r\n"
            " type TMain = class(TForm)\r\n-  Q: TQuery;\r\n+  Q: TVKRQuery;\r\n end;\r\n"
            " implementation\r\n {$R *.DFM}\r\n"
            "--- a/Main.DFM\n+++ b/Main.DFM\n"
            "@@ -1,7 +1,7 @@\n object Main: TMain\r\n   Left = 8\r\n-  object Q: TQuery\r\n"
            "+  object Q: TVKRQuery\r\n     SQL.Strings = (\r\n-      'select 1')\r\n"
            "+            'select 1')\r\n   end\r\n end\r\n");
  EXPECT_EQ(Mem.Contents("/src/Main.pas"), kMainPas) << "a dry run changes nothing";
  // A committed patch leaves no temporary file beside it.
  EXPECT_FALSE(Mem.FileExists("/out/changes.patch.vkrmig-tmp"));
}

// A run that stops, or a patch that cannot be written, leaves neither a patch nor its
// temporary file; a patch that cannot be written stops the run before anything changes.
TEST_F(DiffWriterTest, NoHalfPatch) {
  struct Case {
    const char* What;
    TFileOp Op;
    const char* Path;
  } Cases[] = {
      {"a unit that cannot be read", TFileOp::Read, "Plain.pas"},
      {"a full disk under the patch", TFileOp::WriteData, "changes.patch"},
      {"a patch that cannot be renamed into place", TFileOp::Rename, "changes.patch"},
  };
  // A real run here, so the test also shows that sources stay untouched when the failure comes
  // before Commit.
  R.SetDryRun(false);
  for (const Case& C : Cases) {
    // Rules are cleared per case so that only one fault is active at a time.
    Fault.ClearRules();
    Fault.FailPath(C.Op, C.Path);
    EXPECT_THROW(RunWithPatch(), Exception) << C.What;
    EXPECT_FALSE(Mem.FileExists(kPatch)) << C.What;
    EXPECT_FALSE(Mem.FileExists("/out/changes.patch.vkrmig-tmp")) << C.What;
    // A rename fault is hit at Commit, after Replace has already written the sources, so their
    // contents are not checked in that case.
    if (C.Op != TFileOp::Rename) {
      EXPECT_EQ(Mem.Contents("/src/Main.pas"), kMainPas) << C.What;
    }
  }
}

// A binary form is shown as its text, the new text as the written stream reads back (the
// stream keeps no layout); a file handed over twice is written once.
TEST_F(DiffWriterTest, BinaryFormsAreMarkedAndShownAsTheyReadBack) {
  // The bytes only make the file exist with a binary-form start; the patch is built from the texts
  // passed to Rewritten, not from the file.
  Mem.WriteFile("/src/Bin.dfm", std::string("\xFF\x0A\x00", 3) + "rest");
  const std::string Before = "object A: TQuery\r\n  Tag = 1\r\nend\r\n";
  const std::string After =
      "object A: TVKRQuery\r\n      Tag =    1\r\n  AutoCommit = True\r\nend\r\n";
  {
    TDiffWriter W(Mem, kPatch, "/src");
    W.Rewritten("/src/Bin.dfm", true, Before, After);
    W.Rewritten("/src/Bin.dfm", true, Before, After);
    W.Rewritten("/src/Main.DFM", true, "a\n", "a\n");
    // The second Bin.dfm hand-over is not counted again, and Main.DFM, whose before and after are
    // equal, is not counted at all.
    EXPECT_EQ(W.FileCount(), 1);
    W.Commit();
  }
  EXPECT_EQ(Mem.Contents(kPatch),
            "# binary form shown as text\n--- a/Bin.dfm\n+++ b/Bin.dfm\n"
            "@@ -1,3 +1,4 @@\n-object A: TQuery\r\n+object A: TVKRQuery\r\n   Tag = 1\r\n"
            "+  AutoCommit = True\r\n end\r\n");
}

}  // namespace
}  // namespace vkr
