#pragma once
// Which line of a file before a conversion each line after it comes from, so that what is found
// in the converted text can be shown where the user finds it before converting (scan).

#include <deque>
#include <string_view>

namespace vkr {

class TComponentReplacer;

/// Lines After, After + 1, ... of the converted text come from lines Before, Before + 1, ...
/// of the text before (Count lines).
struct TLineRun {
  int After = 0;   ///< 1-based
  int Before = 0;  ///< 1-based
  int Count = 0;
};

/// Lines of the converted text (1-based) -> lines of the text before, as runs in line order
/// (a huge file costs a few entries per inserted line, not one per line); a line not held
/// maps to itself.
struct TLineMap {
  std::deque<TLineRun> Runs;  ///< by After, not overlapping
  /// Line After comes from line Before; After is not below the last line added.
  void Add(int After, int Before);
};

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
