// Cross-check of our component streaming against Free Pascal's (the dfm-oracle tool, built with
// fpc). Skipped, with the reason, where fpc or the tool is not available.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

fs::path OracleDir() {
  if (const char* d = std::getenv("VKR_DFM_ORACLE_DIR")) return d;
  return fs::path(VKR_SOURCE_DIR) / ".." / "shared" / "tools" / "dfm-oracle";
}

// Builds the oracle once per test program; an empty path and a reason when it cannot be had.
struct Oracle {
  fs::path exe;
  std::string why;
  ~Oracle() {
    std::error_code ignored;
    if (!exe.empty()) fs::remove_all(exe.parent_path(), ignored);
  }
};

const Oracle& GetOracle() {
  static const Oracle oracle = [] {
    Oracle o;
    if (!OnPath("fpc")) {
      o.why = "fpc is not installed (Debian: fp-compiler fp-units-rtl)";
      return o;
    }
    fs::path script = OracleDir() / "build.sh";
    if (!fs::exists(script)) {
      o.why = "the dfm-oracle tool is not at " + OracleDir().string() + " (set VKR_DFM_ORACLE_DIR)";
      return o;
    }
    // One build per test process: CTest runs the tests of this program side by side, and two
    // fpc runs into one folder would overwrite each other's files.
    fs::path out = fs::path(VKR_BINARY_DIR) / "dfm-oracle" / std::to_string(::getpid());
    std::string cmd = "sh " + Quote(script) + " " + Quote(out) + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(out / "dfmconv")) {
      o.why = "building the oracle failed: " + cmd;
      return o;
    }
    o.exe = out / "dfmconv";
    return o;
  }();
  return oracle;
}

class OracleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Oracle& o = GetOracle();
    if (o.exe.empty()) {
      // Missing fpc is an expected setup; a failed build is not.
      if (o.why.rfind("building", 0) == 0) FAIL() << o.why;
      GTEST_SKIP() << o.why;
    }
    work_ = fs::path(VKR_BINARY_DIR) / "dfm-oracle-work" /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(::getpid()));
    fs::create_directories(work_);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!work_.empty()) fs::remove_all(work_, ignored);
  }

  // Runs the oracle; the output bytes, or nothing with the message when it refuses the input.
  bool Run(const char* mode, const std::string& input, std::string& output) {
    fs::path in = work_ / "in", out = work_ / "out", err = work_ / "err";
    WriteFile(in, input);
    fs::remove(out);
    std::string cmd = Quote(GetOracle().exe) + " " + mode + " " + Quote(in) + " " + Quote(out) +
                      " 2>" + Quote(err);
    bool ok = std::system(cmd.c_str()) == 0;
    output = ok ? ReadFile(out) : ReadFile(err);
    return ok;
  }

  // The oracle's bare component stream of a text form.
  std::string OracleBinary(const std::string& text) {
    std::string out;
    EXPECT_TRUE(Run("to-bare", text, out)) << out;
    return out;
  }

  std::string OracleText(const std::string& stream) {
    std::string out;
    EXPECT_TRUE(Run("to-text", stream, out)) << out;
    return out;
  }

  fs::path work_;
};

// Text forms of the oracle's sample set and of ours, with the reason wherever the two
// implementations store different bytes on purpose.
const std::map<std::string, std::string> kDifferentOnPurpose = {
    {"bom_utf8",
     "text after a UTF-8 mark is decoded into wide strings; FPC stores the raw UTF-8 bytes"},
    {"nonascii", "#65536 is refused; FPC keeps only 16 bits of it"},
    {"suffixes",
     "the suffixes s, c and d store single, currency and date values; FPC stores extended"},
    {"datamodule", "36526d stores a date value; FPC stores extended"},
};

std::vector<std::pair<std::string, std::string>> TextForms() {
  std::vector<std::pair<std::string, std::string>> forms;
  for (const char* name : {"allvalues", "inherited", "collections", "ansi", "unicode_escaped"}) {
    forms.emplace_back(name,
                       ReadFile(fs::path(VKR_FIXTURES_DIR) / "dfm" / (std::string(name) + ".txt")));
  }
  std::set<fs::path> samples;
  for (const auto& e : fs::directory_iterator(OracleDir() / "samples")) samples.insert(e.path());
  for (const fs::path& p : samples) {
    if (p.extension() == ".txt" && !kDifferentOnPurpose.count(p.stem().string())) {
      forms.emplace_back(p.stem().string(), ReadFile(p));
    }
  }
  return forms;
}

TEST_F(OracleTest, TextToBinaryWritesTheSameBytes) {
  for (const auto& [name, text] : TextForms()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ObjectTextToBinary(text, name) == OracleBinary(text));
  }
}

TEST_F(OracleTest, OurTextReadsBackToTheSameBinaryInBoth) {
  std::vector<std::pair<std::string, std::string>> streams;
  for (const auto& [name, text] : TextForms()) streams.emplace_back(name, OracleBinary(text));
  std::string big = ReadFile(fs::path(VKR_FIXTURES_DIR) / "dfm" / "bigdata.dfm");
  streams.emplace_back("bigdata", big.substr(ReadFormResourceHeader(big, "bigdata").DataOffset));
  for (const auto& [name, stream] : streams) {
    SCOPED_TRACE(name);
    std::string text = ObjectBinaryToText(stream, name);
    EXPECT_TRUE(OracleBinary(text) == stream);
    EXPECT_TRUE(ObjectTextToBinary(text, name) == stream);
  }
}

TEST_F(OracleTest, OracleTextReadsBackToTheSameBinary) {
  // The oracle's layout differs from ours (floats in 29 columns, trailing blanks, brackets on
  // lines of their own): our reader takes it all.
  for (const auto& [name, text] : TextForms()) {
    // The oracle writes ANSI bytes from 128 on as #N, which reads back as a wide string.
    if (name == "ansi") continue;
    SCOPED_TRACE(name);
    std::string stream = OracleBinary(text);
    EXPECT_TRUE(ObjectTextToBinary(OracleText(stream), name) == stream);
  }
}

TEST_F(OracleTest, UnicodeTextFormsStoreTheOracleWideStrings) {
  std::string escaped =
      OracleBinary(ReadFile(fs::path(VKR_FIXTURES_DIR) / "dfm" / "unicode_escaped.txt"));
  for (const char* name : {"utf8.txt", "utf16.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ObjectTextToBinary(ReadFile(fs::path(VKR_FIXTURES_DIR) / "dfm" / name)) == escaped);
  }
}

TEST_F(OracleTest, FormFilesCarryTheSameResourceHeader) {
  for (const auto& [name, text] : TextForms()) {
    SCOPED_TRACE(name);
    std::string stream = ObjectTextToBinary(text, name);
    std::string ours = WriteFormResource(ResourceNameOfStream(stream), stream), theirs;
    ASSERT_TRUE(Run("to-binary", text, theirs)) << theirs;
    EXPECT_TRUE(ours == theirs);
  }
}

TEST_F(OracleTest, InputsTheOracleRefusesAreRefused) {
  // Accepted on purpose: "item [3]" (indexed collection items), "#$41" (hex character codes) and
  // "object : TButton" (an unnamed object) are part of the text syntax the IDE reads.
  const std::set<std::string> accepted = {"collection_item_index", "hex_char_escape",
                                          "object_colon_no_name"};
  for (const auto& e : fs::directory_iterator(OracleDir() / "errcases")) {
    std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    std::string text = ReadFile(e.path()), out;
    EXPECT_FALSE(Run("to-bare", text, out));
    if (accepted.count(name)) {
      EXPECT_NO_THROW(ObjectTextToBinary(text, name));
    } else {
      EXPECT_THROW(ObjectTextToBinary(text, name), EStreamError);
    }
  }
}

}  // namespace
}  // namespace vkr
