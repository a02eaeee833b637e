/*
 * Checks TReplaceOptions: its defaults and the title it builds from the name, and how Load reads
 * fields from one section of an in-memory ini file while keeping any field that has no stored
 * value. It checks that Save writes exactly seven keys, with flags and Dest stored as numbers, and
 * that those keys round-trip through Load. It also checks how Load turns stored text that is out
 * of range or not a number into a field value.
 */
#include "replace/ReplaceOptions.h"

#include <gtest/gtest.h>

#include "platform/RegIniFile.h"

namespace vkr {
namespace {

// The section used throughout; it equals the title that the name BDE/IBX gives.
const char* const kSection = "BDE/IBX Migration Wizard";

TEST(ReplaceOptions, DefaultsAndTitle) {
  TReplaceOptions O("BDE/IBX");
  EXPECT_EQ(O.Title(), "BDE/IBX Migration Wizard");
  EXPECT_EQ(O.Dest, sdProject);
  EXPECT_FALSE(O.IncludeSubDirs);
  EXPECT_TRUE(O.MakeBackup);
  EXPECT_TRUE(O.WriteLog);
  EXPECT_FALSE(O.ViewLog);
  EXPECT_FALSE(O.CompleteConversion) << "the wizard keeps the specified conversion by default";
  EXPECT_EQ(O.Directory, "");
  EXPECT_EQ(O.BackupDir, "");
  EXPECT_EQ(O.Units, "");
}

TEST(ReplaceOptions, LoadWithoutStoredValuesKeepsTheFields) {
  TMemIniFile Reg;
  TReplaceOptions O("BDE/IBX");
  O.Directory = "C:\\Src";
  // Nothing is stored, so every field keeps the value it had before Load, including the Directory
  // set just above.
  O.Load(Reg, kSection);
  EXPECT_EQ(O.Dest, sdProject);
  EXPECT_FALSE(O.IncludeSubDirs);
  EXPECT_TRUE(O.MakeBackup);
  EXPECT_TRUE(O.WriteLog);
  EXPECT_FALSE(O.ViewLog);
  EXPECT_EQ(O.Directory, "C:\\Src");
  EXPECT_TRUE(Reg.Values().empty()) << "Load writes nothing";
}

TEST(ReplaceOptions, SaveThenLoadGivesBackTheSevenPersistedFields) {
  TMemIniFile Reg;
  TReplaceOptions Saved("BDE/IBX");
  Saved.Dest = sdFolder;
  Saved.Directory = "/srv/app";
  Saved.IncludeSubDirs = true;
  Saved.MakeBackup = false;
  Saved.WriteLog = false;
  Saved.ViewLog = true;
  Saved.CompleteConversion = true;
  Saved.BackupDir = "/srv/backup";
  Saved.Units = "Unit1.pas\r\nUnit2.pas";
  Saved.Save(Reg, kSection);

  using TKey = std::pair<std::string, std::string>;
  const std::map<TKey, std::string> Expected = {
      {{kSection, "Dest"}, "1"},
      {{kSection, "Directory"}, "/srv/app"},
      {{kSection, "IncludeSubDirs"}, "1"},
      {{kSection, "MakeBackup"}, "0"},
      {{kSection, "WriteLog"}, "0"},
      {{kSection, "ViewLog"}, "1"},
      {{kSection, "CompleteConversion"}, "1"},
  };
  EXPECT_EQ(Reg.Values(), Expected) << "Name, BackupDir and Units are not persisted";

  // Built with another name, so the test shows that Load leaves Name as constructed.
  TReplaceOptions Loaded("other");
  Loaded.Load(Reg, kSection);
  EXPECT_EQ(Loaded.Dest, sdFolder);
  EXPECT_EQ(Loaded.Directory, "/srv/app");
  EXPECT_TRUE(Loaded.IncludeSubDirs);
  EXPECT_FALSE(Loaded.MakeBackup);
  EXPECT_FALSE(Loaded.WriteLog);
  EXPECT_TRUE(Loaded.ViewLog);
  EXPECT_TRUE(Loaded.CompleteConversion);
  EXPECT_EQ(Loaded.Name, "other");
  EXPECT_EQ(Loaded.BackupDir, "");

  TReplaceOptions Elsewhere("BDE/IBX");
  Elsewhere.Load(Reg, "another section");
  // Saved wrote MakeBackup as 0 only under kSection; another section holds no value, so the
  // default true stays.
  EXPECT_TRUE(Elsewhere.MakeBackup) << "values live in their own section";
}

TEST(ReplaceOptions, DestKeepsTheLowEightBitsAndIgnoresNonNumbers) {
  struct {
    const char* Stored;
    std::uint8_t Dest;
  } Cases[] = {{"1", 1}, {"257", 1}, {"-1", 255}, {"abc", 0}, {"", 0}};
  for (const auto& C : Cases) {
    TMemIniFile Reg;
    Reg.WriteString(kSection, "Dest", C.Stored);
    TReplaceOptions O("BDE/IBX");
    O.Load(Reg, kSection);
    EXPECT_EQ(O.Dest, C.Dest) << "stored [" << C.Stored << "]";
  }
  TMemIniFile Reg;
  Reg.WriteString(kSection, "MakeBackup", "yes please");
  TReplaceOptions O("BDE/IBX");
  O.Load(Reg, kSection);
  EXPECT_TRUE(O.MakeBackup) << "a value that is not a number is taken as the default";
}

}  // namespace
}  // namespace vkr
