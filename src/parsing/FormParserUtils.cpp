/*
 * Parses a form's string-list value, "(" items ")", into items of character units, where each item
 * is quoted pieces and "#n" codes joined by "+". It then finds an item's value by name, or lists
 * the item names. TListReader either consumes the whole text or fails, and Quote writes a value
 * back as a form string, keeping each unit's quoted or "#n" spelling. The file also cuts a dotted
 * property name and splits value texts into lines.
 */
#include "parsing/FormParserUtils.h"

#include "parsing/FormParser.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// One character of a form string: its code, and whether it was written as "#n" (kept so that
// a value is written back the way it was read, whatever the code page).
struct TUnit {
  unsigned Code;
  bool Hash;
};
using TItem = std::vector<TUnit>;

inline bool IsDelim(char C) {
  return C == '\t' || C == '\n' || C == '\r' || C == ' ';
}

class TListReader {
 public:
  explicit TListReader(const std::string& Text) : FText(Text) {}

  bool Read(std::vector<TItem>& Items) {
    SkipDelims();
    if (!Take('(')) return false;
    for (;;) {
      SkipDelims();
      if (Take(')')) break;
      TItem Item;
      if (!ReadItem(Item)) return false;
      Items.push_back(std::move(Item));
    }
    SkipDelims();
    // Text left after the closing ")" fails the whole read.
    return FPos == FText.size();
  }

 private:
  // Pieces ('...' and #n) written together, then more of them after a "+".
  bool ReadItem(TItem& Item) {
    for (;;) {
      if (!ReadPieces(Item)) return false;
      // Without a "+", the skipped delimiters are given back, so the item ends at its last piece.
      const size_t Save = FPos;
      SkipDelims();
      if (!Take('+')) {
        FPos = Save;
        return true;
      }
      SkipDelims();
    }
  }

  bool ReadPieces(TItem& Item) {
    bool Any = false;
    for (;;) {
      if (Peek() == '\'') {
        ++FPos;
        for (;;) {
          if (FPos >= FText.size()) return false;
          const char C = FText[FPos++];
          if (C == '\'') {
            // A doubled quote inside quotes stands for one quote, so 'it''s' gives it's.
            if (Peek() != '\'') break;
            ++FPos;
          }
          Item.push_back({static_cast<unsigned char>(C), false});
        }
      } else if (Peek() == '#') {
        ++FPos;
        unsigned Code = 0;
        size_t Digits = 0;
        while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
          // Once Code reaches 0x110000 it stops growing, so a long digit run cannot overflow; its
          // digits are still consumed.
          if (Code < 0x110000) Code = Code * 10 + static_cast<unsigned>(FText[FPos] - '0');
          ++FPos;
          ++Digits;
        }
        if (Digits == 0) return false;
        Item.push_back({Code, true});
      } else {
        // An item with no piece, such as a bare word, fails the whole read.
        return Any;
      }
      Any = true;
    }
  }

  char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }
  bool Take(char C) {
    // Peek yields '\0' at the end, so the position check keeps Take('\0') from succeeding there.
    if (Peek() != C || FPos >= FText.size()) return false;
    ++FPos;
    return true;
  }
  void SkipDelims() {
    while (FPos < FText.size() && IsDelim(FText[FPos])) ++FPos;
  }

  const std::string& FText;
  size_t FPos = 0;
};

// Plain units share one quoted run and hash units break it: units a, ', b (plain) and 13 (hash)
// give 'a''b'#13.
std::string Quote(const TItem& Units, size_t From) {
  std::string Out;
  bool InQuotes = false;
  for (size_t I = From; I < Units.size(); ++I) {
    const TUnit& U = Units[I];
    if (U.Hash) {
      if (InQuotes) Out += '\'';
      InQuotes = false;
      Out += '#' + std::to_string(U.Code);
      continue;
    }
    if (!InQuotes) Out += '\'';
    InQuotes = true;
    if (U.Code == '\'') Out += '\'';
    Out += static_cast<char>(U.Code);
  }
  if (InQuotes) Out += '\'';
  return Out;
}

}  // namespace

void TFormParserUtils::SetPropCount(TFormParseState& State, int Value) {
  State.PropCount = Value;
}

std::string TFormParserUtils::ListValue(const std::string& Value, const std::string& Name) {
  std::vector<TItem> Items;
  if (!TListReader(Value).Read(Items)) return std::string();
  for (const TItem& Item : Items) {
    size_t Eq = 0;
    while (Eq < Item.size() && Item[Eq].Code != '=') ++Eq;
    // Items without "=" are skipped, and a name of the wrong length cannot match.
    if (Eq == Item.size() || Eq != Name.size()) continue;
    bool Same = true;
    for (size_t I = 0; I < Eq && Same; ++I)
      Same = Item[I].Code < 256 &&
             SameText(std::string(1, static_cast<char>(Item[I].Code)), Name.substr(I, 1));
    if (!Same) continue;
    // An "=" as the item's last unit gives an empty value.
    return Eq + 1 < Item.size() ? Quote(Item, Eq + 1) : std::string();
  }
  return std::string();
}

std::vector<std::string> TFormParserUtils::ListNames(const std::string& Value) {
  std::vector<TItem> Items;
  std::vector<std::string> Names;
  if (!TListReader(Value).Read(Items)) return Names;
  for (const TItem& Item : Items) {
    std::string Name;
    size_t Eq = 0;
    for (; Eq < Item.size() && Item[Eq].Code != '='; ++Eq)
      Name += Item[Eq].Code < 256 ? static_cast<char>(Item[Eq].Code) : '?';
    if (Eq < Item.size()) Names.push_back(std::move(Name));
  }
  return Names;
}

std::string FirstComponent(const std::string& Name) {
  const size_t Dot = Name.find('.');
  return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}

// "a\r\nb\n" gives "a" and "b", "a\n\nb" keeps the empty middle line, and empty text gives no
// lines.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  size_t I = 0;
  while (I < Text.size()) {
    size_t J = I;
    while (J < Text.size() && Text[J] != '\r' && Text[J] != '\n') ++J;
    Lines.push_back(Text.substr(I, J - I));
    // CR followed by LF counts as one break.
    if (J < Text.size() && Text[J] == '\r') ++J;
    if (J < Text.size() && Text[J] == '\n') ++J;
    I = J;
  }
  return Lines;
}

}  // namespace vkr
