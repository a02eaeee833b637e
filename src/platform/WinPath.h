#pragma once
// Path forms of the Win32 API, as plain text so that they are tested on every platform.

#include <string>
#include <string_view>

namespace vkr {

/// The extended-length form of a full Windows path, which lifts the 260-character limit:
/// "C:\x" becomes "\\?\C:\x", "\\srv\s" becomes "\\?\UNC\srv\s"; "/" becomes "\". A path
/// already in that form, a device path ("\\.\") and a relative path are returned unchanged.
std::string ExtendedLengthPath(std::string_view FullPath);

/// The usual form of an extended-length path ("\\?\C:\x" to "C:\x", "\\?\UNC\srv\s" to
/// "\\srv\s"); any other path is returned unchanged.
std::string StripExtendedLengthPrefix(std::string_view Path);

}  // namespace vkr
