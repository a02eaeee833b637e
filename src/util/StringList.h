#pragma once
// An ordered list of text lines with the name=value access the engine's lists need (undo
// entries, database names, the work list).

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vkr {

/// Lines of text; names of name=value lines compare without regard to letter case.
class TStringList {
 public:
  /// Number of lines.
  int Count() const { return static_cast<int>(FItems.size()); }
  /// The line at Index.
  const std::string& operator[](int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  /// The line at Index, for changing it.
  std::string& operator[](int Index) {
    FNameIndexValid = false;
    return FItems.at(static_cast<size_t>(Index));
  }
  /// Appends a line; returns its index.
  int Add(std::string S);
  /// Inserts a line before Index.
  void Insert(int Index, std::string S);
  /// Removes the line at Index.
  void Delete(int Index);
  /// Removes every line.
  void Clear() {
    FItems.clear();
    FNameIndexValid = false;
  }
  /// Index of the first line equal to S without regard to case; -1 when none.
  int IndexOf(std::string_view S) const;

  /// The name part of the line at Index (before the first "="); the whole line when it has none.
  std::string Names(int Index) const;
  /// The value part of the line at Index (after the first "="); empty when it has no "=".
  std::string ValueFromIndex(int Index) const;
  /// Index of the first line whose name equals Name without regard to case; -1 when none.
  int IndexOfName(std::string_view Name) const;
  /// The value of the first line named Name; empty when there is none.
  std::string Values(std::string_view Name) const;
  /// Sets the value of the first line named Name in place, or appends "Name=Value".
  void SetValue(std::string_view Name, std::string_view Value);

  /// Every line followed by CR LF.
  std::string Text() const;
  /// Replaces the lines with those of Text: CR LF, CR and LF each end a line; a break at the
  /// very end adds no empty line.
  void SetText(std::string_view Text);

  /// The lines, for iteration.
  const std::vector<std::string>& Items() const { return FItems; }
  /// Iteration over the lines.
  auto begin() const { return FItems.begin(); }
  /// Iteration over the lines.
  auto end() const { return FItems.end(); }

 private:
  int FindName(std::string_view Name) const;
  void IndexLine(int Index) const;

  std::vector<std::string> FItems;
  // Long lists (the undo list of a large project) look names up once per file: the first line
  // of every upper-case name, built on the first look-up and dropped by any change that could
  // move or rename a line.
  mutable std::unordered_map<std::string, int> FNameIndex;
  mutable bool FNameIndexValid = false;
};

}  // namespace vkr
