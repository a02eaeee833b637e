#include "replace/ClassMap.h"

#include <algorithm>
#include <cstdint>

#include "util/StringUtils.h"

namespace vkr {

namespace {

// The bucket of Name: a hash that folds ASCII letter case as SameText does, so names that
// compare equal share their bucket.
std::size_t ClassBucket(std::string_view Name, std::size_t Buckets) {
  std::uint32_t H = 2166136261u;
  for (char C : Name) {
    auto U = static_cast<unsigned char>(C);
    if (U >= 'a' && U <= 'z') U = static_cast<unsigned char>(U - 32);
    H = (H ^ U) * 16777619u;
  }
  return H % Buckets;
}

}  // namespace

void TClassMap::AddClass(const std::string& OldName, const std::string& NewName) {
  FBuckets.set(ClassBucket(OldName, FBuckets.size()));
  FNewClasses.push_back(NewName);
  int Index = static_cast<int>(FNewClasses.size()) - 1;
  auto Pos = std::lower_bound(FOldClasses.begin(), FOldClasses.end(), OldName,
                              [](const TClassEntry& E, const std::string& Name) {
                                return CompareText(E.OldName, Name) < 0;
                              });
  // The first pair added for a name wins.
  if (Pos != FOldClasses.end() && SameText(Pos->OldName, OldName)) return;
  FOldClasses.insert(Pos, TClassEntry{OldName, Index});
}

bool TClassMap::FindClass(std::string_view Name, std::string& NewName) const {
  // Every identifier of a unit is looked up; most are no class of the map, and an empty
  // bucket says so without the search.
  if (!FBuckets.test(ClassBucket(Name, FBuckets.size()))) return false;
  auto Pos = std::lower_bound(
      FOldClasses.begin(), FOldClasses.end(), Name,
      [](const TClassEntry& E, std::string_view N) { return CompareText(E.OldName, N) < 0; });
  if (Pos == FOldClasses.end() || !SameText(Pos->OldName, Name)) return false;
  NewName = FNewClasses[static_cast<size_t>(Pos->NewIndex)];
  return true;
}

}  // namespace vkr
