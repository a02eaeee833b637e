#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace vkr {

// Case folding touches the ASCII letters only. Text is kept as the bytes it was read in
// (an ANSI code page or UTF-8), so folding bytes 128..255 as one code page would equate
// characters that differ in the other.

/// The text with "a".."z" turned to "A".."Z".
std::string UpperCase(std::string_view s);
/// The text with "A".."Z" turned to "a".."z".
std::string LowerCase(std::string_view s);
/// Compares without regard to letter case: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);
/// True when the texts are equal without regard to letter case.
bool SameText(std::string_view a, std::string_view b);
/// The number of "\n" in Text; counts long texts several bytes at a time.
std::size_t CountLineBreaks(std::string_view Text);
/// Orders texts without regard to letter case (for sorted containers).
struct TextLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

/// The printf-style Format filled with Args (C strings and numbers), as one string.
template <class... Args>
std::string Format(const char* Format, const Args&... A) {
  const int N = std::snprintf(nullptr, 0, Format, A...);
  std::string R(static_cast<std::size_t>(N > 0 ? N : 0), '\0');
  std::snprintf(R.data(), R.size() + 1, Format, A...);
  return R;
}

}  // namespace vkr
