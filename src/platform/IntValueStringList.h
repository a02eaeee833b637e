#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vkr {

/// A list of string keys, each carrying an integer, that can be sorted once and then searched.
/// Keys compare without regard to ASCII letter case (the tokenizer's tables hold upper-case
/// keywords and match identifiers written in any case).
class TIntValueStringList {
 public:
  /// Appends a key with its value; returns the index of the new entry.
  size_t Add(std::string Key, int Value);
  /// Sorts the entries by key (stable, so equal keys keep the order they were added in).
  void Sort();
  /// True once Sort has run and nothing was added after it.
  bool Sorted() const { return sorted_; }
  /// Index of the key (binary search when sorted, linear otherwise); -1 when absent.
  int IndexOf(std::string_view Key) const;
  /// Looks the key up; on a hit stores its value in Value and returns true.
  bool Find(std::string_view Key, int& Value) const;

  /// Number of entries.
  size_t Count() const { return entries_.size(); }
  /// The key at an index.
  const std::string& Key(size_t Index) const { return entries_[Index].key; }
  /// The value at an index.
  int Value(size_t Index) const { return entries_[Index].value; }

 private:
  struct TEntry {
    std::string key;
    int value;
  };
  std::vector<TEntry> entries_;
  bool sorted_ = false;
};

}  // namespace vkr
