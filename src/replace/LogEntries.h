#pragma once
#include <string>

namespace vkr {

/// The log entry of one rewritten file: "No changes" or the count followed by " change(s)".
std::string ChangesEntry(int Changes);

}  // namespace vkr
