// "vkrmig convert --diff": the patch of a dry run, applied with patch, gives what a real
// conversion gives; a run that fails leaves no patch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "RunTestUtil.h"

namespace vkr {
namespace {

using namespace vkr::test;

class VkrmigDiff : public VkrmigCliTest {
 protected:
  // Runs a shell command in Dir; its exit code.
  int Shell(const fs::path& Dir, const std::string& Cmd) {
    return std::system(("cd " + Q(Dir) + " && " + Cmd + " >/dev/null 2>&1").c_str());
  }
  // The form file's text as "vkrmig dfm to-text" writes it.
  std::string FormText(const fs::path& Form, const std::string& Name) {
    const fs::path Txt = W.Root / Name;
    EXPECT_EQ(Run("dfm to-text " + Q(Form) + " " + Q(Txt)), 0) << Err;
    return ReadBytes(Txt);
  }
};

// The patch split by file: the text files' sections as one patch, and each binary form's
// section by its path.
struct TSplitPatch {
  std::string Text;
  std::map<std::string, std::string> Binary;
};

TSplitPatch SplitPatch(const std::string& Patch) {
  TSplitPatch S;
  std::istringstream In(Patch);
  std::string Line, *Into = &S.Text;
  bool BinaryNext = false;
  while (std::getline(In, Line)) {
    if (Line == "# binary form shown as text") {
      BinaryNext = true;
      continue;
    }
    if (Line.rfind("--- a/", 0) == 0) {
      Into = BinaryNext ? &S.Binary[Line.substr(6)] : &S.Text;
      BinaryNext = false;
    }
    *Into += Line + "\n";
  }
  return S;
}

TEST_F(VkrmigDiff, DryRunPatchGivesWhatTheConversionWrites) {
  const fs::path Dry = W.CopyIn(Examples() / "bde-orders", "dry");
  const fs::path Patched = W.CopyIn(Examples() / "bde-orders", "patched");
  const fs::path Real = W.CopyIn(Examples() / "bde-orders", "real");
  const auto Original = Snapshot(Dry);
  const fs::path Patch = W.Root / "orders.patch";

  ASSERT_EQ(Run("convert --dry-run --diff " + Q(Patch) + " " + Q(Dry / "Orders.dpr")), 0) << Err;
  EXPECT_NE(Out.find("\nDiff: " + Patch.string() + "\n"), std::string::npos) << Out;
  EXPECT_EQ(Snapshot(Dry), Original) << "the dry run changed nothing";
  EXPECT_FALSE(fs::exists(W.Root / "orders.patch.vkrmig-tmp"));

  const TSplitPatch Split = SplitPatch(ReadBytes(Patch));
  ASSERT_EQ(Split.Binary.size(), 1u);
  ASSERT_EQ(Split.Binary.count("Reports.DFM"), 1u);
  WriteBytes(W.Root / "text.patch", Split.Text);
  EXPECT_EQ(Shell(Patched, "patch -p1 -F0 --no-backup-if-mismatch < ../text.patch"), 0);

  // The real conversion, with a patch of its own that must say the same.
  const fs::path RealPatch = W.Root / "real.patch";
  ASSERT_EQ(Run("convert -q --diff " + Q(RealPatch) + " " + Q(Real / "Orders.dpr")), 0) << Err;
  EXPECT_EQ(ReadBytes(RealPatch), ReadBytes(Patch));

  auto Expected = Snapshot(Real, {"RBackup", "Wiz_Log.txt"});
  auto Got = Snapshot(Patched);
  ASSERT_NE(Expected["DataMod.pas"], Original.at("DataMod.pas"));
  Expected.erase("Reports.DFM");
  Got.erase("Reports.DFM");
  EXPECT_EQ(Got, Expected) << "every text file as converted, and no .orig or .rej beside them";

  // The binary form's section takes its text before to its text after.
  const fs::path Before = W.Root / "before.txt";
  WriteBytes(Before, FormText(Dry / "Reports.DFM", "dry.txt"));
  WriteBytes(W.Root / "form.patch", Split.Binary.at("Reports.DFM"));
  EXPECT_EQ(Shell(W.Root, "patch -F0 " + Q(Before) + " < form.patch"), 0);
  EXPECT_EQ(ReadBytes(Before), FormText(Real / "Reports.DFM", "real.txt"));
}

TEST_F(VkrmigDiff, APatchThatCannotBeWrittenStopsTheRunBeforeAnythingChanges) {
  const fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  const auto Original = Snapshot(App);
  const fs::path NoFolder = W.Root / "missing" / "x.patch";
  EXPECT_EQ(Run("convert --diff " + Q(NoFolder) + " " + Q(App / "Orders.dpr")), 1);
  EXPECT_EQ(Err.rfind("vkrmig: " + NoFolder.string() + ": cannot write the file: ", 0), 0u) << Err;
  EXPECT_EQ(Run("convert --diff " + Q(App) + " " + Q(App / "Orders.dpr")), 1);
  EXPECT_EQ(Err, "vkrmig: " + App.string() + ": cannot write the file: it is a folder\n");
  // Renamed into place after the run, the patch would replace the unit it names.
  EXPECT_EQ(Run("convert --diff " + Q(App / "Main.pas") + " " + Q(App / "Orders.dpr")), 1);
  EXPECT_EQ(Err, "vkrmig: " + (App / "Main.pas").string() +
                     ": the patch cannot take the name of a unit, project or form file\n");
  EXPECT_EQ(Snapshot(App), Original);
}

TEST_F(VkrmigDiff, AFailedRunLeavesNoPatch) {
#ifndef VKR_TESTING
  GTEST_SKIP() << "vkrmig reads VKR_FAULT only when built with VKR_TESTING";
#endif
  const fs::path App = W.CopyIn(Examples() / "bde-orders", "app");
  const fs::path Patch = W.Root / "orders.patch";
  WriteBytes(Patch, "an older patch\n");
  ::setenv("VKR_FAULT", "read:3", 1);
  const int Code = Run("convert --dry-run --diff " + Q(Patch) + " " + Q(App / "Orders.dpr"));
  ::unsetenv("VKR_FAULT");
  EXPECT_EQ(Code, 1) << Err;
  EXPECT_EQ(ReadBytes(Patch), "an older patch\n") << "the old patch stays as it was";
  EXPECT_FALSE(fs::exists(W.Root / "orders.patch.vkrmig-tmp"));
}

}  // namespace
}  // namespace vkr
