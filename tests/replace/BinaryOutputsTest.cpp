// Binary form outputs made on a second thread while the run goes on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/FormResource.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"
#include "replace/BackupStore.h"
#include "replace/BinaryOutputs.h"
#include "replace/ReplaceOptions.h"
#include "replace/RunLock.h"
#include "support/MemFileSystem.h"
#include "util/LogWriter.h"

namespace vkr {
namespace {

const std::string kFormA =
    "object Form1: TForm1\r\n  Left = 1\r\n  object Q: TVKRQuery\r\n  end\r\nend\r\n";
const std::string kFormB = "object Form1: TForm1\r\n  Caption = 'B'\r\nend\r\n";

std::string BinaryOf(const std::string& Text) {
  return WriteFormResource("TFORM1", ObjectTextToBinary(Text));
}

// Each output is written as a direct save writes it, only when settled and in the order the
// outputs were handed over (the same form may come twice); a conversion's error reaches the
// caller at Settle, and nothing is written for it.
TEST(BinaryOutputs, WritesWhatASaveWritesInOrderAndRaisesAConversionsError) {
  if (!TWorkLane::DefaultThreaded()) GTEST_SKIP() << "one core: outputs are made at once";
  TMemFileSystem Mem;
  Mem.MakeDir("/out", nullptr);
  TReplaceOptions Options("BDE/IBX");
  TLogWriter Log;
  TRunLocks Locks;
  std::set<std::string> Made;
  TBackupStore Backups(Options, Log, Locks, Made);
  Backups.BeginRun(true);
  TBinaryOutputs Outputs(Mem, Backups);

  std::string Text = kFormA;
  ASSERT_TRUE(Outputs.Defer("/app/A.dfm", Text, "/out/A.dfm", "TFORM1"));
  EXPECT_FALSE(Mem.FileExists("/out/A.dfm"));
  std::string Second = kFormB;
  ASSERT_TRUE(Outputs.Defer("/app/A.dfm", Second, "/out/A.dfm", "TFORM1"));
  EXPECT_EQ(Mem.Contents("/out/A.dfm"), BinaryOf(kFormA));  // the first, settled by the second
  Outputs.Settle();
  EXPECT_EQ(Mem.Contents("/out/A.dfm"), BinaryOf(kFormB));

  std::string Bad = "object Form1: TForm1\r\n  Left = \r\nend\r\n";
  ASSERT_TRUE(Outputs.Defer("/app/C.dfm", Bad, "/out/C.dfm", "TFORM1"));
  EXPECT_THROW(Outputs.Settle(), EStreamError);
  EXPECT_FALSE(Mem.FileExists("/out/C.dfm"));
  Outputs.Settle();  // nothing is pending after the error
}

}  // namespace
}  // namespace vkr
