#include "util/UnifiedDiff.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace vkr {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& P, const std::string& S) {
  std::ofstream(P, std::ios::binary) << S;
}

// A folder of its own where diff and patch run on files.
class UnifiedDiffTool : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("vkrdiff-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // What `diff -u` writes for the two texts, without its two header lines.
  std::string SystemDiff(const std::string& A, const std::string& B) {
    Write(Dir / "a", A);
    Write(Dir / "b", B);
    const std::string Cmd = "cd '" + Dir.string() + "' && diff -u a b | tail -n +3 > out";
    EXPECT_NE(std::system(Cmd.c_str()), -1);
    return Read(Dir / "out");
  }

  // A after `patch` applied Hunks to it; Ok is whether patch took every hunk exactly.
  std::string Patched(const std::string& A, const std::string& Hunks, bool& Ok) {
    Write(Dir / "c", A);
    Write(Dir / "p", "--- a/c\n+++ b/c\n" + Hunks);
    const std::string Cmd =
        "cd '" + Dir.string() + "' && patch -s -f -F0 --no-backup-if-mismatch c p >/dev/null 2>&1";
    Ok = std::system(Cmd.c_str()) == 0;
    return Read(Dir / "c");
  }

  fs::path Dir;
};

// The lines a script keeps, from A and from B: equal when the script is valid.
std::pair<std::vector<std::string_view>, std::vector<std::string_view>> Kept(
    const std::vector<std::string>& A, const std::vector<std::string>& B, int CostLimit = 0) {
  const std::vector<std::string_view> AV(A.begin(), A.end()), BV(B.begin(), B.end());
  std::vector<bool> Del, Ins;
  DiffLines(AV, BV, Del, Ins, CostLimit);
  std::pair<std::vector<std::string_view>, std::vector<std::string_view>> K;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (!Del[I]) K.first.push_back(AV[I]);
  for (std::size_t J = 0; J < B.size(); ++J)
    if (!Ins[J]) K.second.push_back(BV[J]);
  return K;
}

std::string Lines(int From, int To, const char* End = "\n") {
  std::string S;
  for (int I = From; I <= To; ++I) S += "line " + std::to_string(I) + End;
  return S;
}

// Every case has one shortest script that diff and we agree on; each must come out as diff
// writes it and go back through patch to the new text.
TEST_F(UnifiedDiffTool, MatchesDiffAndAppliesWithPatch) {
  const std::string Ten = Lines(1, 10), TenCrLf = Lines(1, 10, "\r\n");
  const std::string Big = Lines(1, 2000);
  struct Case {
    const char* Name;
    std::string Before, After;
  } Cases[] = {
      {"insert at start", Ten, "new\n" + Ten},
      {"insert in middle", Ten, Lines(1, 5) + "new\n" + Lines(6, 10)},
      {"insert at end", Ten, Ten + "new\n"},
      {"delete at start", Ten, Lines(2, 10)},
      {"delete in middle", Ten, Lines(1, 4) + Lines(7, 10)},
      {"delete at end", Ten, Lines(1, 9)},
      {"change at start", Ten, "first\n" + Lines(2, 10)},
      {"change in middle", Ten, Lines(1, 4) + "five\nsix\nsix and a half\n" + Lines(7, 10)},
      {"change at end", Ten, Lines(1, 9) + "last\n"},
      {"end loses its newline", Ten, Lines(1, 9) + "line 10"},
      {"end gains a newline", Lines(1, 9) + "line 10", Ten},
      {"no newline on either side", Lines(1, 9) + "line 10", Lines(1, 9) + "ten"},
      {"unchanged last line without newline", Lines(1, 9) + "line 10",
       "zero\n" + Lines(1, 9) + "line 10"},
      {"from empty", "", Ten},
      {"to empty", Ten, ""},
      {"empty to one line without newline", "", "only"},
      {"CR LF kept in the lines", TenCrLf, Lines(1, 4, "\r\n") + "new\r\n" + Lines(6, 10, "\r\n")},
      {"only the line end changes", TenCrLf,
       Lines(1, 4, "\r\n") + "line 5\n" + Lines(6, 10, "\r\n")},
      {"changes six lines apart share a hunk", Ten,
       "one\n" + Lines(2, 7) + "eight\n" + Lines(9, 10)},
      {"changes seven lines apart make two hunks", Ten, "one\n" + Lines(2, 8) + "nine\nline 10\n"},
      {"large equal runs", Big,
       Lines(1, 99) + "x\n" + Lines(101, 1499) + Lines(1501, 1999) + "end\n" + "line 2000\n"},
  };
  for (const Case& C : Cases) {
    const std::string Hunks = UnifiedHunks(C.Before, C.After);
    EXPECT_EQ(Hunks, SystemDiff(C.Before, C.After)) << C.Name;
    bool Ok = false;
    EXPECT_EQ(Patched(C.Before, Hunks, Ok), C.After) << C.Name;
    EXPECT_TRUE(Ok) << C.Name;
  }
  EXPECT_EQ(UnifiedHunks(Ten, Ten), "");
  EXPECT_EQ(UnifiedHunks("", ""), "");
}

TEST(UnifiedDiff, HunkFormat) {
  EXPECT_EQ(UnifiedHunks("a\r\nb\r\nc", "a\r\nB\r\nc"),
            "@@ -1,3 +1,3 @@\n a\r\n-b\r\n+B\r\n c\n\\ No newline at end of file\n");
  EXPECT_EQ(UnifiedHunks("", "x\n"), "@@ -0,0 +1 @@\n+x\n");
  EXPECT_EQ(UnifiedHunks("a\nb\nc\n", "a\nc\n", 0), "@@ -2 +1,0 @@\n-b\n");
}

// Random edits of texts with many equal lines (where several scripts are shortest): whatever
// script is chosen must take the old text to the new, and be as short as can be.
TEST(UnifiedDiff, ScriptsAreValidAndShortest) {
  std::mt19937 Rng(7);
  const auto Letter = [&Rng](unsigned Of) {
    return std::string(1, static_cast<char>('a' + Rng() % Of));
  };
  for (int Round = 0; Round < 300; ++Round) {
    std::vector<std::string> A, B;
    for (int I = static_cast<int>(Rng() % 30); I > 0; --I) A.push_back(Letter(3));
    B = A;
    for (int E = static_cast<int>(Rng() % 6); E > 0; --E) {
      const auto At = static_cast<long>(B.empty() ? 0 : Rng() % B.size());
      if (Rng() % 2 && !B.empty())
        B.erase(B.begin() + At);
      else
        B.insert(B.begin() + At, Letter(4));
    }
    const auto [KeptA, KeptB] = Kept(A, B);
    ASSERT_EQ(KeptA, KeptB) << "round " << Round;
    // The kept lines must be a longest common subsequence: the textbook table says how long.
    std::vector<std::vector<int>> L(A.size() + 1, std::vector<int>(B.size() + 1, 0));
    for (std::size_t I = A.size(); I-- > 0;)
      for (std::size_t J = B.size(); J-- > 0;)
        L[I][J] = A[I] == B[J] ? L[I + 1][J + 1] + 1 : std::max(L[I + 1][J], L[I][J + 1]);
    EXPECT_EQ(static_cast<int>(KeptA.size()), L[0][0]) << "round " << Round;
  }
}

// Texts changed beyond recognition end the exact search early (here after a few edits); the
// script stays valid and still keeps most of what the texts share.
TEST(UnifiedDiff, SearchCutShortGivesAValidScript) {
  std::mt19937 Rng(11);
  std::vector<std::string> A, B;
  for (int I = 0; I < 3000; ++I) A.push_back(std::to_string(Rng() % 20));
  for (int I = 0; I < 3000; ++I) B.push_back(std::to_string(Rng() % 20));
  const auto [KeptA, KeptB] = Kept(A, B, 8);
  EXPECT_EQ(KeptA, KeptB);
  const auto Exact = Kept(A, B).first.size();
  EXPECT_GT(KeptA.size(), Exact / 2) << Exact;
}

TEST(UnifiedDiff, PatchPathNames) {
  EXPECT_EQ(PatchPathName("a/forms/Main.pas"), "a/forms/Main.pas");
  EXPECT_EQ(PatchPathName("a/Über.pas"), "a/Über.pas");
  EXPECT_EQ(PatchPathName("a/My Forms/Main.pas"), "\"a/My Forms/Main.pas\"");
  EXPECT_EQ(PatchPathName("a/x\"y\\z\t.pas"), "\"a/x\\\"y\\\\z\\t.pas\"");
  EXPECT_EQ(PatchPathName(std::string("a/\x01.pas")), "\"a/\\001.pas\"");
}

}  // namespace
}  // namespace vkr
