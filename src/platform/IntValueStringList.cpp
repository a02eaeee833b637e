/*
 * Keeps key/value pairs in the order they were added until Sort reorders them. Add clears the
 * sorted flag, so IndexOf and Find scan linearly until Sort runs again. Sorting and searching
 * share one case-blind comparison, which keeps the binary search consistent with the sorted order.
 */
#include "platform/IntValueStringList.h"

#include <algorithm>

namespace vkr {
namespace {

inline unsigned char Fold(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

// Compares byte by byte after folding a-z to upper case; when one key is a prefix of the other,
// the shorter sorts first, so "Ab" < "ABC" and "ab" equals "AB".
int CompareKeys(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int d = Fold(a[i]) - Fold(b[i]);
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

size_t TIntValueStringList::Add(std::string Key, int Value) {
  entries_.push_back({std::move(Key), Value});
  sorted_ = false;
  return entries_.size() - 1;
}

void TIntValueStringList::Sort() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const TEntry& a, const TEntry& b) { return CompareKeys(a.key, b.key) < 0; });
  sorted_ = true;
}

int TIntValueStringList::IndexOf(std::string_view Key) const {
  if (!sorted_) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (CompareKeys(entries_[i].key, Key) == 0) return static_cast<int>(i);
    return -1;
  }
  // Lower-bound search: lo ends at the first key not less than Key, so among duplicate keys the
  // earliest added one is returned, the same one the linear scan finds.
  size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (CompareKeys(entries_[mid].key, Key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < entries_.size() && CompareKeys(entries_[lo].key, Key) == 0 ? static_cast<int>(lo)
                                                                         : -1;
}

bool TIntValueStringList::Find(std::string_view Key, int& Value) const {
  const int i = IndexOf(Key);
  if (i < 0) return false;
  Value = entries_[static_cast<size_t>(i)].value;
  return true;
}

}  // namespace vkr
