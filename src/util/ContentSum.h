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

}  // namespace vkr
