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
    const unsigned U = static_cast<unsigned char>(C);
    // Upper-cased without a branch: this runs for every identifier of every unit and form.
    H = (H ^ (U - (static_cast<unsigned>(U - 'a' < 26u) << 5))) * 16777619u;
  }
  return H % Buckets;
}

std::size_t LengthBit(std::string_view Name, std::size_t Bits) {
  return std::min(Name.size(), Bits - 1);
}

}  // namespace

void TClassMap::AddClass(const std::string& OldName, const std::string& NewName) {
  FBuckets.set(ClassBucket(OldName, FBuckets.size()));
  FLengths.set(LengthBit(OldName, FLengths.size()));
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
  // Every identifier of a unit is looked up; most are no class of the map, and a length no
  // old name has or an empty bucket says so without the search.
  if (!FLengths.test(LengthBit(Name, FLengths.size()))) return false;
  if (!FBuckets.test(ClassBucket(Name, FBuckets.size()))) return false;
  auto Pos = std::lower_bound(
      FOldClasses.begin(), FOldClasses.end(), Name,
      [](const TClassEntry& E, std::string_view N) { return CompareText(E.OldName, N) < 0; });
  if (Pos == FOldClasses.end() || !SameText(Pos->OldName, Name)) return false;
  NewName = FNewClasses[static_cast<size_t>(Pos->NewIndex)];
  return true;
}

}  // namespace vkr
