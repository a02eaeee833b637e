// Replays the committed fuzz corpora through the fuzz targets in the normal (sanitizer) build,
// so that an input that once found a fault keeps being checked by every test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "../../fuzz/FuzzTargets.h"

namespace vkr::fuzz {

// Shows a target by name in test output.
void PrintTo(const TFuzzTarget& T, std::ostream* Os) {
  *Os << T.Name;
}

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusOf(const char* Target) {
  std::vector<fs::path> Files;
  fs::path Dir = fs::path(VKR_SOURCE_DIR) / "fuzz" / "corpus" / Target;
  if (!fs::is_directory(Dir)) return Files;
  for (const auto& E : fs::directory_iterator(Dir))
    if (E.is_regular_file()) Files.push_back(E.path());
  std::sort(Files.begin(), Files.end());
  return Files;
}

std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

class CorpusReplay : public ::testing::TestWithParam<TFuzzTarget> {};

TEST_P(CorpusReplay, EveryInputKeepsTheTargetsProperty) {
  const TFuzzTarget& T = GetParam();
  std::vector<fs::path> Files = CorpusOf(T.Name);
  // Every target has seeds; an empty folder means the corpus went missing.
  ASSERT_FALSE(Files.empty()) << "no corpus for " << T.Name;
  for (const fs::path& P : Files) {
    try {
      T.Run(ReadAll(P));
    } catch (const std::exception& E) {
      ADD_FAILURE() << P.filename().string() << ": " << E.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kFuzzTargets),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace vkr::fuzz
