#include "replace/LineMap.h"

#include <string>
#include <vector>

#include "replace/Replacer.h"
#include "replace/VerifyFacts.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

bool IsIdentChar(char C) {
  const auto U = static_cast<unsigned char>(C);
  return (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || (U >= '0' && U <= '9') || C == '_' ||
         U >= 128;
}

// A name the rewriting puts in or takes out: a class of either side, a unit it adds.
bool IsRewrittenName(std::string_view Word, const TComponentReplacer& Mode) {
  const TCompletionRules& R = Mode.CompletionRules();
  if (IsSourceClass(Mode, Word) || !R.DeclaringUnitOf(std::string(Word)).empty()) return true;
  for (const auto& [Old, New] : R.FieldClasses)
    if (SameText(New, Word)) return true;
  for (const std::vector<std::string>* List : {&R.UnitlessClasses, &R.AdditionUnits})
    for (const std::string& Name : *List)
      if (SameText(Name, Word)) return true;
  return false;
}

// The line without blanks and without the names the rewriting changes.
std::string Skeleton(std::string_view Line, const TComponentReplacer& Mode) {
  std::string S;
  for (size_t I = 0; I < Line.size();) {
    if (IsIdentChar(Line[I])) {
      size_t J = I;
      while (J < Line.size() && IsIdentChar(Line[J])) ++J;
      const std::string_view Word = Line.substr(I, J - I);
      if (!IsRewrittenName(Word, Mode)) S += Word;
      I = J;
    } else {
      if (static_cast<unsigned char>(Line[I]) > ' ') S += Line[I];
      ++I;
    }
  }
  return S;
}

std::vector<std::string> Skeletons(std::string_view Text, const TComponentReplacer& Mode) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start <= Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string_view::npos) End = Text.size();
    Lines.push_back(Skeleton(Text.substr(Start, End - Start), Mode));
    Start = End + 1;
  }
  return Lines;
}

}  // namespace

TLineMap UnitLineMap(std::string_view Before, std::string_view After,
                     const TComponentReplacer& Mode) {
  const std::vector<std::string> B = Skeletons(Before, Mode), A = Skeletons(After, Mode);
  TLineMap Map;
  size_t I = 0, J = 0;  // the next line after, and before
  for (; I < A.size() && J < B.size(); ++I) {
    // Equal lines, or a changed one: both move on. An inserted line belongs to the line it
    // follows; only the converted text moves on.
    const bool Inserted = A[I] != B[J] && I + 1 < A.size() && A[I + 1] == B[J];
    Map[static_cast<int>(I) + 1] = static_cast<int>(Inserted && J > 0 ? J : J + 1);
    if (!Inserted) ++J;
  }
  for (; I < A.size(); ++I) Map[static_cast<int>(I) + 1] = static_cast<int>(B.size());
  return Map;
}

TLineMap FormLineMap(std::string_view Before, std::string_view After) {
  const TFormFacts B = ReadFormFacts({}, Before);
  const TFormFacts A = ReadFormFacts({}, After);
  TLineMap Map;
  for (size_t I = 0; I < A.Objects.size() && I < B.Objects.size(); ++I)
    Map[A.Objects[I].Line] = B.Objects[I].Line;
  return Map;
}

int MapLine(const TLineMap& Map, int Line) {
  const auto It = Map.find(Line);
  return It == Map.end() ? Line : It->second;
}

}  // namespace vkr
