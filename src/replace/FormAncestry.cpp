#include "replace/FormAncestry.h"

#include <algorithm>
#include <iterator>

#include "parsing/PasParser.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

// Chains of descendant forms and frames are short; a longer one is a cycle of declarations.
constexpr int kMaxHops = 64;

// The significant tokens of a text (blanks and comments passed over), with one token of
// look-back for a header that turned out shorter than expected.
class TTokens {
 public:
  // Reads the caller's text in place: a huge form is not copied to learn its tree.
  // Inline, when given, gets the first two identifiers after each INLINE keyword.
  explicit TTokens(std::string_view Text, std::vector<std::string>* Inline = nullptr)
      : FParser(TTextView{Text}), FInline(Inline) {}
  int Next() {
    if (FBack) {
      FBack = false;
      return FCode;
    }
    do FCode = FParser.GetNext();
    while (FCode == tkBlank || FCode == tkComment);
    FText = FParser.Token();
    if (FCode == kwInline) {
      FInlineIdents = 2;
    } else if (FCode == tkIdent && FInlineIdents > 0) {
      --FInlineIdents;
      if (FInline) FInline->push_back(UpperCase(FText));
    }
    return FCode;
  }
  void PutBack() { FBack = true; }
  // Views into the scanner's text, which stays as it is.
  std::string_view Token() const { return FText; }

 private:
  TPasParser FParser;
  int FCode = tkEnd;
  std::string_view FText;
  bool FBack = false;
  std::vector<std::string>* FInline;
  int FInlineIdents = 0;
};

// Reads an object header after its keyword: "Name: Type", or "Type" alone.
TFormHeader ReadHeader(TTokens& T, std::string_view Keyword) {
  TFormHeader H{LowerCase(Keyword), {}, {}};
  if (T.Next() != tkIdent) {
    T.PutBack();
    return H;
  }
  H.Name = T.Token();
  if (T.Next() != symColon) {
    T.PutBack();
    H.Type = std::move(H.Name);
    H.Name.clear();
    return H;
  }
  if (T.Next() == tkIdent)
    H.Type = T.Token();
  else
    T.PutBack();
  return H;
}

// The ancestor named after "class" ("(Vcl.Forms.TForm, IFoo)" gives "TForm"), or "".
std::string ReadAncestor(TTokens& T) {
  int C = T.Next();
  while (C == tkIdent && (SameText(T.Token(), "sealed") || SameText(T.Token(), "abstract")))
    C = T.Next();
  if (T.Token() != "(") return {};
  std::string Parent;
  for (C = T.Next(); C == tkIdent; C = T.Next()) {
    Parent = T.Token();
    if (T.Next() != symDot) break;
  }
  return T.Token() == ")" || T.Token() == "," ? Parent : std::string();
}

std::string KeyOf(std::span<const std::string> Names) {
  std::string Key;
  for (const std::string& N : Names) {
    if (!Key.empty()) Key += '.';
    Key += UpperCase(N);
  }
  return Key;
}

// The keywords an object is opened with, by number.
constexpr std::string_view kKeywords[] = {"object", "inherited", "inline"};

}  // namespace

void TFormAncestry::TObjectTable::Add(std::string_view Key, std::string_view Keyword,
                                      std::string_view Type) {
  if (FSlots.empty() || (FEntries.size() + 1) * 2 > FSlots.size()) Grow();
  const size_t Slot = SlotOf(Key);
  if (FSlots[Slot] != 0) return;
  std::uint32_t KeywordNumber = 0;
  while (KeywordNumber + 1 < std::size(kKeywords) && kKeywords[KeywordNumber] != Keyword)
    ++KeywordNumber;
  const auto [Number, New] =
      FTypeNumbers.try_emplace(std::string(Type), static_cast<std::uint32_t>(FTypes.size()));
  if (New) FTypes.emplace_back(Type);
  FEntries.push_back(
      {FKeys.size(), static_cast<std::uint32_t>(Key.size()), Number->second << 2 | KeywordNumber});
  FKeys.append(Key);
  FSlots[Slot] = static_cast<std::uint32_t>(FEntries.size());
}

bool TFormAncestry::TObjectTable::Find(std::string_view Key, TObjectInfo& Info) const {
  if (FSlots.empty()) return false;
  const std::uint32_t At = FSlots[SlotOf(Key)];
  if (At == 0) return false;
  const TEntry& E = FEntries[At - 1];
  Info.Keyword = kKeywords[E.Kind & 3];
  Info.Type = FTypes[E.Kind >> 2];
  return true;
}

size_t TFormAncestry::TObjectTable::SlotOf(std::string_view Key) const {
  const size_t Mask = FSlots.size() - 1;
  for (size_t Slot = std::hash<std::string_view>()(Key) & Mask;; Slot = (Slot + 1) & Mask)
    if (FSlots[Slot] == 0 || KeyOf(FEntries[FSlots[Slot] - 1]) == Key) return Slot;
}

void TFormAncestry::TObjectTable::Grow() {
  FSlots.assign(std::max<size_t>(16, FSlots.size() * 2), 0);
  for (size_t I = 0; I < FEntries.size(); ++I)
    FSlots[SlotOf(KeyOf(FEntries[I]))] = static_cast<std::uint32_t>(I + 1);
}

void TFormAncestry::Clear() {
  FAncestors.clear();
  FForms.clear();
  FFormFiles.clear();
  FFormsByClass.clear();
}

void TFormAncestry::LearnUnit(std::string_view Text) {
  TTokens T(Text);
  // The last two significant tokens before the current one ("TChild" "=").
  int Code1 = tkEnd, Code2 = tkEnd;
  std::string_view Text1, Text2;
  for (int C = T.Next(); C != tkEnd; C = T.Next()) {
    if (C == tkIdent && SameText(T.Token(), "packed")) continue;
    if (C == tkIdent && Code1 == symEquals && Code2 == tkIdent && SameText(T.Token(), "class")) {
      const std::string Parent = ReadAncestor(T);
      if (!Parent.empty()) {
        auto [It, New] = FAncestors.try_emplace(UpperCase(Text2), Parent);
        if (!New && !SameText(It->second, Parent)) It->second.clear();
      }
      Code1 = Code2 = tkEnd;
      continue;
    }
    Code2 = Code1;
    Text2 = Text1;
    Code1 = C;
    Text1 = T.Token();
  }
}

void TFormAncestry::LearnForm(const std::string& FileName, std::string_view Text,
                              const TIsMapped& IsMapped) {
  if (FFormFiles.count(FileName)) return;
  TFormInfo F;
  if (ReadForm(FileName, Text, IsMapped, F)) AddForm(std::move(F));
}

void TFormAncestry::AddForm(TFormInfo&& F) {
  if (!FFormFiles.insert(F.FileName).second) return;
  FFormsByClass[UpperCase(F.Root.Type)].push_back(FForms.size());
  FForms.push_back(std::move(F));
}

bool TFormAncestry::ReadForm(const std::string& FileName, std::string_view Text,
                             const TIsMapped& IsMapped, TFormInfo& F) {
  F.FileName = FileName;
  TTokens T(Text, &F.InlineNames);
  std::vector<std::string> Path;  // names of the open objects below the root
  std::vector<bool> Open;         // per open block: it put a name on Path
  bool RootSeen = false;
  for (int C = T.Next(); C != tkEnd; C = T.Next()) {
    if (C == kwObject || C == kwInherited || C == kwInline) {
      const std::string_view Keyword = T.Token();
      TFormHeader H = ReadHeader(T, Keyword);
      if (!RootSeen) {
        F.Root = std::move(H);
        RootSeen = true;
        Open.push_back(false);
        continue;
      }
      Path.push_back(H.Name);
      // Controls and other objects of their own class are no one's ancestor object.
      if (H.Keyword != "object" || IsMapped(H.Type)) F.Objects.Add(KeyOf(Path), H.Keyword, H.Type);
      Open.push_back(true);
    } else if (C == kwItem) {
      Open.push_back(false);
    } else if (C == kwEnd && !Open.empty()) {
      if (Open.back()) Path.pop_back();
      Open.pop_back();
    }
  }
  return RootSeen;
}

void TFormAncestry::DropUnreachable() {
  // A lookup goes to the forms of an ancestor class a unit declares, or of the class of an
  // inline frame: of the rewritten form (its headers, which the inline names cover) or of a
  // form looked into (its objects, read from the same headers).
  std::unordered_set<std::string> Reached;
  for (const auto& [Class, Ancestor] : FAncestors) Reached.insert(UpperCase(Ancestor));
  for (const TFormInfo& F : FForms) Reached.insert(F.InlineNames.begin(), F.InlineNames.end());
  for (TFormInfo& F : FForms)
    if (!Reached.count(UpperCase(F.Root.Type))) F.Objects = TObjectTable();
}

TFormAncestry::TScope TFormAncestry::NextScope(std::span<const TFormHeader> Chain) const {
  TScope S;
  const size_t N = Chain.size();
  // Inside a frame the object comes from the frame's form; elsewhere from the form's ancestor.
  size_t From = 1;
  for (size_t I = N - 1; I-- > 1;) {
    if (SameText(Chain[I].Keyword, "inline")) {
      S.Class = Chain[I].Type;
      From = I + 1;
      break;
    }
  }
  if (From == 1) {
    // Units that disagree left "": no single ancestor.
    const auto It = FAncestors.find(UpperCase(Chain[0].Type));
    if (It != FAncestors.end()) S.Class = It->second;
  }
  for (size_t I = From; I < N; ++I) S.Path.push_back(Chain[I].Name);
  return S;
}

TAncestorAnswer TFormAncestry::Resolve(std::span<const TFormHeader> Chain,
                                       const TIsMapped& IsMapped) const {
  TAncestorAnswer A;
  if (Chain.size() < 2) return A;
  const TScope S = NextScope(Chain);
  if (S.Class.empty()) {
    A.AncestorClass = Chain[0].Type;
    return A;
  }
  return Lookup(S, IsMapped, 0);
}

TAncestorAnswer TFormAncestry::Lookup(const TScope& Scope, const TIsMapped& IsMapped,
                                      int Hops) const {
  TAncestorAnswer A;
  A.AncestorClass = Scope.Class;
  const auto Forms = FFormsByClass.find(UpperCase(Scope.Class));
  if (Forms == FFormsByClass.end()) {
    A.Kind = TAncestorKind::NoForm;
    return A;
  }
  if (Forms->second.size() > 1) {
    A.Kind = TAncestorKind::Ambiguous;
    return A;
  }
  const TFormInfo& G = FForms[Forms->second.front()];
  A.AncestorForm = G.FileName;
  A.Kind = TAncestorKind::NotConverted;
  TObjectInfo Rec;
  if (G.Objects.Find(KeyOf(Scope.Path), Rec) && Rec.Keyword != "inherited") {
    if (Rec.Keyword == "object" && IsMapped(std::string(Rec.Type)))
      A.Kind = TAncestorKind::Converted;
    return A;
  }
  // Inherited there too, or not written there at all: its definition is further up.
  if (Hops >= kMaxHops) return A;
  std::vector<TFormHeader> Chain{G.Root};
  for (size_t I = 0; I < Scope.Path.size(); ++I) {
    TObjectInfo P;
    if (!G.Objects.Find(KeyOf(std::span(Scope.Path).first(I + 1)), P)) {
      Chain.push_back({{}, Scope.Path[I], {}});
      continue;
    }
    // Below an object this form introduces, nothing comes from further up.
    if (P.Keyword == "object" && I + 1 < Scope.Path.size()) return A;
    Chain.push_back({std::string(P.Keyword), Scope.Path[I], std::string(P.Type)});
  }
  const TScope Next = NextScope(Chain);
  if (!Next.Class.empty() && Lookup(Next, IsMapped, Hops + 1).Kind == TAncestorKind::Converted)
    A.Kind = TAncestorKind::Converted;
  return A;
}

}  // namespace vkr
