#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vkr {

/// Converts a binary component stream ("TPF0" and one root object) to the text form of a form file
/// in the IDE's layout, lines ending in CR LF. Raises EStreamError naming `fileName`, the file
/// offset (`baseOffset` is the stream's offset in the file) and what was expected when the stream
/// is truncated, malformed, nested deeper than kMaxStreamDepth, or holds a value that text cannot
/// carry (an infinite or NaN number, an empty identifier). Bytes after the root object are ignored.
std::string ObjectBinaryToText(std::string_view stream, const std::string& fileName = {},
                               std::uint64_t baseOffset = 0);

}  // namespace vkr
