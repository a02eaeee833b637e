#include "replace/LineMap.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "parsing/PasParser.h"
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
  if (IsSourceClass(Mode, Word) || !R.DeclaringUnitOf(Word).empty() || R.IsFieldBase(Word))
    return true;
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

// The skeletons of a text's lines, one after another.
class TSkeletonLines {
 public:
  TSkeletonLines(std::string_view Text, const TComponentReplacer& Mode)
      : FText(Text), FMode(Mode) {}
  // The number of lines: one more than the line breaks.
  int Count() const { return static_cast<int>(CountLineBreaks(FText)) + 1; }
  // The next line's skeleton into Out.
  void Next(std::string& Out) {
    size_t End = FText.find('\n', FStart);
    if (End == std::string_view::npos) End = FText.size();
    Out = Skeleton(FText.substr(FStart, End - FStart), FMode);
    FStart = End + 1;
  }

 private:
  std::string_view FText;
  const TComponentReplacer& FMode;
  size_t FStart = 0;
};

// The lines of the object headers of a form text, one after another; 0 past the last.
class TObjectLines {
 public:
  explicit TObjectLines(std::string_view Text) : FParser(TTextView{Text}) {}
  int Next() {
    for (int Code = FParser.GetNext(); Code != tkEnd; Code = FParser.GetNext()) {
      const std::string_view Tok = FParser.Token();
      const int Line = FLine;
      FLine += static_cast<int>(std::count(Tok.begin(), Tok.end(), '\n'));
      if (Code == kwObject || Code == kwInherited || Code == kwInline) return Line;
    }
    return 0;
  }

 private:
  TPasParser FParser;
  int FLine = 1;
};

}  // namespace

void TLineMap::Add(int After, int Before) {
  if (!Runs.empty()) {
    TLineRun& Last = Runs.back();
    if (Last.After + Last.Count - 1 == After) {  // the same line again: the later pair holds
      if (--Last.Count == 0) Runs.pop_back();
    } else if (Last.After + Last.Count == After && Last.Before + Last.Count == Before) {
      ++Last.Count;
      return;
    }
  }
  Runs.push_back({After, Before, 1});
}

TLineMap UnitLineMap(std::string_view Before, std::string_view After,
                     const TComponentReplacer& Mode) {
  // Three lines at a time: the converted text's line and the one after it, and the line before.
  TSkeletonLines LA(After, Mode), LB(Before, Mode);
  const int NA = LA.Count(), NB = LB.Count();
  std::string A0, A1, B0;
  LA.Next(A0);
  if (NA > 1) LA.Next(A1);
  LB.Next(B0);
  TLineMap Map;
  int I = 0, J = 0;  // the next line after, and before (0-based)
  for (; I < NA && J < NB; ++I) {
    // Equal lines, or a changed one: both move on. An inserted line belongs to the line it
    // follows; only the converted text moves on.
    const bool Inserted = A0 != B0 && I + 1 < NA && A1 == B0;
    Map.Add(I + 1, Inserted && J > 0 ? J : J + 1);
    if (!Inserted && ++J < NB) LB.Next(B0);
    A0.swap(A1);
    if (I + 2 < NA) LA.Next(A1);
  }
  for (; I < NA; ++I) Map.Add(I + 1, NB);
  return Map;
}

TLineMap FormLineMap(std::string_view Before, std::string_view After) {
  TObjectLines B(Before), A(After);
  TLineMap Map;
  for (int LA = A.Next(), LB = B.Next(); LA > 0 && LB > 0; LA = A.Next(), LB = B.Next())
    Map.Add(LA, LB);
  return Map;
}

int MapLine(const TLineMap& Map, int Line) {
  const auto It = std::upper_bound(Map.Runs.begin(), Map.Runs.end(), Line,
                                   [](int L, const TLineRun& R) { return L < R.After; });
  if (It == Map.Runs.begin()) return Line;
  const TLineRun& R = *std::prev(It);
  return Line < R.After + R.Count ? R.Before + (Line - R.After) : Line;
}

}  // namespace vkr
