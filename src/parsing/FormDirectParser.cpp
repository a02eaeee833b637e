#include "parsing/FormDirectParser.h"

#include <algorithm>

namespace vkr {

// Note [direct parsing]
// The grammar engine spends most of a conversion trying alternatives character by character,
// with a snapshot of the parse state per rule call. The form grammar is fixed, and once its
// empty alternatives are removed every rule is a list of ordered alternatives whose first match
// wins; a rule matched at a position always ends at the same position. Each function below is
// one rule (or a few rules folded together) of the prepared grammar, as the alternatives stand
// after preparation, in their trial order. Two liberties are taken, both exact:
// - alternatives that share a prefix parse the prefix once (it would match the same way again),
//   and alternatives that cannot start at the current character are not tried;
// - right-recursive lists ("<prop><properties>|<prop>", "<*char><*chars_or_digits>|<*char>",
//   "'<*symbols>'<string>|...") are loops: the longer alternative fails exactly where the list
//   ends, and the shorter one then ends there.
// Nothing is captured on the way; the top-level object records the spans the form parser's
// hooks would capture along the path that matched, and the form parser replays them.
//
// Depth. The engine fails a parse whose rule calls nest deeper than its bound. Every function
// here adds to FDepth at least the number of rule calls the engine nests for it, so FDepth
// bounds the engine's depth from above; near the bound the answer is TooDeep and the engine
// parses the object itself. The margin covers the engine's look-ahead over skipped
// alternatives, which counts the calls they would have made.
//
// Repetition. The ordered trial re-parses: a value after "= " is tried from the blank (only a
// concatenation "'a' + 'b'" can start with one) and again after it, and a failed concatenation
// chain is tried again without its leading blanks. The last string scanned and every tried
// "+" are remembered, which keeps both linear.

namespace {

constexpr int kFail = -1;
// Room between the engine's bound and the deepest answer given here (see above).
constexpr int kDepthMargin = 16;

inline bool IsDelim(int C) {
  return C == ' ' || C == '\r' || C == '\n' || C == '\t';
}
inline bool IsNameStart(int C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}
inline bool IsDigit(int C) {
  return C >= '0' && C <= '9';
}
inline bool IsNameChar(int C) {
  return IsNameStart(C) || IsDigit(C);
}
inline bool IsHex(int C) {
  return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}
inline int LowerAscii(int C) {
  return C >= 'A' && C <= 'Z' ? C + 32 : C;
}

}  // namespace

// Adds Weight to the depth for the lifetime of the object, failing with TooDeep past the limit.
class TFormDirectParser::TEnter {
 public:
  TEnter(TFormDirectParser& Parser, int Weight) : FParser(Parser), FWeight(Weight) {
    FParser.Deeper(Weight);
  }
  ~TEnter() { FParser.FDepth -= FWeight; }
  TEnter(const TEnter&) = delete;
  TEnter& operator=(const TEnter&) = delete;

 private:
  TFormDirectParser& FParser;
  int FWeight;
};

void TFormDirectParser::Deeper(int Levels) {
  FDepth += Levels;
  if (FDepth > FPeak) FPeak = FDepth;
  if (FDepth > FLimit) throw TTooDeep();
}

TDirectResult TFormDirectParser::ParseObject(std::string_view Text, int Start, int MaxDepth,
                                             TDirectObject& Object) {
  FText = Text.data();
  FSize = static_cast<int>(Text.size());
  FDepth = 0;
  FLimit = MaxDepth - kDepthMargin;
  FLastStringPos = -1;
  FLastStringEnd = -1;
  FConcatMemo.clear();
  FObjectMemo.clear();
  FPeak = 0;
  Object = TDirectObject();
  if (Start < 0 || Start > FSize) return TDirectResult::NoMatch;
  try {
    const int End = ObjectBody(Start, &Object);
    if (End == kFail) return TDirectResult::NoMatch;
    Object.End = End;
    return TDirectResult::Match;
  } catch (const TTooDeep&) {
    Object = TDirectObject();
    return TDirectResult::TooDeep;
  }
}

// --- Terminals and words ---------------------------------------------------------------------

int TFormDirectParser::Delim(int I) const {
  int J = I;
  while (J < FSize && IsDelim(static_cast<unsigned char>(FText[J]))) ++J;
  return J > I ? J : kFail;
}

// Literal characters of a rule match either letter case.
int TFormDirectParser::Word(int I, std::string_view LowerWord) const {
  for (const char C : LowerWord) {
    if (LowerAscii(At(I)) != static_cast<unsigned char>(C)) return kFail;
    ++I;
  }
  return I;
}

int TFormDirectParser::Name(int I) {
  // "<*char><*chars_or_digits>|<*char>"
  if (!IsNameStart(At(I))) return kFail;
  ++I;
  while (IsNameChar(At(I))) ++I;
  return I;
}

int TFormDirectParser::Digits(int I) const {
  int J = I;
  while (IsDigit(At(J))) ++J;
  return J > I ? J : kFail;
}

int TFormDirectParser::Hexs(int I) {
  int J = I;
  while (IsHex(At(J))) ++J;
  return J > I ? J : kFail;
}

// --- Numbers ---------------------------------------------------------------------------------

int TFormDirectParser::Int(int I) {
  // "-<*digits>|+<*digits>|<*digits>"
  TEnter Enter(*this, 1);
  if (At(I) == '-' || At(I) == '+') ++I;
  return Digits(I);
}

int TFormDirectParser::Number(int I) {
  // Per sign: "<*digits>e<int>", "<*digits>.<*digits>e<int>", "<*digits>.<*digits>",
  // "<*digits>"; the signed alternatives come first, and an unsigned one fails on a sign.
  TEnter Enter(*this, 2);
  if (At(I) == '-' || At(I) == '+') ++I;
  const int D = Digits(I);
  if (D == kFail) return kFail;
  if (LowerAscii(At(D)) == 'e') {
    const int E = Int(D + 1);
    if (E != kFail) return E;
  }
  if (At(D) == '.') {
    const int F = Digits(D + 1);
    if (F != kFail) {
      if (LowerAscii(At(F)) == 'e') {
        const int E = Int(F + 1);
        if (E != kFail) return E;
      }
      return F;
    }
  }
  return D;
}

int TFormDirectParser::NumericDate(int I) {
  // "<*digits>d"
  TEnter Enter(*this, 1);
  const int D = Digits(I);
  return D == kFail ? kFail : Word(D, "d");
}

// --- Strings ---------------------------------------------------------------------------------

int TFormDirectParser::String(int I) {
  // "'<*symbols>'<string>|'<*symbols>'|''<string>|''|<bytes><string>|<bytes>": a run of quoted
  // pieces (no NUL inside) and "#n" codes; each piece is one more nested rule call.
  if (I == FLastStringPos) {
    // As deep as the scan it stands for.
    Deeper(3 + FLastStringPieces);
    FDepth -= 3 + FLastStringPieces;
    return FLastStringEnd;
  }
  TEnter Enter(*this, 3);
  int K = I;
  int Pieces = 0;
  for (;;) {
    if (At(K) == '\'') {
      int J = K + 1;
      while (J < FSize && FText[J] != '\'' && FText[J] != '\0') ++J;
      if (At(J) != '\'') break;
      K = J + 1;
    } else if (At(K) == '#') {
      // "<byte><bytes>|<byte>", "<byte>-#<*digits>"
      const int D = Digits(K + 1);
      if (D == kFail) break;
      K = D;
    } else {
      break;
    }
    ++Pieces;
    Deeper(1);
  }
  FDepth -= Pieces;
  const int Result = Pieces > 0 ? K : kFail;
  FLastStringPos = I;
  FLastStringEnd = Result;
  FLastStringPieces = Pieces;
  return Result;
}

int TFormDirectParser::String2(int I) {
  // With leading blanks only a concatenation matches ("<*delim><string>...+<string2>"); without
  // them a concatenation, else the plain "<string>".
  TEnter Enter(*this, 2);
  if (IsDelim(At(I))) {
    const int B = String(Delim(I));
    return B == kFail ? kFail : Concat(B);
  }
  const int B = String(I);
  if (B == kFail) return kFail;
  const int R = Concat(B);
  return R != kFail ? R : B;
}

int TFormDirectParser::Concat(int B) {
  // After a string: "<*delim>+<string2>", "<*delim>+<*delim><string2>" (or the same without the
  // first blanks).
  const int C = IsDelim(At(B)) ? Delim(B) : B;
  if (At(C) != '+') return kFail;
  if (const auto It = FConcatMemo.find(C); It != FConcatMemo.end()) return It->second;
  int R = String2(C + 1);
  if (R == kFail && IsDelim(At(C + 1))) R = String2(Delim(C + 1));
  FConcatMemo[C] = R;
  return R;
}

// --- Lists -----------------------------------------------------------------------------------

template <TFormDirectParser::TRuleFn Item>
int TFormDirectParser::PairList(int I) {
  // "<x><*delim><x><*delim><list>|<x><*delim><x>|<x><*delim>|<x>"
  TEnter Enter(*this, 1);
  const int A = (this->*Item)(I);
  if (A == kFail) return kFail;
  const int B = Delim(A);
  if (B == kFail) return A;
  const int C = (this->*Item)(B);
  if (C == kFail) return B;
  const int D = Delim(C);
  if (D != kFail) {
    const int E = PairList<Item>(D);
    if (E != kFail) return E;
  }
  return C;
}

template <TFormDirectParser::TRuleFn Item, TFormDirectParser::TRuleFn List>
int TFormDirectParser::ParenList(int I) {
  // "(<x><*delim><list><*delim>)", "(<x><*delim><list>)", "(<x><*delim>)", "(<x>)", the same
  // four after "(<*delim>", then "(<*delim><*delim>)" (never matches: blanks are taken whole),
  // "(<*delim>)", "()".
  if (At(I) != '(') return kFail;
  TEnter Enter(*this, 2);
  const auto AfterFirst = [this](int A) {
    const int B = Delim(A);
    if (B != kFail) {
      const int C = (this->*List)(B);
      if (C != kFail) {
        const int D = Delim(C);
        if (D != kFail && At(D) == ')') return D + 1;
        if (At(C) == ')') return C + 1;
      }
      if (At(B) == ')') return B + 1;
    }
    return At(A) == ')' ? A + 1 : kFail;
  };
  const int P = I + 1;
  int A = (this->*Item)(P);
  if (A != kFail) {
    const int R = AfterFirst(A);
    if (R != kFail) return R;
  }
  const int Q = Delim(P);
  if (Q != kFail) {
    A = (this->*Item)(Q);
    if (A != kFail) {
      const int R = AfterFirst(A);
      if (R != kFail) return R;
    }
    if (At(Q) == ')') return Q + 1;
  }
  return At(P) == ')' ? P + 1 : kFail;
}

template <char Open, char Close, TFormDirectParser::TRuleFn Item, TFormDirectParser::TRuleFn List>
int TFormDirectParser::BracketList(int I) {
  // "<o><c>", "<o><x><c>", "<o><x><*delim><c>", "<o><x><*delim><list><c>",
  // "<o><x><*delim><list><*delim><c>", then "<o><*delim><c>" and the four with "<o><*delim>"
  // before the first item; "<o><*delim><*delim><c>" never matches.
  if (At(I) != Open) return kFail;
  TEnter Enter(*this, 2);
  const auto AfterFirst = [this](int A) {
    if (At(A) == Close) return A + 1;
    const int B = Delim(A);
    if (B == kFail) return kFail;
    if (At(B) == Close) return B + 1;
    const int C = (this->*List)(B);
    if (C == kFail) return kFail;
    if (At(C) == Close) return C + 1;
    const int D = Delim(C);
    return D != kFail && At(D) == Close ? D + 1 : kFail;
  };
  const int P = I + 1;
  if (At(P) == Close) return P + 1;
  int A = (this->*Item)(P);
  if (A != kFail) {
    const int R = AfterFirst(A);
    if (R != kFail) return R;
  }
  const int Q = Delim(P);
  if (Q == kFail) return kFail;
  if (At(Q) == Close) return Q + 1;
  A = (this->*Item)(Q);
  return A == kFail ? kFail : AfterFirst(A);
}

int TFormDirectParser::Set(int I) {
  // "[]", "[<set_items>]", "[<set_items><*delim>]", "[<*delim>]", "[<*delim><set_items>]",
  // "[<*delim><set_items><*delim>]"
  if (At(I) != '[') return kFail;
  TEnter Enter(*this, 2);
  const int P = I + 1;
  const auto Close = [this](int A) {
    if (At(A) == ']') return A + 1;
    const int B = Delim(A);
    return B != kFail && At(B) == ']' ? B + 1 : kFail;
  };
  if (At(P) == ']') return P + 1;
  const int A = SetItems(P);
  if (A != kFail) {
    const int R = Close(A);
    if (R != kFail) return R;
  }
  const int Q = Delim(P);
  if (Q == kFail) return kFail;
  if (At(Q) == ']') return Q + 1;
  const int B = SetItems(Q);
  return B == kFail ? kFail : Close(B);
}

int TFormDirectParser::SetItems(int I) {
  // "<name><*delim>,<set_items>", "<name><*delim>,<*delim><set_items>", "<name>,<set_items>",
  // "<name>,<*delim><set_items>", "<name>"
  TEnter Enter(*this, 2);
  const int A = Name(I);
  if (A == kFail) return kFail;
  const int C = IsDelim(At(A)) ? Delim(A) : A;
  if (At(C) == ',') {
    int R = SetItems(C + 1);
    if (R == kFail && IsDelim(At(C + 1))) R = SetItems(Delim(C + 1));
    if (R != kFail) return R;
  }
  return A;
}

int TFormDirectParser::ColItem(int I) {
  // "item<*delim><item_props>end"
  TEnter Enter(*this, 2);
  int P = Word(I, "item");
  if (P != kFail) P = Delim(P);
  if (P != kFail) P = ItemProps(P);
  return P == kFail ? kFail : Word(P, "end");
}

int TFormDirectParser::ItemProps(int I) {
  // "<*delim>", "<item_prop><*delim><item_props>", "<item_prop><*delim>"
  TEnter Enter(*this, 1);
  if (IsDelim(At(I))) return Delim(I);
  const int A = ItemProp(I);
  if (A == kFail) return kFail;
  const int B = Delim(A);
  if (B == kFail) return kFail;
  const int R = ItemProps(B);
  return R != kFail ? R : B;
}

int TFormDirectParser::ItemProp(int I) {
  // "<prop_name>=<value>", "<prop_name>=<*delim><value>", "<prop_name><*delim>=<value>",
  // "<prop_name><*delim>=<*delim><value>"
  TEnter Enter(*this, 2);
  const int A = PropName(I);
  if (A == kFail) return kFail;
  const int E = IsDelim(At(A)) ? Delim(A) : A;
  return At(E) == '=' ? ValueAfterEquals(E + 1) : kFail;
}

// --- Values ----------------------------------------------------------------------------------

int TFormDirectParser::Value(int I) {
  // "<strings>|<string>|<string2>|<set>|<numeric_date>|<numbers>|<number>|<name>.<name>|
  // <const>|<collection>|<binary>", each tried only where it can start.
  TEnter Enter(*this, 2);
  const int C = At(I);
  if (C == '(') {
    const int R = ParenList<&TFormDirectParser::String2, &TFormDirectParser::PairList<&TFormDirectParser::String2>>(I);
    return R != kFail ? R : ParenList<&TFormDirectParser::Number, &TFormDirectParser::PairList<&TFormDirectParser::Number>>(I);
  }
  if (C == '\'' || C == '#') return String(I);  // a string2 would begin with the same string
  if (IsDelim(C)) return String2(I);
  if (C == '[') return Set(I);
  if (IsDigit(C)) {
    const int R = NumericDate(I);
    return R != kFail ? R : Number(I);
  }
  if (C == '-' || C == '+') return Number(I);
  if (IsNameStart(C)) {
    const int A = Name(I);
    if (At(A) == '.') {
      const int B = Name(A + 1);
      if (B != kFail) return B;
    }
    return A;
  }
  if (C == '<')
    return BracketList<'<', '>', &TFormDirectParser::ColItem, &TFormDirectParser::PairList<&TFormDirectParser::ColItem>>(I);
  if (C == '{')
    return BracketList<'{', '}', &TFormDirectParser::Hexs, &TFormDirectParser::PairList<&TFormDirectParser::Hexs>>(I);
  return kFail;
}

// The value after "=": first right after it (a value with leading blanks), then after its
// blanks.
int TFormDirectParser::ValueAfterEquals(int I) {
  const int E = Value(I);
  return E == kFail && IsDelim(At(I)) ? Value(Delim(I)) : E;
}

// --- Objects ---------------------------------------------------------------------------------

int TFormDirectParser::PropName(int I) {
  // "<name>.<prop_name>|<name>": one nested call per part
  TEnter Enter(*this, 2);
  int A = Name(I);
  if (A == kFail) return kFail;
  int Parts = 1;
  while (At(A) == '.' && IsNameStart(At(A + 1))) {
    A = Name(A + 1);
    ++Parts;
  }
  Deeper(Parts);
  FDepth -= Parts;
  return A;
}

int TFormDirectParser::Prop(int I, TDirectSpan* NameSpan, TDirectSpan* ValueSpan) {
  // "<full_prop_name>=<prop_value><*delim>", "<full_prop_name>=<*delim><prop_value><*delim>",
  // "<full_prop_name><*delim>=<prop_value><*delim>",
  // "<full_prop_name><*delim>=<*delim><prop_value><*delim>"
  TEnter Enter(*this, 3);
  const int A = PropName(I);
  if (A == kFail) return kFail;
  const int Eq = IsDelim(At(A)) ? Delim(A) : A;
  if (At(Eq) != '=') return kFail;
  // Each try of the value must be followed by blanks; the first that is wins.
  int V = Eq + 1;
  int E = Value(V);
  int R = E == kFail ? kFail : Delim(E);
  if (R == kFail && IsDelim(At(Eq + 1))) {
    V = Delim(Eq + 1);
    E = Value(V);
    R = E == kFail ? kFail : Delim(E);
  }
  if (R == kFail) return kFail;
  if (NameSpan) *NameSpan = {I, A};
  if (ValueSpan) *ValueSpan = {V, E};
  return R;
}

int TFormDirectParser::Header(int I, TDirectObject* Object) {
  // "<keyword><*delim><obj_name>" then "<*delim>:" or ":", then "<obj_type>" or
  // "<*delim><obj_type>"; "<keyword>-object|inline|inherited"
  TEnter Enter(*this, 4);
  int K = Word(I, "object");
  if (K == kFail) K = Word(I, "inline");
  if (K == kFail) K = Word(I, "inherited");
  if (K == kFail) return kFail;
  const int A = Delim(K);
  if (A == kFail) return kFail;
  const int B = Name(A);
  if (B == kFail) return kFail;
  const int C = IsDelim(At(B)) ? Delim(B) : B;
  if (At(C) != ':') return kFail;
  int T = C + 1;
  int E = Name(T);
  if (E == kFail && IsDelim(At(T))) {
    T = Delim(T);
    E = Name(T);
  }
  if (E == kFail) return kFail;
  if (Object) {
    Object->Keyword = {I, K};
    Object->ObjName = {A, B};
    Object->ObjType = {T, E};
  }
  return E;
}

int TFormDirectParser::Object(int I) {
  // "<nested_obj>-<object>"
  TEnter Enter(*this, 2);
  // A nested object is tried again when the object around it fails and its empty-object
  // alternative is tried: once per level, which doubles per level without this memo. A hit
  // counts as deep as the parse it stands for.
  if (const auto It = FObjectMemo.find(I); It != FObjectMemo.end()) {
    Deeper(It->second.second);
    FDepth -= It->second.second;
    return It->second.first;
  }
  const int Base = FDepth;
  const int OuterPeak = FPeak;
  FPeak = FDepth;
  const int End = ObjectBody(I, nullptr);
  FObjectMemo[I] = {End, FPeak - Base};
  FPeak = std::max(OuterPeak, FPeak);
  return End;
}

int TFormDirectParser::ObjectBody(int I, TDirectObject* Object) {
  // "<obj_header><*delim><properties>end<*delim>", "<obj_header><*delim><properties>end",
  // "<obj_header><*delim><obj_end><*delim>", "<obj_header><*delim><obj_end>"; "<properties>"
  // is the loop below.
  TEnter Enter(*this, 2);
  const int H = Header(I, Object);
  if (H == kFail) return kFail;
  const int D = Delim(H);
  if (D == kFail) return kFail;
  int K = D;
  int Count = 0;
  for (;;) {
    // Each further element is one more nested "<properties>" call.
    TEnter Element(*this, 1);
    TDirectElement Found;
    int E = Prop(K, &Found.Name, &Found.Value);
    if (E == kFail) {
      E = this->Object(K);
      if (E == kFail) break;
      Found.Nested = true;
      Found.Whole = {K, E};
    }
    if (Object) Object->Elements.push_back(Found);
    K = E;
    ++Count;
    Deeper(1);
  }
  FDepth -= Count;
  int E = Count > 0 ? Word(K, "end") : kFail;
  if (E == kFail) {
    if (Object) Object->Elements.clear();
    E = Word(D, "end");
    if (E == kFail) return kFail;
  }
  return IsDelim(At(E)) ? Delim(E) : E;
}

}  // namespace vkr
