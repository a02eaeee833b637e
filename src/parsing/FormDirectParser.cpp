#include "parsing/FormDirectParser.h"

#include <algorithm>

#include "parsing/FormDirectRun.h"  // TRun::kFail

namespace vkr {

namespace {

// Bounds of the remembered results per rule: 2^kMinMemoShift slots at least, and no more than
// 2^kMaxMemoShift (positions further apart then share slots, which only costs re-parses). A
// parse spans one object, rarely 64 KB, while the table is sized by the whole text: the upper
// bound keeps it to 3 MB on a huge form, held beside the form's texts.
constexpr int kMinMemoShift = 6;
constexpr int kMaxMemoShift = 16;

}  // namespace

void TFormDirectParser::PrepareMemo(int MemoRules, int Size) {
  int Shift = kMinMemoShift;
  while (Shift < kMaxMemoShift && (1 << Shift) <= Size) ++Shift;
  // Results of earlier parses are stale whatever the layout (see FStamp), so the table only
  // grows and is never cleared, except when the stamp wraps.
  FMemoShift = std::max(FMemoShift, Shift);
  const size_t Slots = static_cast<size_t>(MemoRules) << FMemoShift;
  if (FMemo.size() < Slots) FMemo.resize(Slots);
  if (++FStamp == 0) {
    for (TMemoSlot& Slot : FMemo) Slot.Stamp = 0;
    FStamp = 1;
  }
}

TDirectResult TFormDirectParser::ParseObject(std::string_view Text, int Start, int MaxDepth,
                                             TDirectObject& Object) {
  Object = TDirectObject();
  if (Start < 0 || static_cast<size_t>(Start) > Text.size()) return TDirectResult::NoMatch;
  FTrail.clear();
  int End;
  try {
    End = RunStartRule(Text, Start, MaxDepth);
  } catch (const TTooDeep&) {
    return TDirectResult::TooDeep;
  }
  if (End == TRun::kFail) return TDirectResult::NoMatch;
  // The captures of the path that matched, in text order.
  for (const TCaptured& C : FTrail) {
    const TDirectSpan Span{C.Begin, C.End};
    switch (C.Kind) {
      case TFormCapture::Keyword:
        Object.Keyword = Span;
        break;
      case TFormCapture::ObjName:
        Object.ObjName = Span;
        break;
      case TFormCapture::ObjType:
        Object.ObjType = Span;
        break;
      case TFormCapture::PropName:
        Object.Elements.push_back(TDirectElement{false, Span, {}, {}});
        break;
      case TFormCapture::PropValue:
        if (!Object.Elements.empty()) Object.Elements.back().Value = Span;
        break;
      case TFormCapture::Nested:
        Object.Elements.push_back(TDirectElement{true, {}, {}, Span});
        break;
    }
  }
  Object.End = End;
  return TDirectResult::Match;
}

}  // namespace vkr
