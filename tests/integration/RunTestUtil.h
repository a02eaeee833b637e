#pragma once
// Shared helpers of the whole-run tests: a private work folder, tree snapshots, file access.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vkr::test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& P, const std::string& S) {
  fs::create_directories(P.parent_path());
  std::ofstream(P, std::ios::binary) << S;
}

/// Every file below Root by its path relative to Root, with its bytes; Skip names top-level
/// entries to leave out (the backup folder, the log).
inline std::map<std::string, std::string> Snapshot(const fs::path& Root,
                                                   const std::vector<std::string>& Skip = {}) {
  std::map<std::string, std::string> M;
  for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator();
       ++It) {
    std::string Rel = It->path().lexically_relative(Root).generic_string();
    std::string Top = Rel.substr(0, Rel.find('/'));
    if (std::find(Skip.begin(), Skip.end(), Top) != Skip.end()) {
      if (It->is_directory()) It.disable_recursion_pending();
      continue;
    }
    if (It->is_regular_file()) M[Rel] = ReadBytes(It->path());
  }
  return M;
}

/// A fresh folder for one test, with a private temporary folder (TMPDIR) inside it so that
/// a test can see what a run leaves there; everything is removed at the end.
class WorkFolder {
 public:
  WorkFolder() {
    std::random_device Rd;
    Root = fs::temp_directory_path() / ("vkrrun-" + std::to_string(Rd()) + std::to_string(Rd()));
    Temp = Root / "tmp";
    fs::create_directories(Temp);
    if (const char* Old = std::getenv("TMPDIR")) OldTmp = Old, HadTmp = true;
    ::setenv("TMPDIR", Temp.c_str(), 1);
  }
  ~WorkFolder() {
    if (HadTmp)
      ::setenv("TMPDIR", OldTmp.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code Ec;
    for (auto& E : fs::recursive_directory_iterator(Root, Ec))
      fs::permissions(E.path(), fs::perms::owner_all, fs::perm_options::add, Ec);
    fs::remove_all(Root, Ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  /// Copies the folder From to Root/Name and returns the copy.
  fs::path CopyIn(const fs::path& From, const std::string& Name) const {
    fs::copy(From, Root / Name, fs::copy_options::recursive);
    return Root / Name;
  }
  /// True when the private temporary folder is empty.
  bool TempEmpty() const { return fs::is_empty(Temp); }

  fs::path Root;  ///< the test's folder
  fs::path Temp;  ///< the private temporary folder

 private:
  std::string OldTmp;
  bool HadTmp = false;
};

/// The example applications and the run fixtures.
inline fs::path Examples() {
  return fs::path(VKR_SOURCE_DIR) / "examples";
}
inline fs::path RunFixtures() {
  return fs::path(VKR_FIXTURES_DIR) / "runs";
}

/// A test that runs the built vkrmig in a private work folder.
class VkrmigCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Exe = fs::path(VKR_BINARY_DIR) / "app" / "vkrmig" / "vkrmig";
    ASSERT_TRUE(fs::exists(Exe)) << "build the vkrmig target first: " << Exe;
  }
  /// Runs vkrmig with Args; the exit code, with standard output and error in Out and Err.
  int Run(const std::string& Args) {
    fs::path O = W.Root / "stdout", E = W.Root / "stderr";
    std::string Cmd =
        "'" + Exe.string() + "' " + Args + " >'" + O.string() + "' 2>'" + E.string() + "'";
    int Status = std::system(Cmd.c_str());
    Out = ReadBytes(O);
    Err = ReadBytes(E);
    fs::remove(O);
    fs::remove(E);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  /// P quoted for the shell.
  static std::string Q(const fs::path& P) { return "'" + P.string() + "'"; }

  WorkFolder W;          ///< the test's folder
  fs::path Exe;          ///< the built vkrmig
  std::string Out, Err;  ///< what the last Run printed
};

}  // namespace vkr::test
