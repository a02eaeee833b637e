/*
 * Tests TLogWriter, which opens a log through the scoped file system, writes an optional heading
 * and a created-at line stamped by Clock, buffers each entry with a line end and writes in blocks
 * at Flush and Close. The fixture fixes Clock, so the expected bytes are exact, and makes folder
 * /p for the logs. A failed create raises EFCreateError and leaves the writer closed. A failed
 * write raises EWriteError, and the file stays open for later entries.
 */
#include "support/FaultFileSystem.h"
#include "support/MemFileSystem.h"
#include "util/LogWriter.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/FileSystem.h"

namespace vkr {
namespace {

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Mem.MakeDir("/p"), TMakeDirResult::Created);
    // A fixed stamp keeps every expected text exact.
    Log.Clock = [] { return std::string("2026-12-12 13:45:00"); };
  }
  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
  TLogWriter Log;
};

TEST_F(LogWriterTest, EntriesWithoutAnOpenFileAreDropped) {
  Log.WriteLine("before");
  Log.Close();
  // WriteLine before Open creates no file.
  EXPECT_TRUE(Mem.Paths() == std::vector<std::string>{"/p"});
  Log.Open("/p/Wiz_Log.txt");
  Log.Close();
  Log.Close();
  Log.WriteLine("after");
  EXPECT_EQ(Mem.Contents("/p/Wiz_Log.txt"), "Log created at: 2026-12-12 13:45:00\r\n")
      << "no heading by default, and nothing after Close";
}

TEST_F(LogWriterTest, TheReplacerLayout) {
  Log.Heading = "BDE/IBX Migration Wizard log";
  Log.CreatedLabel = "Created at:";
  Log.DoubleSpaced = true;
  Log.Open("/p/Wiz_Log.txt");
  const std::string Head =
      "BDE/IBX Migration Wizard log\r\n\r\n"
      "Created at: 2026-12-12 13:45:00\r\n\r\n";
  EXPECT_EQ(Mem.Contents("/p/Wiz_Log.txt"), Head) << "the heading is written by Open";
  Log.WriteLine("Initializing unit list");
  Log.WriteLine("3 change(s)");
  Log.Flush();
  EXPECT_EQ(Mem.Contents("/p/Wiz_Log.txt"), Head +
                                                "Initializing unit list\r\n\r\n"
                                                "3 change(s)\r\n\r\n");
}

TEST_F(LogWriterTest, EntriesAreWrittenInBlocksAndByClose) {
  TFaultFileSystem Fault(Mem);
  TFileSystemScope Counting(Fault);
  Log.Open("/p/Wiz_Log.txt");
  // 2000 lines of 101 bytes make 202000 bytes. Three 65536-byte blocks hold 196608 of them, and
  // Close writes the other 5392.
  const std::string Entry(99, 'x');  // 101 bytes a line with its CR LF
  for (int I = 0; I < 2000; ++I) Log.WriteLine(Entry);
  // The heading, then three full blocks of 64 KiB; the rest waits for Close.
  EXPECT_EQ(Fault.Count(TFileOp::WriteData), 1 + 3);
  Log.Close();
  EXPECT_EQ(Fault.Count(TFileOp::WriteData), 1 + 4);
  EXPECT_EQ(Mem.Contents("/p/Wiz_Log.txt").size(),
            std::string("Log created at: 2026-12-12 13:45:00\r\n").size() + 2000 * 101);
}

TEST_F(LogWriterTest, LineEndings) {
  struct {
    const char* Text;
    bool DoubleSpaced;
    const char* Written;
  } Cases[] = {
      {" ", false, "\r\n"},
      {" ", true, "\r\n\r\n"},
      {"  ", false, "  \r\n"},
      {"", false, "\r\n"},
      {"abc\n", false, "abc\n"},
      {"abc\n", true, "abc\n\r\n"},
      {"abc\r", false, "abc\r"},
      {"a\r\nb", false, "a\r\nb\r\n"},
      {"\xE4\xF6", false, "\xE4\xF6\r\n"},
  };
  // Cases: an entry of a single space becomes an empty line; one already ending in LF or CR gets
  // no second line end; other bytes pass through unchanged.
  for (const auto& C : Cases) {
    // These are reset for each case, since Open writes the created-at line under them; an empty
    // label leaves " T".
    Log.CreatedLabel = "";
    Log.DoubleSpaced = false;
    Log.Clock = [] { return std::string("T"); };
    Log.Open("/p/log");
    // Set after Open, so it affects only the entry, not the heading.
    Log.DoubleSpaced = C.DoubleSpaced;
    Log.WriteLine(C.Text);
    Log.Close();
    EXPECT_EQ(Mem.Contents("/p/log"), std::string(" T\r\n") + C.Written)
        << "entry [" << C.Text << "] double spaced " << C.DoubleSpaced;
  }
}

TEST_F(LogWriterTest, OpeningReplacesAnExistingLog) {
  ASSERT_TRUE(Mem.WriteFile("/p/log", "an old log that is much longer than the new one\r\n"));
  Log.Open("/p/log");
  // The longer old content is gone: Open replaces the file instead of writing over its start.
  EXPECT_EQ(Mem.Contents("/p/log"), "Log created at: 2026-12-12 13:45:00\r\n");
}

TEST_F(LogWriterTest, AFileThatCannotBeCreatedRaisesAndLeavesItClosed) {
  try {
    Log.Open("/missing/Wiz_Log.txt");
    FAIL() << "Open did not raise";
  } catch (const EFCreateError& E) {
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(std::string(E.what()).rfind("Cannot create file \"/missing/Wiz_Log.txt\". ", 0), 0u)
        << E.what();
  }
  EXPECT_FALSE(Log.IsOpen());
  // After the failed Open, WriteLine drops the entry without raising.
  Log.WriteLine("dropped");
}

TEST(LogWriter, AWriteErrorRaisesAndTheFileStaysOpen) {
  TMemFileSystem Mem;
  TFaultFileSystem Fault(Mem);
  TFileSystemScope Scope(Fault);
  TLogWriter Log;
  // Write 1 is the heading at Open; write 2 is the Flush that carries "lost".
  Fault.FailNth(TFileOp::WriteData, 2);
  Log.Open("/log");
  Log.WriteLine("lost");
  EXPECT_THROW(Log.Flush(), EWriteError);
  EXPECT_TRUE(Log.IsOpen());
  Log.WriteLine("kept");
  Log.Close();
  // The default clock is used here, so the created-at line is skipped; "lost" left with the failed
  // write, and only "kept" follows.
  EXPECT_EQ(Mem.Contents("/log").substr(Mem.Contents("/log").find('\n') + 1), "kept\r\n");
}

TEST(LogWriter, TheDefaultTimeStampIsLocalDateThenTime) {
  EXPECT_TRUE(
      std::regex_match(LocalDateTimeText(), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
      << LocalDateTimeText();
}

}  // namespace
}  // namespace vkr
