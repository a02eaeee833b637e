#pragma once
// Which line of a file before a conversion each line after it comes from, so that what is found
// in the converted text can be shown where the user finds it before converting (scan).

#include <map>
#include <string_view>

namespace vkr {

class TComponentReplacer;

/// Lines of the converted text (1-based) -> lines of the text before; a line not held maps to
/// itself.
using TLineMap = std::map<int, int>;

/// The line map of a unit Mode rewrote from Before to After. The rewriting replaces class names
/// within lines and inserts whole lines (a transaction field, a new uses clause): lines are
/// paired in order, a line that matches the next one before, class and Velkora unit names
/// aside, counting as inserted.
TLineMap UnitLineMap(std::string_view Before, std::string_view After,
                     const TComponentReplacer& Mode);
/// The line map of a form rewritten from Before to After: the rewriting keeps every object in
/// its order, so the header lines of the objects are paired.
TLineMap FormLineMap(std::string_view Before, std::string_view After);
/// Line through Map.
int MapLine(const TLineMap& Map, int Line);

}  // namespace vkr
