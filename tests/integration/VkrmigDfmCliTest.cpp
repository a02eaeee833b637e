// The "vkrmig dfm" commands, run as the built program: outputs and exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vkr {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets the built vkrmig binary and its own scratch folder for the captured output and
// any files it writes. When the binary is absent the test is skipped before dir_ is set, so
// TearDown then removes nothing.
class VkrmigDfm : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = fs::path(VKR_BINARY_DIR) / "app" / "vkrmig" / "vkrmig";
    if (!fs::exists(exe_)) GTEST_SKIP() << "vkrmig is not built at " << exe_;
    // The folder is named after the process id, so test processes running side by side do not
    // share it. TearDown deletes it after every test, and the next SetUp creates it again.
    dir_ = fs::temp_directory_path() / ("vkrmig-dfm-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Runs vkrmig with `args`; the exit code, standard output and standard error.
  int Run(const std::string& args) {
    // Only the executable and the redirect targets are quoted here, so callers quote their own
    // path arguments, as Fixture does. Standard output and standard error go to files in dir_ and
    // are read back after the run.
    std::string cmd = "'" + exe_.string() + "' " + args + " >'" + (dir_ / "stdout").string() +
                      "' 2>'" + (dir_ / "stderr").string() + "'";
    // std::system returns a wait status. A program that ends by a signal instead of exiting gives
    // -1 here, which no test expects as an exit code.
    int status = std::system(cmd.c_str());
    out_ = ReadFile(dir_ / "stdout");
    err_ = ReadFile(dir_ / "stderr");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The path comes back already wrapped in single quotes, ready to be spliced into a command line.
  static std::string Fixture(const char* name) {
    return "'" + (fs::path(VKR_FIXTURES_DIR) / "dfm" / name).string() + "'";
  }

  fs::path exe_, dir_;
  std::string out_, err_;
};

// This is a byte-exact round trip. to-text without an output path writes to standard output, and
// to-binary rebuilds the original binary form from the text fixture.
TEST_F(VkrmigDfm, ConvertsBothWays) {
  ASSERT_EQ(Run("dfm to-text " + Fixture("inherited.dfm")), 0) << err_;
  EXPECT_EQ(out_, ReadFile(fs::path(VKR_FIXTURES_DIR) / "dfm" / "inherited.txt"));
  ASSERT_EQ(
      Run("dfm to-binary " + Fixture("inherited.txt") + " '" + (dir_ / "f.dfm").string() + "'"), 0)
      << err_;
  EXPECT_EQ(ReadFile(dir_ / "f.dfm"),
            ReadFile(fs::path(VKR_FIXTURES_DIR) / "dfm" / "inherited.dfm"));
  ASSERT_EQ(
      Run("dfm to-text " + Fixture("valuetypes.bin") + " '" + (dir_ / "v.txt").string() + "'"), 0)
      << err_;
  // The currency value is written with its trailing c.
  EXPECT_NE(ReadFile(dir_ / "v.txt").find("Currency = -12345.6789c"), std::string::npos);
}

TEST_F(VkrmigDfm, ConversionErrorsExitWith1AndKeepTheOutput) {
  std::ofstream(dir_ / "bad.txt") << "object F: T\r\n  X = 'open\r\nend\r\n";
  // The destination already holds "old". After the failure it must still hold it, and no
  // .vkrmig-tmp file may be left beside it.
  std::ofstream(dir_ / "keep.dfm") << "old";
  EXPECT_EQ(Run("dfm to-binary '" + (dir_ / "bad.txt").string() + "' '" +
                (dir_ / "keep.dfm").string() + "'"),
            1);
  EXPECT_EQ(err_,
            "vkrmig: " + (dir_ / "bad.txt").string() +
                ":2:12: expected the closing quote of the string, found the end of the line\n");
  EXPECT_EQ(ReadFile(dir_ / "keep.dfm"), "old");
  EXPECT_FALSE(fs::exists(dir_ / "keep.dfm.vkrmig-tmp"));

  // A text form handed to to-text is refused, and so is an input that does not exist. Both exit 1.
  EXPECT_EQ(Run("dfm to-text " + Fixture("allvalues.txt")), 1);
  EXPECT_NE(err_.find("not a binary form file"), std::string::npos) << err_;
  EXPECT_EQ(Run("dfm to-text '" + (dir_ / "missing.dfm").string() + "'"), 1);
}

TEST_F(VkrmigDfm, UsageErrorsExitWith2) {
  // These cases are no arguments, a bare dfm, to-binary given only its input, to-text given no
  // input, an unknown subcommand and an unknown option. Each must exit 2 and say something on
  // standard error.
  for (const char* args :
       {"", "dfm", "dfm to-binary x.txt", "dfm to-text", "dfm to-pdf a b", "--bogus"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Run(args), 2);
    EXPECT_FALSE(err_.empty());
  }
}

TEST_F(VkrmigDfm, HelpAndVersion) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("dfm"), std::string::npos);
  EXPECT_EQ(Run("--version"), 0);
  // rfind at position 0 checks that the output starts with "vkrmig ".
  EXPECT_EQ(out_.rfind("vkrmig ", 0), 0u) << out_;
  EXPECT_EQ(Run("dfm to-text --help"), 0);
  EXPECT_NE(out_.find("IN"), std::string::npos);
}

}  // namespace
}  // namespace vkr
