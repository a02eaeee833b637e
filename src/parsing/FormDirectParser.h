#pragma once
// The form grammar as direct calls: recognises one "<object>" of a form text exactly as the
// grammar engine does with the form parser's rules (ordered trial of the prepared alternatives,
// the first that matches wins), but as plain functions over positions, without snapshots,
// hooks or look-ups. It only finds the path; the form parser replays the captures along it.
// The functions are generated from the grammar at build time (gen/FormParserGen.cpp); see
// note [direct parsing] there.

#include <cstdint>
#include <string_view>
#include <vector>

#include "parsing/FormGrammar.h"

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
  TDirectSpan Keyword;                   ///< "object", "inherited" or "inline" as written
  TDirectSpan ObjName;                   ///< the object's name
  TDirectSpan ObjType;                   ///< the object's type
  std::vector<TDirectElement> Elements;  ///< properties and nested objects of the object itself
  int End = 0;                           ///< 0-based position after the object and its blanks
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
  class TRun;
  class TRules;
  struct TTooDeep {};
  // A captured match along the parse path (see kFormCaptures).
  struct TCaptured {
    TFormCapture Kind;
    int Begin;
    int End;
  };
  // One remembered result of a rule at a position: its end and how deep its parse went.
  struct TMemoSlot {
    std::uint32_t Stamp = 0;
    int Pos = 0;
    int End = 0;
    int Peak = 0;
  };

  // Parses Text with the grammar's start rule at Start, nesting rule calls up to Limit deep;
  // the end of its match or -1, TTooDeep past the limit (generated).
  int RunStartRule(std::string_view Text, int Start, int Limit);
  // Makes room for the remembered results of MemoRules rules over a text of Size characters.
  void PrepareMemo(int MemoRules, int Size);

  std::vector<TCaptured> FTrail;
  std::vector<TMemoSlot> FMemo;
  int FMemoShift = 0;
  // Slots of results of an earlier parse carry an older stamp.
  std::uint32_t FStamp = 0;
};

}  // namespace vkr
