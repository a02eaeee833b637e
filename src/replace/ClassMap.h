#pragma once
// The class map of a conversion mode: which old class names become which new names.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace vkr {

/// Old class names mapped to new ones, looked up without regard to letter case.
class TClassMap {
 public:
  /// Maps OldName to NewName; an OldName already mapped (in any letter case) keeps its first
  /// mapping, though NewName is still appended to the new names.
  void AddClass(const std::string& OldName, const std::string& NewName);
  /// Looks Name up without regard to case; on a hit NewName is the new name as it was added.
  bool FindClass(std::string_view Name, std::string& NewName) const;
  /// Number of old class names.
  int Count() const { return static_cast<int>(FOldClasses.size()); }
  /// Number of new names added (duplicates of ignored pairs included).
  int NewCount() const { return static_cast<int>(FNewClasses.size()); }

 private:
  /// An old class name with the index of its new name in FNewClasses.
  struct TClassEntry {
    std::string OldName;  ///< as added
    int NewIndex = 0;     ///< index into FNewClasses
  };

  /// Old class names, sorted without regard to case, each unique in that sense.
  std::vector<TClassEntry> FOldClasses;
  /// New class names in the order the pairs were added; duplicates kept.
  std::vector<std::string> FNewClasses;
  /// The buckets (by a hash blind to letter case) that hold an old class name; a name in an
  /// empty bucket is no old class name.
  std::bitset<1024> FBuckets;
  /// The lengths of the old class names (the last bit: that length or longer).
  std::bitset<64> FLengths;
};

}  // namespace vkr
