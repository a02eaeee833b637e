#pragma once
// A file's content reduced to its size and a 64-bit hash: enough to tell whether a file is
// still exactly as a run left it.

#include <cstdint>
#include <string>
#include <string_view>

namespace vkr {

/// The size and hash of some bytes.
struct TContentSum {
  std::uint64_t Size = 0;  ///< number of bytes
  std::uint64_t Hash = 0;  ///< FNV-1a over the bytes

  /// Equal size and hash.
  bool operator==(const TContentSum&) const = default;
  /// "size:hash" with the hash in 16 hexadecimal digits.
  std::string ToString() const;
  /// Reads what ToString writes; false (Sum unchanged) for anything else.
  static bool Parse(std::string_view Text, TContentSum& Sum);
};

/// The sum of Bytes.
TContentSum SumOf(std::string_view Bytes);
/// The sum of the bytes Sum was taken over followed by More (SumOf of A then B in pieces).
TContentSum SumOn(TContentSum Sum, std::string_view More);

}  // namespace vkr
