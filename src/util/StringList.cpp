/*
 * A list of text lines that doubles as a name=value store, with names compared without regard to
 * letter case. Lookups by name scan the lines of lists under 32 items; larger lists use an
 * uppercase-name index built on first need. Add keeps a built index current, while Insert, Delete
 * and SetText mark it stale so the next lookup rebuilds it.
 */
#include "util/StringList.h"

#include "util/StringUtils.h"

namespace vkr {

namespace {

// Lists shorter than this are searched line by line: building an index would cost more.
constexpr int kIndexedCount = 32;

}  // namespace

int TStringList::Add(std::string S) {
  FItems.push_back(std::move(S));
  const int Index = Count() - 1;
  if (FNameIndexValid) IndexLine(Index);
  return Index;
}

// Enters the name of the line at Index into the index, unless an earlier line has it.
void TStringList::IndexLine(int Index) const {
  const std::string& Line = FItems[static_cast<size_t>(Index)];
  const size_t Eq = Line.find('=');
  // Lines without "=" are not indexed. emplace keeps an existing key, so the first line with a
  // name wins, as in FindName's forward scan.
  if (Eq != std::string::npos)
    FNameIndex.emplace(UpperCase(std::string_view(Line).substr(0, Eq)), Index);
}

void TStringList::Insert(int Index, std::string S) {
  FItems.insert(FItems.begin() + Index, std::move(S));
  FNameIndexValid = false;
}

void TStringList::Delete(int Index) {
  FItems.erase(FItems.begin() + Index);
  FNameIndexValid = false;
}

int TStringList::IndexOf(std::string_view S) const {
  for (int I = 0; I < Count(); ++I) {
    if (SameText(FItems[static_cast<size_t>(I)], S)) return I;
  }
  return -1;
}

// A line without "=" is all name, because find gives npos and substr then takes the whole line;
// ValueFromIndex gives empty for it.
std::string TStringList::Names(int Index) const {
  const std::string& Line = (*this)[Index];
  return Line.substr(0, Line.find('='));
}

std::string TStringList::ValueFromIndex(int Index) const {
  const std::string& Line = (*this)[Index];
  size_t Eq = Line.find('=');
  return Eq == std::string::npos ? std::string() : Line.substr(Eq + 1);
}

int TStringList::IndexOfName(std::string_view Name) const {
  if (Count() < kIndexedCount) return FindName(Name);
  // A full rebuild happens here after any Insert, Delete or SetText.
  if (!FNameIndexValid) {
    FNameIndex.clear();
    for (int I = 0; I < Count(); ++I) IndexLine(I);
    FNameIndexValid = true;
  }
  const auto It = FNameIndex.find(UpperCase(Name));
  return It == FNameIndex.end() ? -1 : It->second;
}

int TStringList::FindName(std::string_view Name) const {
  for (int I = 0; I < Count(); ++I) {
    const std::string& Line = FItems[static_cast<size_t>(I)];
    size_t Eq = Line.find('=');
    if (Eq != std::string::npos && SameText(std::string_view(Line).substr(0, Eq), Name)) return I;
  }
  return -1;
}

std::string TStringList::Values(std::string_view Name) const {
  int I = IndexOfName(Name);
  return I < 0 ? std::string() : ValueFromIndex(I);
}

// Replacing the line in place keeps the index valid, because the found line's name still matches
// Name.
void TStringList::SetValue(std::string_view Name, std::string_view Value) {
  std::string Line = std::string(Name) + "=" + std::string(Value);
  int I = IndexOfName(Name);
  if (I < 0) {
    Add(std::move(Line));
  } else {
    FItems[static_cast<size_t>(I)] = std::move(Line);
  }
}

std::string TStringList::Text() const {
  std::string Result;
  for (const std::string& Line : FItems) {
    Result += Line;
    Result += "\r\n";
  }
  return Result;
}

// CR LF, a lone CR and a lone LF each end a line. A final line without a terminator is kept, but a
// terminator at the end adds no empty line: "a\r\nb\n" gives "a" and "b".
void TStringList::SetText(std::string_view Text) {
  FItems.clear();
  FNameIndexValid = false;
  size_t Start = 0, I = 0;
  while (I < Text.size()) {
    char C = Text[I];
    if (C == '\r' || C == '\n') {
      FItems.emplace_back(Text.substr(Start, I - Start));
      I += (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ? 2 : 1;
      Start = I;
    } else {
      ++I;
    }
  }
  if (Start < Text.size()) FItems.emplace_back(Text.substr(Start));
}

}  // namespace vkr
