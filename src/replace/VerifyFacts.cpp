#include "replace/VerifyFacts.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "parsing/PasParser.h"
#include "replace/Replacer.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

// A token that is no blank and no comment, with its line.
struct TSigToken {
  int Code = tkEnd;
  std::string_view Text;
  int Line = 0;
};

bool IsWord(const TSigToken& T, std::string_view Word) {
  return T.Code == tkIdent && SameText(T.Text, Word);
}

bool IsSym(const TSigToken& T, char C) {
  return T.Text.size() == 1 && T.Text[0] == C && T.Code != tkString && T.Code != tkIdent;
}

// Words that open a part of a class body that declares no field.
bool IsMemberWord(std::string_view W) {
  static constexpr std::string_view Words[] = {
      "procedure", "function", "constructor", "destructor", "property",
      "class",     "type",     "const",       "operator",
  };
  return std::any_of(std::begin(Words), std::end(Words),
                     [&](std::string_view M) { return SameText(W, M); });
}

// Words that may stand before a field without a ";" between them.
bool IsVisibilityWord(std::string_view W) {
  static constexpr std::string_view Words[] = {"private", "protected", "public", "published",
                                               "strict",  "automated", "var"};
  return std::any_of(std::begin(Words), std::end(Words),
                     [&](std::string_view M) { return SameText(W, M); });
}

// The significant tokens of a scanner read as they are asked for, a few ahead, with the two
// taken last still at hand; the comments passed go to OnComment, when set.
class TTokenStream {
 public:
  explicit TTokenStream(TPasParser& Parser, int Line = 1) : FParser(Parser), FLine(Line) {}
  // The token K places ahead; the end token past the end. A copy: the buffer may grow.
  TSigToken At(size_t K) {
    if (K >= FCount) FillTo(K);
    return FRing[(FHead + K) & (FRing.size() - 1)];
  }
  // The token taken K places back (1: the last, 2: the one before); an end token before the
  // first.
  const TSigToken& Back(size_t K) const { return FTaken[K - 1]; }
  // No token taken yet.
  bool AtStart() const { return !FTakenAny; }
  void Pop(size_t N = 1) {
    if (N == 0) return;
    if (N > FCount) FillTo(N - 1);
    for (size_t I = 0; I < N; ++I) {
      FTaken[1] = FTaken[0];
      FTaken[0] = FRing[FHead];
      FHead = (FHead + 1) & (FRing.size() - 1);
      --FCount;
    }
    FTakenAny = true;
  }

  std::function<void(std::string_view)> OnComment;

 private:
  // Kept out of line: At and Pop are called for every token and mostly find it read already.
  [[gnu::noinline]] void FillTo(size_t K) {
    while (FCount <= K) {
      if (FCount == FRing.size()) Grow();
      FRing[(FHead + FCount) & (FRing.size() - 1)] = Next();
      ++FCount;
    }
  }

  TSigToken Next() {
    for (;;) {
      const int Code = FParser.GetNext();
      const std::string_view Tok = FParser.Token();
      const int Line = FLine;
      // Only blanks and comments hold line breaks (a string literal ends before one).
      if (Code == tkBlank || Code == tkComment)
        FLine += static_cast<int>(std::count(Tok.begin(), Tok.end(), '\n'));
      if (Code == tkComment && OnComment) OnComment(Tok);
      if (Code != tkBlank && Code != tkComment) return {Code, Tok, Line};
    }
  }

  // Doubles the ring (a field declaration may be read far ahead), keeping the order.
  void Grow() {
    std::vector<TSigToken> Wider(FRing.size() * 2);
    for (size_t I = 0; I < FCount; ++I) Wider[I] = FRing[(FHead + I) & (FRing.size() - 1)];
    FRing = std::move(Wider);
    FHead = 0;
  }

  TPasParser& FParser;
  std::vector<TSigToken> FRing = std::vector<TSigToken>(16);  // a power of two of slots
  size_t FHead = 0;                                           // the slot of At(0)
  size_t FCount = 0;                                          // tokens read ahead
  TSigToken FTaken[2];
  bool FTakenAny = false;
  int FLine;
};

// A token a field declaration is made of: a name, ",", ":", "." or its closing ";" or "end".
bool IsFieldPart(const TSigToken& T) {
  return T.Code == tkIdent || T.Code == kwEnd || IsSym(T, ',') || IsSym(T, ':') || IsSym(T, '.') ||
         IsSym(T, ';');
}

// Q on the first part of a dotted name moves to its last part.
void DottedEnd(TTokenStream& S, size_t& Q) {
  while (IsSym(S.At(Q + 1), '.') && S.At(Q + 2).Code == tkIdent) Q += 2;
}

// Reads the facts of one unit in one pass of its tokens. A class body is read for its fields
// by a second scanner started at the class's name, so that neither pass keeps more than a
// member's tokens: a huge form class declares millions of fields.
class TUnitReader {
 public:
  TUnitReader(std::string_view Text, const TComponentReplacer& Mode, TUnitFacts& F)
      : FText(Text), FMode(Mode), FF(F), FParser(TTextView{Text}), FT(FParser) {}
  // Comments go to F as the reading passes them.
  void OnComment(std::function<void(std::string_view)> F) { FT.OnComment = std::move(F); }
  void Read();

 private:
  std::string DottedName();
  void ReadUses();
  void ReadIdent();
  void ReadClass(const TSigToken& Name);
  void ReadMember(TTokenStream& B, int& Nest, TClassDecl& D) const;
  void ReadField(TTokenStream& B, size_t K, TClassDecl& D) const;

  std::string_view FText;
  const TComponentReplacer& FMode;
  TUnitFacts& FF;
  TPasParser FParser;  // the caller's text, not a copy
  TTokenStream FT;
  std::unique_ptr<TPasParser> FBodyParser;  // made at the first class body
  bool FInterface = false;
};

// The dotted name at the stream's head, taken up to its last part.
std::string TUnitReader::DottedName() {
  std::string Name(FT.At(0).Text);
  while (IsSym(FT.At(1), '.') && FT.At(2).Code == tkIdent) {
    Name += '.';
    Name += FT.At(2).Text;
    FT.Pop(2);
  }
  return Name;
}

void TUnitReader::Read() {
  for (; FT.At(0).Code != tkEnd; FT.Pop()) {
    const TSigToken& T = FT.At(0);
    const bool Member = IsSym(FT.Back(1), '.');
    if (T.Code == kwUses) {
      FT.Pop();
      ReadUses();
    } else if (T.Code == tkIdent && !Member && FT.AtStart() && SameText(T.Text, "unit")) {
      FT.Pop();
      FF.UnitName = DottedName();
    } else if (T.Code == tkIdent && !Member && SameText(T.Text, "interface") &&
               !IsSym(FT.Back(1), '=')) {  // not "IFoo = interface"
      FInterface = true;
    } else if (T.Code == tkIdent && !Member && SameText(T.Text, "implementation")) {
      FInterface = false;
    } else if (T.Code == tkIdent) {
      ReadIdent();
    }
  }
}

// Reads the clause whose first name is at the head; stops on its ";".
void TUnitReader::ReadUses() {
  for (; FT.At(0).Code != tkEnd && !IsSym(FT.At(0), ';'); FT.Pop()) {
    if (FT.At(0).Code != tkIdent) continue;
    if (IsWord(FT.At(0), "in") && FT.At(1).Code == tkString) {
      FT.Pop();
      continue;
    }
    FF.Uses.push_back({DottedName(), FInterface});
  }
}

void TUnitReader::ReadIdent() {
  const TSigToken& T = FT.At(0);
  if (IsSym(FT.At(1), '=') && IsWord(FT.At(2), "class")) ReadClass(T);
  if (FMode.CompletionRules().IsTargetClass(T.Text)) {
    // The first place in each section is all the uses check needs.
    if (std::none_of(FF.TargetClasses.begin(), FF.TargetClasses.end(), [&](const TNamedClass& C) {
          return C.Interface == FInterface && SameText(C.Name, T.Text);
        }))
      FF.TargetClasses.push_back({std::string(T.Text), T.Line, FInterface});
  } else if (IsSourceClass(FMode, T.Text))
    FF.SourceClasses.push_back({std::string(T.Text), T.Line, FInterface});
  if (SameText(T.Text, "Connection") && IsSym(FT.Back(1), '.') && FT.Back(2).Code == tkIdent &&
      IsSym(FT.At(1), ':') && IsSym(FT.At(2), '='))
    FF.ConnectionsAssigned.emplace_back(FT.Back(2).Text);
}

// A declaration "Name = class ..." at Name: its parent and, unless it is a forward declaration
// or a class reference type, the fields of its body.
void TUnitReader::ReadClass(const TSigToken& Name) {
  if (!FBodyParser) FBodyParser = std::make_unique<TPasParser>(TTextView{FText});
  FBodyParser->Seek(static_cast<size_t>(Name.Text.data() - FText.data()));
  TTokenStream B(*FBodyParser, Name.Line);
  B.Pop(3);  // "Name = class"
  if (IsWord(B.At(0), "of") || IsSym(B.At(0), ';')) return;
  while (IsWord(B.At(0), "sealed") || IsWord(B.At(0), "abstract")) B.Pop();
  TClassDecl D{std::string(Name.Text), {}, Name.Line, {}};
  if (IsSym(B.At(0), '(')) {
    if (B.At(1).Code == tkIdent) {
      size_t P = 1;
      DottedEnd(B, P);
      D.Parent = std::string(B.At(P).Text);
    }
    while (B.At(0).Code != tkEnd && !IsSym(B.At(0), ')')) B.Pop();
    B.Pop();
  }
  if (!IsSym(B.At(0), ';')) {
    int Nest = 0;
    while (B.At(0).Code != tkEnd && !(B.At(0).Code == kwEnd && Nest == 0)) ReadMember(B, Nest, D);
  }
  D.Fields.ShrinkToFit();
  FF.Classes.push_back(std::move(D));
}

// Reads the member of a class body at B's head and takes it. Nest counts the records and
// nested classes open, whose fields are not the class's own.
void TUnitReader::ReadMember(TTokenStream& B, int& Nest, TClassDecl& D) const {
  while (B.At(0).Code == tkIdent && IsVisibilityWord(B.At(0).Text)) B.Pop();
  if (B.At(0).Code == kwEnd) {
    --Nest;
    B.Pop(IsSym(B.At(1), ';') ? 2 : 1);
    return;
  }
  // A field "A, B: TType" has no bracket, and besides its names, ",", ":" and "." at most one
  // other token; the tokens of any other member are let go as they are read.
  bool Keep = Nest == 0 && B.At(0).Code == tkIdent && !IsMemberWord(B.At(0).Text);
  int Paren = 0, Others = 0;
  size_t K = 0;
  for (; B.At(K).Code != tkEnd; Keep ? ++K : (B.Pop(), K = 0)) {
    const TSigToken& T = B.At(K);
    if (IsSym(T, '(') || IsSym(T, '[')) ++Paren;
    if (IsSym(T, ')') || IsSym(T, ']')) --Paren;
    if (Keep && (Paren > 0 || (!IsFieldPart(T) && ++Others > 1))) {
      Keep = false;
      B.Pop(K);
      K = 0;
    }
    if (Paren > 0) continue;
    if (IsSym(T, ';') || T.Code == kwEnd) break;
    if (IsWord(T, "record") || (IsWord(T, "class") && IsSym(K ? B.At(K - 1) : B.Back(1), '='))) {
      ++Nest;
      B.Pop(K + 1);
      return;
    }
  }
  if (Keep) ReadField(B, K, D);
  B.Pop(IsSym(B.At(K), ';') ? K + 1 : K);
}

// The member at B's head, up to K, as a field declaration "A, B: TType".
void TUnitReader::ReadField(TTokenStream& B, size_t K, TClassDecl& D) const {
  std::vector<std::string_view> Names;  // views into the text
  size_t P = 0;
  for (; P < K && B.At(P).Code == tkIdent; P += 2) {
    Names.push_back(B.At(P).Text);
    if (!IsSym(B.At(P + 1), ',')) break;
  }
  if (!IsSym(B.At(P + 1), ':') || B.At(P + 2).Code != tkIdent) return;
  size_t Q = P + 2;
  DottedEnd(B, Q);
  const std::string_view Class = B.At(Q).Text;
  // A field of a class the conversion never touches cannot disagree with its form because of
  // the conversion; leaving it out keeps the facts of a large tree small.
  if (Q + 1 == K && IsClassOfInterest(FMode, Class))
    for (const std::string_view N : Names) D.Fields.Add(N, Class);
}

}  // namespace

bool IsClassOfInterest(const TComponentReplacer& Mode, std::string_view ClassName) {
  const TCompletionRules& R = Mode.CompletionRules();
  return IsSourceClass(Mode, ClassName) || R.IsTargetClass(ClassName) || R.IsFieldBase(ClassName);
}

const char* KeywordText(TObjectKeyword Keyword) {
  switch (Keyword) {
    case TObjectKeyword::Inherited:
      return "inherited";
    case TObjectKeyword::Inline:
      return "inline";
    default:
      return "object";
  }
}

bool IsSourceClass(const TComponentReplacer& Mode, std::string_view ClassName) {
  std::string New;
  return Mode.FindClass(ClassName, New) || Mode.CompletionRules().IsFieldClass(ClassName);
}

TUnitFacts ReadUnitFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer& Mode) {
  TUnitFacts F;
  F.FileName = FileName;
  TUnitReader Reader(Text, Mode, F);
  Reader.OnComment([&](std::string_view Comment) {
    std::string Form = ResourceForm(Comment, FileName);
    if (!Form.empty()) F.Forms.push_back(std::move(Form));
  });
  Reader.Read();
  F.Classes.shrink_to_fit();
  return F;
}

TFormFacts ReadFormFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer* Mode) {
  TFormFacts F;
  F.FileName = FileName;
  TPasParser Parser{TTextView{Text}};  // the caller's text, not a copy
  TTokenStream T(Parser);
  std::vector<int> Open;  // objects and collection items (-2) open, innermost last
  int PrevLine = 0;       // the line of the last token taken
  for (; T.At(0).Code != tkEnd; PrevLine = T.At(0).Line, T.Pop()) {
    const int Code = T.At(0).Code;
    if (Code == kwObject || Code == kwInherited || Code == kwInline) {
      TFormObjectFacts O;
      O.Line = T.At(0).Line;
      O.Keyword = Code == kwObject      ? TObjectKeyword::Object
                  : Code == kwInherited ? TObjectKeyword::Inherited
                                        : TObjectKeyword::Inline;
      for (auto It = Open.rbegin(); It != Open.rend() && O.Parent < 0; ++It)
        if (*It >= 0) O.Parent = *It;
      // Views into the text until the object is known to be kept.
      if (T.At(1).Code == tkIdent && IsSym(T.At(2), ':') && T.At(3).Code == tkIdent) {
        O.Name = T.At(1).Text;
        O.ClassName = T.At(3).Text;
        T.Pop(3);
      } else if (T.At(1).Code == tkIdent) {
        O.ClassName = T.At(1).Text;
        T.Pop(1);
      }
      // Objects of classes the conversion does not touch matter only as frames and as root.
      if (Mode && !F.Objects.empty() && O.Keyword != TObjectKeyword::Inline &&
          !IsClassOfInterest(*Mode, O.ClassName)) {
        Open.push_back(-3);
        continue;
      }
      Open.push_back(static_cast<int>(F.Objects.size()));
      F.Objects.push_back(O);
    } else if (Code == kwItem) {
      Open.push_back(-2);
    } else if (Code == kwEnd) {
      if (!Open.empty()) Open.pop_back();
    } else if (Code == tkIdent && !Open.empty() && Open.back() >= 0 && PrevLine > 0 &&
               PrevLine < T.At(0).Line && SameText(T.At(0).Text, "Connection") &&
               IsSym(T.At(1), '=')) {
      // A property is the first thing on its line; a value named Connection is not.
      F.Objects.SetHasConnection(static_cast<size_t>(Open.back()));
    }
  }
  return F;
}

namespace {

// Blocks of a field list past its first: large enough to cost little, small enough that the
// unused end of the last one does not matter.
constexpr size_t kFieldBlock = size_t{1} << 20;

void PutNumber(std::string& Out, size_t N) {
  for (; N >= 0x80; N >>= 7) Out += static_cast<char>((N & 0x7F) | 0x80);
  Out += static_cast<char>(N);
}

size_t GetNumber(const std::string& In, size_t& Pos) {
  size_t N = 0;
  for (int Shift = 0;; Shift += 7) {
    const auto C = static_cast<unsigned char>(In[Pos++]);
    N |= static_cast<size_t>(C & 0x7F) << Shift;
    if (C < 0x80) return N;
  }
}

}  // namespace

std::string_view TTextStore::Add(std::string_view Text) {
  if (Text.empty()) return {};
  if (FBlocks.empty() || FUsed + Text.size() > FSize) {
    // Blocks double up to 1 MB: a small form takes a little, a huge one few blocks.
    FSize =
        std::max(Text.size(), std::min(FBlocks.empty() ? size_t{256} : FSize * 2, size_t{1} << 20));
    FBlocks.push_back(std::make_unique<char[]>(FSize));
    FUsed = 0;
  }
  char* At = FBlocks.back().get() + FUsed;
  std::copy(Text.begin(), Text.end(), At);
  FUsed += Text.size();
  return {At, Text.size()};
}

std::string_view TTextStore::Intern(std::string_view Text) {
  const auto It = FInterned.find(Text);
  if (It != FInterned.end()) return *It;
  const std::string_view Kept = Add(Text);
  FInterned.insert(Kept);
  return Kept;
}

void TFormObjectList::push_back(const TFormObjectFacts& O) {
  auto It = FClassNumbers.find(O.ClassName);
  if (It == FClassNumbers.end()) {
    // A key of the list's own: O's texts may be views into a text about to go.
    const std::string_view Kept = FTexts.Add(O.ClassName);
    It = FClassNumbers.emplace(Kept, static_cast<std::uint32_t>(FClasses.size())).first;
    FClasses.push_back(Kept);
  }
  const std::string_view Name = FTexts.Add(O.Name);
  FObjects.push_back(
      {Name.data(), static_cast<std::uint32_t>(Name.size()),
       It->second << 3 | static_cast<std::uint32_t>(O.Keyword) << 1 | (O.HasConnection ? 1u : 0u),
       O.Line, O.Parent});
}

TFormObjectFacts TFormObjectList::operator[](size_t I) const {
  const TPacked& P = FObjects[I];
  TFormObjectFacts O;
  O.Name = {P.Name, P.Size};
  O.ClassName = FClasses[P.Kind >> 3];
  O.Line = P.Line;
  O.Parent = P.Parent;
  O.Keyword = static_cast<TObjectKeyword>(P.Kind >> 1 & 3);
  O.HasConnection = (P.Kind & 1) != 0;
  return O;
}

void TFieldList::Add(std::string_view Name, std::string_view Class) {
  if (FLastClass >= FClasses.size() || FClasses[FLastClass] != Class) {
    const auto It = std::find(FClasses.begin(), FClasses.end(), Class);
    FLastClass = static_cast<size_t>(It - FClasses.begin());
    if (It == FClasses.end()) FClasses.emplace_back(Class);
  }
  if (FLast.size() <= FLastClass) FLast.resize(FLastClass + 1);
  std::string& Last = FLast[FLastClass];
  const size_t Max = std::min(Last.size(), Name.size());
  size_t Shared = 0;
  while (Shared < Max && Last[Shared] == Name[Shared]) ++Shared;
  const std::string_view Rest = Name.substr(Shared);
  // A field never spans two blocks; the first block grows as a string does, since most
  // classes have a few fields only.
  if (FChunks.empty() || FChunks.back().size() + Rest.size() + 30 > kFieldBlock) {
    FChunks.emplace_back();
    if (FChunks.size() > 1) FChunks.back().reserve(kFieldBlock);
  }
  std::string& Block = FChunks.back();
  PutNumber(Block, FLastClass);
  PutNumber(Block, Shared);
  PutNumber(Block, Rest.size());
  Block.append(Rest);
  Last.assign(Name);
  ++FCount;
}

void TFieldList::ShrinkToFit() {
  if (!FChunks.empty()) FChunks.back().shrink_to_fit();
  FChunks.shrink_to_fit();
  FClasses.shrink_to_fit();
  // A field added later shares nothing with the names before it: still read right.
  std::vector<std::string>().swap(FLast);
}

TFieldList::TIterator::TIterator(const TFieldList* List, size_t Chunk)
    : FList(List), FChunk(Chunk) {
  if (FChunk < FList->FChunks.size()) Decode();
}

void TFieldList::TIterator::Decode() {
  const std::string& Block = FList->FChunks[FChunk];
  size_t Pos = FPos;
  FClass = GetNumber(Block, Pos);
  const size_t Shared = GetNumber(Block, Pos);
  const size_t Size = GetNumber(Block, Pos);
  if (FNames.size() <= FClass) FNames.resize(FClass + 1);
  FNames[FClass].resize(Shared);
  FNames[FClass].append(Block, Pos, Size);
  FNext = Pos + Size;
}

TFieldList::value_type TFieldList::TIterator::operator*() const {
  return {FNames[FClass], FList->FClasses[FClass]};
}

TFieldList::TIterator& TFieldList::TIterator::operator++() {
  FPos = FNext;
  if (FPos == FList->FChunks[FChunk].size()) {
    ++FChunk;
    FPos = 0;
  }
  if (FChunk < FList->FChunks.size()) Decode();
  return *this;
}

bool operator==(const TFieldList& A, const std::vector<std::pair<std::string, std::string>>& B) {
  if (A.size() != B.size()) return false;
  auto It = B.begin();
  for (const auto& [Name, Class] : A) {
    if (Name != It->first || Class != It->second) return false;
    ++It;
  }
  return true;
}

}  // namespace vkr
