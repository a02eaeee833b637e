#pragma once
// Paths held as UTF-8 text, as std::filesystem paths.

#include <filesystem>
#include <string_view>

namespace vkr {

/// The path that the UTF-8 text Utf8 names. On Windows std::filesystem reads a narrow string
/// in the C library's code page but gives string() back as UTF-8, so a name outside ASCII
/// would change on the way through; a path made here keeps it, and string() returns it as it
/// was.
inline std::filesystem::path U8Path(std::string_view Utf8) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
#else
  return std::filesystem::path(Utf8);
#endif
}

}  // namespace vkr
