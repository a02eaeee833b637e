#include "replace/CompletionRules.h"

#include <string_view>

#include "util/StringUtils.h"

namespace vkr {

std::string TCompletionRules::DeclaringUnitOf(std::string_view ClassName) const {
  for (const auto& [Class, Unit] : DeclaringUnits)
    if (SameText(Class, ClassName)) return Unit;
  return {};
}

std::vector<std::string> SplitUnitList(const std::string& List) {
  std::vector<std::string> Units;
  size_t Start = 0;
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
