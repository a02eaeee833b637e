/*
 * These are case-blind lookups over the rule lists, each a linear scan. SplitUnitList turns a
 * comma list into trimmed unit names.
 */
#include "replace/CompletionRules.h"

#include <algorithm>
#include <string_view>

#include "util/StringUtils.h"

namespace vkr {

std::string TCompletionRules::DeclaringUnitOf(std::string_view ClassName) const {
  // When a class appears more than once, the first pair in list order decides the unit.
  for (const auto& [Class, Unit] : DeclaringUnits)
    if (SameText(Class, ClassName)) return Unit;
  return {};
}

// Every identifier of a unit may be asked: lengths first, since few have a class's length.
bool TCompletionRules::IsTargetClass(std::string_view ClassName) const {
  return std::any_of(DeclaringUnits.begin(), DeclaringUnits.end(), [&](const auto& P) {
    return P.first.size() == ClassName.size() && SameText(P.first, ClassName);
  });
}

bool TCompletionRules::IsFieldBase(std::string_view ClassName) const {
  // IsFieldBase matches the second half of each pair, and IsFieldClass below matches the first.
  return std::any_of(FieldClasses.begin(), FieldClasses.end(),
                     [&](const auto& P) { return SameText(P.second, ClassName); });
}

bool TCompletionRules::IsFieldClass(std::string_view ClassName) const {
  return std::any_of(FieldClasses.begin(), FieldClasses.end(),
                     [&](const auto& P) { return SameText(P.first, ClassName); });
}

std::vector<std::string> SplitUnitList(const std::string& List) {
  std::vector<std::string> Units;
  size_t Start = 0;
  // The loop condition is <= so that the text after the last comma is still read. For "A,": "A" is
  // taken, then Start is 2, the empty rest is skipped, and Start becomes 3. An empty list yields
  // no units.
  while (Start <= List.size()) {
    size_t Comma = List.find(',', Start);
    if (Comma == std::string::npos) Comma = List.size();
    std::string_view Part = std::string_view(List).substr(Start, Comma - Start);
    while (!Part.empty() && static_cast<unsigned char>(Part.front()) <= ' ') Part.remove_prefix(1);
    while (!Part.empty() && static_cast<unsigned char>(Part.back()) <= ' ') Part.remove_suffix(1);
    if (!Part.empty()) Units.emplace_back(Part);
    Start = Comma + 1;
  }
  return Units;
}

}  // namespace vkr
