// Project files in each encoding a unit can be stored in, naming units whose names are not ASCII.
#include <gtest/gtest.h>

#include "HostTestUtil.h"
#include "host/ProjectFile.h"
#include "platform/Encoding.h"

namespace vkr {
namespace {

using test::TempFolder;

// Puts back the process's ANSI code page at the end of a test.
struct CodePageScope {
  int Old = AnsiCodePage();
  ~CodePageScope() { SetAnsiCodePage(Old); }
};

const std::string GroesseUtf8 = "Größe";
const std::string Groesse1252 = "Gr\366\337e";  // "Größe" in Windows-1252

// A program naming Unit (written as its bytes in the file) in 'Unit.pas', and an ASCII unit.
std::string Dpr(const std::string& Unit) {
  return "program P;\r\nuses\r\n  Forms,\r\n  " + Unit + " in '" + Unit +
         ".pas' {Form1},\r\n  Other in 'Other.pas';\r\nbegin\r\nend.\r\n";
}

// UTF-16LE bytes of ASCII or UTF-8 text of characters below U+0800.
std::string Utf16(const std::string& Utf8) {
  std::string R;
  for (size_t I = 0; I < Utf8.size(); ++I) {
    unsigned C = static_cast<unsigned char>(Utf8[I]);
    if (C >= 0xC0) C = ((C & 0x1F) << 6) | (static_cast<unsigned char>(Utf8[++I]) & 0x3F);
    R += static_cast<char>(C & 0xFF);
    R += static_cast<char>(C >> 8);
  }
  return R;
}

// The names and resolved files of a project's units.
std::vector<std::string> NamesAndFiles(const std::string& DprFile) {
  std::vector<std::string> R;
  for (const auto& U : ReadProjectUnits(DprFile)) {
    R.push_back(U.Name);
    R.push_back(U.FileName);
  }
  return R;
}

TEST(ProjectFile, EveryEncodingResolvesNonAsciiUnitNames) {
  CodePageScope Keep;
  TempFolder T;
  const std::string Unit = T.Write(GroesseUtf8 + ".pas", "unit " + GroesseUtf8 + ";");
  const std::string Other = T.Write("Other.pas", "unit Other;");
  const std::vector<std::string> Want = {GroesseUtf8, Unit, "Other", Other};
  struct Case {
    const char* What;
    std::string Bytes;
  };
  const Case Cases[] = {
      {"UTF-16LE", "\xFF\xFE" + Utf16(Dpr(GroesseUtf8))},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + Dpr(GroesseUtf8)},
      {"UTF-8 without mark", Dpr(GroesseUtf8)},
      {"Windows-1252", Dpr(Groesse1252)},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(NamesAndFiles(T.Write("P.dpr", C.Bytes)), Want) << C.What;
  }

  // 1252 chosen after another code page reads as the default does.
  if (SetAnsiCodePage(1251)) {
    ASSERT_TRUE(SetAnsiCodePage(1252));
    EXPECT_EQ(AnsiCodePage(), 1252);
    EXPECT_EQ(NamesAndFiles(T.Write("P.dpr", Dpr(Groesse1252))), Want);
  }
}

TEST(ProjectFile, NamesThatAreNotUtf8ComeFromTheChosenCodePage) {
  CodePageScope Keep;
  if (!SetAnsiCodePage(1251)) GTEST_SKIP() << "this system's iconv has no code page 1251";
  TempFolder T;
  const std::string Report1251 = "\316\362\367\270\362";  // "Отчёт" in Windows-1251
  const std::string Report = T.Write("Отчёт.pas", "");
  const std::string Unit = T.Write("Größe.pas", "");
  // Cyrillic in 1251 next to a name already in UTF-8: each name is taken by its own bytes.
  const std::string Dpr =
      T.Write("P.dpr", "program P;\r\nuses\r\n  " + Report1251 + " in '" + Report1251 +
                           ".pas',\r\n  Größe in 'Größe.pas';\r\n"
                           "begin\r\nend.\r\n");
  EXPECT_EQ(NamesAndFiles(Dpr), (std::vector<std::string>{"Отчёт", Report, "Größe", Unit}));
}

TEST(ProjectFile, QuotedPiecesAndCharacterCodesMakeOnePath) {
  CodePageScope Keep;
  ASSERT_TRUE(SetAnsiCodePage(1252));
  struct Case {
    std::string Text;  // the part after "in"
    std::string Path;
  };
  const Case Cases[] = {
      {"'Gr'#246'ße.pas'", "Größe.pas"},     // UTF-8 pieces, a code between
      {"'Gr'#$F6'\337e.pas'", "Größe.pas"},  // 1252 pieces, a hex code
      {"'x'#$D83D#$DE00'.pas'", "x😀.pas"},   // a surrogate pair in two codes
      {"'It''s'#32'A.pas'", "It's A.pas"},
      {"'a'#99999999999999999999'.pas'", "a\uFFFD.pas"},  // too large: the replacement character
  };
  for (const Case& C : Cases) {
    auto Units = ParseProjectUnits("program P; uses U in " + C.Text + "; begin end.", "/tmp");
    ASSERT_EQ(Units.size(), 1u) << C.Text;
    EXPECT_EQ(Units[0].InPath, C.Path) << C.Text;
  }
}

TEST(ProjectFile, IdentifiersHoldNonAsciiLettersAnywhere) {
  CodePageScope Keep;
  ASSERT_TRUE(SetAnsiCodePage(1252));
  // "_été" in Windows-1252 after a dotted UTF-8 name.
  auto Units = ParseProjectUnits(
      "program P; uses Übersicht.Größe in 'a.pas', _\351t\351 in 'b.pas', Last in 'c.pas';",
      "/tmp");
  std::vector<std::string> Names;
  for (const auto& U : Units) Names.push_back(U.Name);
  EXPECT_EQ(Names, (std::vector<std::string>{"Übersicht.Größe", "_été", "Last"}));
}

}  // namespace
}  // namespace vkr
