/*
 * Reduces bytes to a size and a FNV-1a hash, and turns that pair into "size:hash" text and back.
 * SumOn continues an earlier sum, so bytes hashed in pieces give the same result as the same bytes
 * hashed at once.
 */
#include "util/ContentSum.h"

#include <charconv>
#include <cstdio>

namespace vkr {

TContentSum SumOf(std::string_view Bytes) {
  return SumOn({0, 14695981039346656037ull}, Bytes);
}

TContentSum SumOn(TContentSum Sum, std::string_view More) {
  std::uint64_t H = Sum.Hash;
  for (char C : More) H = (H ^ static_cast<unsigned char>(C)) * 1099511628211ull;
  return {Sum.Size + More.size(), H};
}

std::string TContentSum::ToString() const {
  char Buf[48];
  std::snprintf(Buf, sizeof Buf, "%llu:%016llx", static_cast<unsigned long long>(Size),
                static_cast<unsigned long long>(Hash));
  return Buf;
}

bool TContentSum::Parse(std::string_view Text, TContentSum& Sum) {
  const std::size_t Colon = Text.find(':');
  // The hash part must be exactly 16 digits, as ToString pads it, so "5:abc" is refused.
  if (Colon == std::string_view::npos || Text.size() - Colon - 1 != 16) return false;
  TContentSum R;
  const char* End = Text.data() + Colon;
  auto A = std::from_chars(Text.data(), End, R.Size);
  if (A.ec != std::errc() || A.ptr != End || Colon == 0) return false;
  End = Text.data() + Text.size();
  auto B = std::from_chars(Text.data() + Colon + 1, End, R.Hash, 16);
  if (B.ec != std::errc() || B.ptr != End) return false;
  Sum = R;
  return true;
}

}  // namespace vkr
