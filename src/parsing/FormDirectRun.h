#pragma once
// What the generated rule functions of the direct form parser work with: the text, the depth
// count, the remembered results and the captures (see note [direct parsing] in
// gen/FormParserGen.cpp). Included by the generated source only.

#include <string_view>

#include "parsing/FormDirectParser.h"

namespace vkr {

class TFormDirectParser::TRun {
 public:
  /// The answer of a rule that does not match.
  static constexpr int kFail = -1;

  /// A run over Text for Owner, whose depth count fails past Limit.
  TRun(TFormDirectParser& Owner, std::string_view Text, int Limit)
      : FOwner(Owner),
        FText(Text.data()),
        FSize(static_cast<int>(Text.size())),
        FLimit(Limit),
        FMask((1 << Owner.FMemoShift) - 1) {}

  /// The character at the 0-based I (I >= 0), or -1 past the end.
  int At(int I) const { return I < FSize ? static_cast<unsigned char>(FText[I]) : -1; }
  /// True when the character at I is in Set (a table of 256 flags).
  bool In(const bool* Set, int I) const {
    return I < FSize && Set[static_cast<unsigned char>(FText[I])];
  }
  /// The end of the run of characters of Set from I, or kFail when there is none.
  int Scan(const bool* Set, int I) const {
    int J = I;
    while (J < FSize && Set[static_cast<unsigned char>(FText[J])]) ++J;
    return J > I ? J : kFail;
  }

  /// Notes that the engine's parse could nest Depth rule calls here; TooDeep past the limit.
  void Reach(int Depth) {
    if (Depth <= FPeak) return;
    FPeak = Depth;
    if (Depth > FLimit) throw TTooDeep();
  }

  /// The number of captures kept so far.
  size_t Mark() const { return FOwner.FTrail.size(); }
  /// Drops the captures after Mark (a path given up).
  void Cut(size_t Mark) { FOwner.FTrail.resize(Mark); }
  /// Keeps a match of a captured rule, unless it lies inside a nested object.
  void Capture(TFormCapture Kind, int Begin, int End) {
    if (FNest == 0) FOwner.FTrail.push_back({Kind, Begin, End});
  }
  /// Nested rule calls inside the nested object rule (captures are off while above 0).
  int Nest() const { return FNest; }
  /// Enters (+1) or leaves (-1) the nested object rule.
  void AddNest(int Step) { FNest += Step; }

  /// The result of Parse, the rule numbered Rule parsed at I with depth D, remembered per
  /// position: a rule matches the same way each time it is tried there. A remembered result
  /// counts as deep as the parse it stands for.
  template <class TParse>
  int Memo(int Rule, int I, int D, TParse&& Parse) {
    TMemoSlot& Slot = FOwner.FMemo[(static_cast<size_t>(Rule) << FOwner.FMemoShift) +
                                   static_cast<size_t>(I & FMask)];
    if (Slot.Stamp == FOwner.FStamp && Slot.Pos == I) {
      Reach(D + Slot.Peak);
      return Slot.End;
    }
    const int Outer = FPeak;
    FPeak = D;
    const int End = Parse();
    const int Peak = FPeak - D;
    if (Outer > FPeak) FPeak = Outer;
    // The table does not grow during a run, so the slot is still the same.
    Slot = {FOwner.FStamp, I, End, Peak};
    return End;
  }

 private:
  TFormDirectParser& FOwner;
  const char* FText;
  int FSize;
  int FLimit;
  int FMask;
  int FPeak = 0;
  int FNest = 0;
};

}  // namespace vkr
