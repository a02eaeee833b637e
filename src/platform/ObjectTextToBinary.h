#pragma once
#include <string>
#include <string_view>

namespace vkr {

/// Converts the text form of a form file (one root object) to a binary component stream starting
/// with "TPF0". Reads the whole text syntax: object/inherited/inline with child positions,
/// integers (decimal and $hex), floats with the suffixes s (single), c (currency) and d (date),
/// strings of quoted pieces and #N codes joined by "+", identifiers, True/False/nil, sets, lists,
/// collections with item indexes, binary data. Raises EStreamError naming `fileName`, the line,
/// the column and what was expected. The text may carry a UTF-8 or UTF-16LE byte-order mark.
std::string ObjectTextToBinary(std::string_view text, const std::string& fileName = {});

}  // namespace vkr
