#pragma once
// Conversion tests as input/expected pairs on disk: <root>/<case>/input/<file> is converted and
// compared byte for byte with <root>/<case>/expected/<file>. Cases are found by folder, so a new
// behaviour is often just a new pair. Expected files are written by hand or with the form
// oracle, never by the code under test; VKR_UPDATE_EXPECTED=1 rewrites them from the actual
// output, for a reviewed change of behaviour only (its commit says which cases changed and why).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vkr::test {

/// One input file of a case, with the expected file of the same name (which may be missing).
struct TFixturePair {
  std::string Case;                ///< the case folder's name
  std::filesystem::path Input;     ///< <case>/input/<file>
  std::filesystem::path Expected;  ///< <case>/expected/<file>
};

/// Every input file below Root's case folders, cases and files in name order.
inline std::vector<TFixturePair> FindFixturePairs(const std::filesystem::path& Root) {
  namespace fs = std::filesystem;
  std::vector<TFixturePair> Pairs;
  for (const auto& Case : fs::directory_iterator(Root)) {
    if (!fs::is_directory(Case.path() / "input")) continue;
    for (const auto& In : fs::directory_iterator(Case.path() / "input"))
      Pairs.push_back({Case.path().filename().string(), In.path(),
                       Case.path() / "expected" / In.path().filename()});
  }
  std::sort(Pairs.begin(), Pairs.end(),
            [](const TFixturePair& A, const TFixturePair& B) { return A.Input < B.Input; });
  return Pairs;
}

/// The bytes of a file; empty when it cannot be read.
inline std::string ReadFixture(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

/// Lines of Text split at LF, each without its CR, shown with the CR as "\r" when it had one.
inline std::vector<std::string> DiffLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  std::string L;
  while (std::getline(In, L)) {
    if (!L.empty() && L.back() == '\r') L = L.substr(0, L.size() - 1) + "\\r";
    Lines.push_back(L);
  }
  return Lines;
}

/// A line diff of Expected against Actual from the first differing line, a few lines of each.
inline std::string LineDiff(const std::string& Expected, const std::string& Actual) {
  const auto E = DiffLines(Expected), A = DiffLines(Actual);
  std::size_t I = 0;
  while (I < E.size() && I < A.size() && E[I] == A[I]) ++I;
  std::ostringstream Out;
  Out << "first difference at line " << I + 1 << " (expected " << E.size() << " lines, got "
      << A.size() << ")\n";
  for (std::size_t K = I; K < std::min(E.size(), I + 6); ++K) Out << "- " << E[K] << "\n";
  for (std::size_t K = I; K < std::min(A.size(), I + 6); ++K) Out << "+ " << A[K] << "\n";
  if (I >= E.size() && I >= A.size()) Out << "(the line breaks differ)\n";
  return Out.str();
}

/// Text with CR LF in place of every LF (fixtures of form objects are kept with LF only).
inline std::string WithCrLfBreaks(const std::string& Text) {
  std::string Out;
  for (char C : Text) {
    if (C == '\n') Out += '\r';
    Out += C;
  }
  return Out;
}

/// Whether Actual is the content of the expected file (taken with CR LF breaks when LfOnly),
/// with a line diff when it is not. With VKR_UPDATE_EXPECTED=1 the file is rewritten instead,
/// and the test says so.
inline ::testing::AssertionResult MatchesExpected(const std::string& Actual,
                                                  const std::filesystem::path& Expected,
                                                  bool LfOnly = false) {
  const char* Update = std::getenv("VKR_UPDATE_EXPECTED");
  if (Update && std::string(Update) == "1") {
    std::string Bytes = Actual;
    if (LfOnly) Bytes.erase(std::remove(Bytes.begin(), Bytes.end(), '\r'), Bytes.end());
    std::filesystem::create_directories(Expected.parent_path());
    std::ofstream(Expected, std::ios::binary) << Bytes;
    return ::testing::AssertionSuccess() << "rewrote " << Expected.string();
  }
  if (!std::filesystem::exists(Expected))
    return ::testing::AssertionFailure() << Expected.string() << " is missing";
  const std::string Want = LfOnly ? WithCrLfBreaks(ReadFixture(Expected)) : ReadFixture(Expected);
  if (Want == Actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Expected.string() << " differs:\n"
                                       << LineDiff(Want, Actual);
}

}  // namespace vkr::test
