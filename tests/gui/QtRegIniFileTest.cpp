// The desktop's settings file keeps every value exactly and the section names as written.
#include "ui/qt/QtRegIniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <filesystem>

#include "GuiApp.h"

namespace vkr::testing {
namespace {

TEST(QtRegIniFile, ValuesAndSectionsSurviveTheFile) {
  GuiApp();
  const auto dir = std::filesystem::temp_directory_path() / "vkr-qt-regini";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const QString file = QString::fromStdString((dir / "Quarnel.ini").string());
  struct Case {
    const char* section;
    const char* ident;
    std::string value;
  };
  // The values hold CRLF, backslashes, non-ASCII text, '=', ';', a literal backslash-n and an
  // empty string, so any escaping on write must be undone exactly on read.
  const Case cases[] = {
      {"BDE/IBX Migration Wizard", "DirHistory", "C:\\App\r\n\\\\srv\\share\\bk\r\n"},
      {"BDE/IBX Migration Wizard", "LastUndo", "/home/dev/Ünïcode/RExpert.reu"},
      {"BDE/IBX Migration Wizard", "Directory", "a=b; c \\n not a line feed"},
      {"BDE/IBX Migration Wizard", "Empty", ""},
      {"Other Wizard", "ReplaceProjWarn", "0"},
  };
  {
    // This store ends with its block, and a second store opens the same file, so the checks below
    // read through a fresh instance.
    auto store = qt::TQtRegIniFile::OpenFile(file);
    for (const Case& c : cases) store->WriteString(c.section, c.ident, c.value);
    store->WriteInteger("BDE/IBX Migration Wizard", "Left", -12);
  }
  auto store = qt::TQtRegIniFile::OpenFile(file);
  for (const Case& c : cases) {
    EXPECT_TRUE(store->ValueExists(c.section, c.ident)) << c.ident;
    EXPECT_EQ(store->ReadString(c.section, c.ident, "<none>"), c.value) << c.ident;
  }
  EXPECT_EQ(store->ReadInteger("BDE/IBX Migration Wizard", "Left", 0), -12);
  // ReplaceProjWarn was written only under "Other Wizard", so sections stay apart.
  EXPECT_FALSE(store->ValueExists("BDE/IBX Migration Wizard", "ReplaceProjWarn"));

  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(raw.readAll());
  // The raw file must keep the slash in the section name as written.
  EXPECT_TRUE(text.contains("[BDE/IBX Migration Wizard]\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Other Wizard]\nReplaceProjWarn=0\n")) << text.toStdString();
  std::filesystem::remove_all(dir);
}

TEST(QtRegIniFile, UserFileSitsInTheConfigurationFolder) {
  GuiApp();
  // The last part of the backslash key path becomes the ini file name.
  EXPECT_TRUE(qt::UserIniFileName("Software\\Quarnel").endsWith("/Quarnel.ini"));
}

}  // namespace
}  // namespace vkr::testing
