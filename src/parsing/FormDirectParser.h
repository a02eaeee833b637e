#pragma once
// The form grammar as direct calls: recognises one "<object>" of a form text exactly as the
// grammar engine does with the form parser's rules (ordered trial of the prepared alternatives,
// the first that matches wins), but as plain functions over positions, without snapshots,
// hooks or look-ups. It only finds the path; the form parser replays the captures along it.
// See note [direct parsing] in FormDirectParser.cpp.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vkr {

/// A stretch of the text: 0-based, from Begin up to (not including) End.
struct TDirectSpan {
  int Begin = 0;  ///< first character
  int End = 0;    ///< one past the last character
};

/// One element of the parsed object's own list, in text order.
struct TDirectElement {
  bool Nested = false;  ///< a nested object (Whole); otherwise a property (Name, Value)
  TDirectSpan Name;     ///< the property's full (dotted) name
  TDirectSpan Value;    ///< the property's value text as the grammar captures it
  TDirectSpan Whole;    ///< the nested object, blanks after its end included
};

/// The path of one parsed object: its header parts, its elements, its end.
struct TDirectObject {
  TDirectSpan Keyword;                  ///< "object", "inherited" or "inline" as written
  TDirectSpan ObjName;                  ///< the object's name
  TDirectSpan ObjType;                  ///< the object's type
  std::vector<TDirectElement> Elements; ///< properties and nested objects of the object itself
  int End = 0;                          ///< 0-based position after the object and its blanks
};

/// The answer of a direct parse.
enum class TDirectResult {
  Match,    ///< the object matched; the path is filled in
  NoMatch,  ///< the grammar does not match here
  TooDeep   ///< the engine might exceed its depth bound here: let the engine decide
};

/// Parses form objects by direct calls (reusable; not thread-safe).
class TFormDirectParser {
 public:
  /// Parses the object starting at the 0-based Start of Text. MaxDepth is the engine's bound
  /// on nested rule calls; wherever the engine could come near it the answer is TooDeep.
  TDirectResult ParseObject(std::string_view Text, int Start, int MaxDepth, TDirectObject& Object);

 private:
  struct TTooDeep {};
  class TEnter;
  using TRuleFn = int (TFormDirectParser::*)(int);

  // Counts Levels more nested rule calls; TooDeep past the limit (the caller takes them back).
  void Deeper(int Levels);
  int At(int I) const { return I < FSize ? static_cast<unsigned char>(FText[I]) : -1; }
  int Delim(int I) const;
  int Word(int I, std::string_view LowerWord) const;
  int Name(int I);
  int Digits(int I) const;
  int Hexs(int I);
  int Int(int I);
  int Number(int I);
  int NumericDate(int I);
  int String(int I);
  int String2(int I);
  int Concat(int I);
  int Set(int I);
  int SetItems(int I);
  int ColItem(int I);
  int ItemProps(int I);
  int ItemProp(int I);
  int Value(int I);
  int ValueAfterEquals(int I);
  int PropName(int I);
  int Prop(int I, TDirectSpan* NameSpan, TDirectSpan* ValueSpan);
  int Header(int I, TDirectObject* Object);
  int Object(int I);
  int ObjectBody(int I, TDirectObject* Object);
  template <TRuleFn Item>
  int PairList(int I);
  template <TRuleFn Item, TRuleFn List>
  int ParenList(int I);
  template <char Open, char Close, TRuleFn Item, TRuleFn List>
  int BracketList(int I);

  const char* FText = nullptr;
  int FSize = 0;
  int FDepth = 0;
  int FLimit = 0;
  // The last string scanned: a value after "= " is tried with and without the blank, and both
  // tries scan the same string.
  int FLastStringPos = -1;
  int FLastStringEnd = -1;
  int FLastStringPieces = 0;
  // Concatenations already tried, by the position of their "+" (see note [direct parsing]).
  std::unordered_map<int, int> FConcatMemo;
  // Nested objects already parsed, by position: their end and the depth their parse reached.
  std::unordered_map<int, std::pair<int, int>> FObjectMemo;
  // The deepest FDepth since it was last set (for the depth of a remembered object).
  int FPeak = 0;
};

}  // namespace vkr
