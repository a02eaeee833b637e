/*
 * ASCII-only case folding and case-blind comparison: UpperCase and LowerCase copy the text and map
 * letters byte by byte, CompareText and SameText compare through the same upper-case mapping, and
 * CountLineBreaks counts LF bytes.
 */
#include "util/StringUtils.h"

#include <algorithm>

namespace vkr {
namespace {
inline unsigned char Upper(unsigned char c) {
  // 32 is the distance from "a" to "A" in ASCII; every other byte, 128..255 included, passes
  // unchanged.
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}
inline unsigned char Lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
}  // namespace

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
  return r;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = Upper(static_cast<unsigned char>(a[i]));
    const int cb = Upper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  // Equal up to the shorter length: the shorter text sorts first, so "ab" comes before "ABC".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::size_t CountLineBreaks(std::string_view Text) {
  // A plain loop the compiler turns into vector code, which std::count's predicate is not.
  std::size_t N = 0;
  const char* P = Text.data();
  for (std::size_t I = 0; I < Text.size(); ++I) N += P[I] == '\n';
  return N;
}

bool SameText(std::string_view a, std::string_view b) {
  // Texts of different length are never equal, so the size test spares the byte walk.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

}  // namespace vkr
