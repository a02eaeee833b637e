// Damaged and hostile files in a whole run: deep nesting, lengths that point past the end,
// files larger than the readers accept. The run stops with a message naming the file, and
// leaves every file as it was; or, where the file can be read, converts it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ReliabilityTestUtil.h"
#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "replace/Replacer.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;

const char kUnit[] =
    "unit Main;\r\ninterface\r\nuses DBTables;\r\ntype\r\n  TMainForm = class(TForm)\r\n"
    "    Q: TQuery;\r\n  end;\r\nimplementation\r\n{$R *.dfm}\r\nend.\r\n";

std::string Short(const std::string& S) {
  return std::string(1, static_cast<char>(S.size())) + S;
}

// A binary form whose root holds Depth levels of nested panels with a query at the bottom.
std::string DeepBinary(int Depth) {
  std::string S = "TPF0" + Short("TMainForm") + Short("MainForm") + '\0';
  for (int I = 0; I < Depth; ++I) S += Short("TPanel") + Short("P" + std::to_string(I)) + '\0';
  S += Short("TQuery") + Short("Q") + Short("DatabaseName") + '\x06' + Short("X") + '\0' + '\0';
  S += std::string(static_cast<std::size_t>(Depth) + 1, '\0');
  return WriteFormResource("TMAINFORM", S);
}

// A binary form whose Caption claims a long string of Length bytes that are not there.
std::string LyingLength(std::uint32_t Length) {
  std::string S = "TPF0" + Short("TMainForm") + Short("MainForm") + Short("Caption") + '\x0C';
  for (int I = 0; I < 4; ++I) S += static_cast<char>((Length >> (8 * I)) & 0xFF);
  S += "abc";
  return WriteFormResource("TMAINFORM", S);
}

// A text form nested Depth objects deep with a query at the bottom.
std::string DeepText(int Depth) {
  std::string S = "object MainForm: TMainForm\r\n";
  for (int I = 0; I < Depth; ++I) S += "object P" + std::to_string(I) + ": TPanel\r\n";
  S += "object Q: TQuery\r\nDatabaseName = 'X'\r\nend\r\n";
  for (int I = 0; I < Depth; ++I) S += "end\r\n";
  return S + "end\r\n";
}

class HostileInput : public ::testing::Test {
 protected:
  HostileInput() {
    Root = fs::temp_directory_path() / ("vkr-hostile-" + std::to_string(::getpid()));
    fs::remove_all(Root);
    fs::create_directories(Root / "app");
  }
  ~HostileInput() override { fs::remove_all(Root); }

  // Writes the unit and Form as its form file, runs a folder conversion; the error, or "".
  std::string Run(const std::string& Form, std::uint64_t SparseSize = 0) {
    std::ofstream(Root / "app" / "Main.pas", std::ios::binary) << kUnit;
    std::ofstream(Root / "app" / "Main.dfm", std::ios::binary) << Form;
    if (SparseSize) fs::resize_file(Root / "app" / "Main.dfm", SparseSize);
    Before = test::Snapshot(Root / "app");
    TVKRReplacers R;
    TReplaceOptions& O = R.ReplaceOptions();
    O.Dest = sdFolder;
    O.Directory = (Root / "app").string();
    O.MakeBackup = true;
    O.BackupDir = (Root / "bak").string();
    O.WriteLog = false;
    try {
      R.BDEReplacer().Replace();
    } catch (const Exception& E) {
      return E.what();
    }
    return {};
  }

  fs::path Root;
  test::TTree Before;
};

TEST_F(HostileInput, DamagedFormsStopTheRunNamingTheFileAndThePlace) {
  struct TCase {
    const char* Why;
    std::string Form;
    std::uint64_t Size;
    const char* Says;
  } Cases[] = {
      {"nesting deeper than the streaming allows", DeepBinary(200), 0, "nesting of at most 128"},
      {"a string length past the end", LyingLength(0x7FFFFFF0u), 0, "offset "},
      {"a file larger than the readers accept", "object MainForm: TMainForm\r\nend\r\n",
       kMaxReadBytes + 1, "too large"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    std::string Error = Run(C.Form, C.Size);
    EXPECT_NE(Error.find((Root / "app" / "Main.dfm").string()), std::string::npos) << Error;
    EXPECT_NE(Error.find(C.Says), std::string::npos) << Error;
    // Stopped before the originals were replaced: the unit is untouched too.
    if (!C.Size) {
      EXPECT_EQ(test::Snapshot(Root / "app"), Before);
    } else {
      EXPECT_EQ(test::ReadAll(Root / "app" / "Main.pas"), kUnit);
    }
  }
}

TEST_F(HostileInput, FormsAtTheLimitsAreConverted) {
  // Nesting the streaming still allows, in binary form, and a deep text form.
  for (const std::string& Form : {DeepBinary(120), DeepText(300)}) {
    EXPECT_EQ(Run(Form), "");
    std::string Out = test::ReadAll(Root / "app" / "Main.dfm");
    EXPECT_TRUE(Out != Before.at("Main.dfm")) << "not converted";
    TRCData RC;
    std::string Text;
    Encoding Enc;
    bool Binary = false;
    TComponentReplacer::ReadForm(Out, RC, Text, Enc, Binary, "Main.dfm");
    EXPECT_NE(Text.find("TVKRQuery"), std::string::npos) << Text.substr(0, 200);
    fs::remove_all(Root / "bak");
  }
}

}  // namespace
}  // namespace vkr
