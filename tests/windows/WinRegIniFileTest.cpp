// The settings in the registry of the current user, under Wine's registry in CI.
#include "platform/WinRegIniFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/UserRegistry.h"
#include "platform/WinFileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace vkr {
namespace {

// A key of the test's own beside the real one, so that a run on a user's machine leaves the
// user's settings alone.
class WinRegistry : public ::testing::Test {
 protected:
  // The test's own key sits beside the real one and carries the process id, so two concurrent runs
  // use separate keys.
  void SetUp() override {
    Key = std::string(QuarnelRegistryKey) + "-test-" + std::to_string(GetCurrentProcessId());
  }
  // The whole tree under the key is deleted, so the next run starts with no values left behind.
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(Key).c_str()); }

  // The value as the registry holds it, read without the store.
  std::wstring Raw(const std::string& Section, const std::string& Name, DWORD& Type) {
    // Room for 512 wide characters. RegGetValueW takes and returns the size in bytes, not
    // characters.
    std::wstring Buf(512, L'\0');
    DWORD Size = static_cast<DWORD>(Buf.size() * sizeof(wchar_t));
    Type = 0;
    // RRF_RT_ANY accepts any value type. Any failure, including a missing key or value, returns
    // the "<missing>" marker.
    if (RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(Key + "\\" + Section).c_str(),
                     Utf8ToWide(Name).c_str(), RRF_RT_ANY, &Type, Buf.data(),
                     &Size) != ERROR_SUCCESS)
      return L"<missing>";
    // Size comes back in bytes and includes the terminator. It is converted to characters, and the
    // trailing nulls are then trimmed.
    Buf.resize(Size / sizeof(wchar_t));
    while (!Buf.empty() && Buf.back() == L'\0') Buf.pop_back();
    return Buf;
  }

  std::string Key;
};

TEST_F(WinRegistry, TheSettingsRoundTripUnderTheOptionsTitle) {
  const std::string Title = "BDE/IBX Migration Wizard";  // holds "/": one key, not two
  {
    // The first store goes out of scope before the second is created, so the reads must come from
    // the registry, not from memory.
    TWinRegIniFile Reg(Key);
    Reg.WriteString(Title, "Dest", "C:\\Backup\\Ελληνικά");
    Reg.WriteString(Title, "Directory", "C:\\Work\\Orders");
    Reg.WriteBool(Title, "IncludeSubDirs", true);
    Reg.WriteBool(Title, "MakeBackup", true);
    Reg.WriteBool(Title, "WriteLog", false);
    Reg.WriteBool(Title, "ViewLog", true);
    Reg.WriteInteger(Title, "Left", -12);
    Reg.WriteInteger(Title, "Top", 240);
    Reg.WriteString(Title, "DirHistory", "C:\\Work\\Orders\r\nD:\\Src");
    Reg.WriteString(Title, "BackDirHistory", "C:\\Backup");
    Reg.WriteInteger(Title, "ReplaceMode", 1);
    Reg.WriteString(Title, "LastUndo", "C:\\Backup\\RExpert.reu");
    Reg.WriteBool(Title, "ReplaceProjWarn", false);
    Reg.WriteBool(Title, "RestoreDirWarn", true);
  }
  TWinRegIniFile Reg(Key);  // a fresh store reads what the registry holds
  EXPECT_EQ(Reg.ReadString(Title, "Dest", ""), "C:\\Backup\\Ελληνικά");
  EXPECT_EQ(Reg.ReadString(Title, "Directory", ""), "C:\\Work\\Orders");
  EXPECT_TRUE(Reg.ReadBool(Title, "IncludeSubDirs", false));
  EXPECT_TRUE(Reg.ReadBool(Title, "MakeBackup", false));
  EXPECT_FALSE(Reg.ReadBool(Title, "WriteLog", true));
  EXPECT_TRUE(Reg.ReadBool(Title, "ViewLog", false));
  EXPECT_EQ(Reg.ReadInteger(Title, "Left", 0), -12);
  EXPECT_EQ(Reg.ReadInteger(Title, "Top", 0), 240);
  EXPECT_EQ(Reg.ReadString(Title, "DirHistory", ""), "C:\\Work\\Orders\r\nD:\\Src");
  EXPECT_EQ(Reg.ReadString(Title, "BackDirHistory", ""), "C:\\Backup");
  EXPECT_EQ(Reg.ReadInteger(Title, "ReplaceMode", 0), 1);
  EXPECT_EQ(Reg.ReadString(Title, "LastUndo", ""), "C:\\Backup\\RExpert.reu");
  EXPECT_FALSE(Reg.ReadBool(Title, "ReplaceProjWarn", true));
  EXPECT_TRUE(Reg.ReadBool(Title, "RestoreDirWarn", false));

  DWORD Type = 0;
  // The integer 240 is stored as the text "240" of type REG_SZ, and true is stored as "1".
  EXPECT_EQ(Raw(Title, "Top", Type), L"240");
  EXPECT_EQ(Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Raw(Title, "MakeBackup", Type), L"1");
  // If the "/" had split the title into two keys, the value would be found under "BDE" and read as
  // something other than the marker.
  EXPECT_EQ(Raw("BDE", "Dest", Type), L"<missing>") << "no key split at the \"/\"";
}

TEST_F(WinRegistry, MissingValuesAndOtherTypesReadAsDefaults) {
  TWinRegIniFile Reg(Key);
  // Nothing has been written to this key yet, so the value does not exist and each read returns
  // its default.
  EXPECT_FALSE(Reg.ValueExists("S", "Left"));
  EXPECT_EQ(Reg.ReadString("S", "Left", "d"), "d");
  EXPECT_EQ(Reg.ReadInteger("S", "Left", 7), 7);
  Reg.WriteString("S", "Left", "x");
  EXPECT_TRUE(Reg.ValueExists("S", "Left"));
  // ValueExists is true, but ReadInteger still returns the default because "x" does not parse as a
  // number.
  EXPECT_EQ(Reg.ReadInteger("S", "Left", 7), 7) << "not a number";
  // A number another program wrote as REG_DWORD.
  const DWORD V = 42;
  // The value is written straight through Win32 as a REG_DWORD, bypassing the store.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(Key + "\\S").c_str(), L"Top", REG_DWORD,
                            &V, sizeof V),
            ERROR_SUCCESS);
  // ReadInteger accepts a REG_DWORD value as well as text.
  EXPECT_EQ(Reg.ReadInteger("S", "Top", 0), 42);
}

}  // namespace
}  // namespace vkr
