#include "platform/WinPath.h"

#include <gtest/gtest.h>

namespace vkr {
namespace {

// Wine does not hold paths to 260 characters, so the forms that lift the limit on Windows are
// checked here, on every platform.
TEST(WinPath, ExtendedLengthForms) {
  const struct {
    const char* Full;
    const char* Extended;
  } Cases[] = {
      {"C:\\x", "\\\\?\\C:\\x"},
      {"c:/work/a.pas", "\\\\?\\c:\\work\\a.pas"},
      {"\\\\srv\\s", "\\\\?\\UNC\\srv\\s"},
      {"\\\\srv\\share\\dir\\u.pas", "\\\\?\\UNC\\srv\\share\\dir\\u.pas"},
      {"\\\\?\\C:\\x", "\\\\?\\C:\\x"},              // already extended
      {"\\\\?\\UNC\\srv\\s", "\\\\?\\UNC\\srv\\s"},  // already extended
      {"\\\\.\\pipe\\p", "\\\\.\\pipe\\p"},          // a device stays as it is
      {"rel\\a.pas", "rel\\a.pas"},                  // not a full path
      {"C:rel", "C:rel"},                            // drive-relative: not full either
      {"\\\\\\x", "\\\\\\x"},                        // no server name
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(ExtendedLengthPath(C.Full), C.Extended) << C.Full;
  }
}

TEST(WinPath, StripsTheExtendedPrefixBack) {
  EXPECT_EQ(StripExtendedLengthPrefix("\\\\?\\C:\\x\\y"), "C:\\x\\y");
  EXPECT_EQ(StripExtendedLengthPrefix("\\\\?\\UNC\\srv\\s\\u.pas"), "\\\\srv\\s\\u.pas");
  EXPECT_EQ(StripExtendedLengthPrefix("\\\\?\\Volume{1}\\x"), "\\\\?\\Volume{1}\\x");
  EXPECT_EQ(StripExtendedLengthPrefix("C:\\x"), "C:\\x");
  const std::string Long = "C:\\" + std::string(300, 'a');
  EXPECT_EQ(StripExtendedLengthPrefix(ExtendedLengthPath(Long)), Long);
}

}  // namespace
}  // namespace vkr
