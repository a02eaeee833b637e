#pragma once
// The uses clauses of a converted unit made complete: every unit that declares a target class
// the unit names is in a clause of the right section, once, inserted where a reader expects it.

#include <string>
#include <string_view>
#include <vector>

#include "replace/CompletionRules.h"
#include "replace/ReplaceResult.h"

namespace vkr {

/// Units inserted into one clause, for the conversion report.
struct TUsesInsertion {
  int Line = 0;                    ///< line of the entry they follow (or of the new clause)
  std::string After;               ///< that entry as written; "uses" for a new clause
  std::vector<std::string> Units;  ///< the units inserted, in order
};

/// One change of the text: Length characters at Offset replaced by Insert.
struct TUsesEdit {
  size_t Offset = 0, Length = 0;
  std::string Insert;
};

/// What completing the uses clauses of one unit did.
struct TUsesCompletion {
  std::vector<TUsesEdit> Edits;         ///< the changes, last offset first
  int Changes = 0;                      ///< clauses extended, made or shortened
  std::vector<TUsesInsertion> Added;    ///< the insertions made
  std::vector<TManualWork> ManualWork;  ///< what is left to do by hand (FileName left empty)

  /// Makes the changes in Text, the text they were found in.
  void ApplyTo(std::string& Text) const;
};

/// Completes the uses clauses of the Pascal source Text (a unit, or the program text of a
/// project file) by Rules: each declaring unit of a target class named in the interface goes
/// into the interface clause (moved there when only the implementation names it), one named
/// only in the implementation (or the program text) into that section's clause, with the
/// companion units. A unit already named anywhere is not named again, and no unit names
/// itself. A section with several clauses, or a clause with conditional or include directives,
/// leaves the file as it is and is listed as manual work, as is every class no unit is known
/// to declare.
TUsesCompletion CompleteUses(std::string_view Text, const std::string& FileName,
                             const TCompletionRules& Rules);

}  // namespace vkr
