#include "replace/VerifyFacts.h"

#include <algorithm>
#include <deque>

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

// The significant tokens of Text; the comments go to OnComment with their line.
template <typename F>
std::vector<TSigToken> Tokens(TPasParser& Parser, F&& OnComment) {
  std::vector<TSigToken> T;
  int Line = 1;
  for (int Code = Parser.GetNext(); Code != tkEnd; Code = Parser.GetNext()) {
    const std::string_view Tok = Parser.Token();
    if (Code == tkComment)
      OnComment(Tok);
    else if (Code != tkBlank)
      T.push_back({Code, Tok, Line});
    Line += static_cast<int>(std::count(Tok.begin(), Tok.end(), '\n'));
  }
  return T;
}

// The significant tokens of a scanner read as they are asked for, a few ahead.
class TTokenStream {
 public:
  explicit TTokenStream(TPasParser& Parser) : FParser(Parser) {}
  // The token K places ahead; the end token past the end.
  const TSigToken& At(size_t K) {
    while (FBuf.size() <= K) Fill();
    return FBuf[K];
  }
  void Pop(size_t N = 1) {
    At(N - 1);
    FBuf.erase(FBuf.begin(), FBuf.begin() + static_cast<std::ptrdiff_t>(N));
  }

 private:
  void Fill() {
    for (;;) {
      const int Code = FParser.GetNext();
      const std::string_view Tok = FParser.Token();
      const int Line = FLine;
      FLine += static_cast<int>(std::count(Tok.begin(), Tok.end(), '\n'));
      if (Code != tkBlank && Code != tkComment) {
        FBuf.push_back({Code, Tok, Line});
        return;
      }
    }
  }

  TPasParser& FParser;
  std::deque<TSigToken> FBuf;
  int FLine = 1;
};

// Reads the facts of one unit from its significant tokens.
class TUnitReader {
 public:
  TUnitReader(const std::vector<TSigToken>& T, const TComponentReplacer& Mode, TUnitFacts& F)
      : FT(T), FMode(Mode), FF(F) {}
  void Read();

 private:
  const TSigToken& At(size_t I) const { return I < FT.size() ? FT[I] : FEnd; }
  std::string DottedName(size_t& I) const;
  size_t ReadUses(size_t I);
  void ReadIdent(size_t I);
  void ReadClass(size_t I);
  size_t ReadMember(size_t K, int& Nest, TClassDecl& D) const;
  bool IsTargetClass(std::string_view Name) const;
  bool IsFieldBase(std::string_view Name) const;

  const std::vector<TSigToken>& FT;
  const TComponentReplacer& FMode;
  TUnitFacts& FF;
  TSigToken FEnd;
  bool FInterface = false;
};

// The dotted name starting at I; I ends on its last part.
std::string TUnitReader::DottedName(size_t& I) const {
  std::string Name(At(I).Text);
  while (IsSym(At(I + 1), '.') && At(I + 2).Code == tkIdent) {
    Name += '.';
    Name += At(I + 2).Text;
    I += 2;
  }
  return Name;
}

void TUnitReader::Read() {
  for (size_t I = 0; I < FT.size(); ++I) {
    const TSigToken& T = FT[I];
    const bool Member = I > 0 && IsSym(FT[I - 1], '.');
    if (T.Code == kwUses) {
      I = ReadUses(I + 1);
    } else if (T.Code == tkIdent && !Member && I == 0 && SameText(T.Text, "unit")) {
      ++I;
      FF.UnitName = DottedName(I);
    } else if (T.Code == tkIdent && !Member && SameText(T.Text, "interface") &&
               !(I > 0 && IsSym(FT[I - 1], '='))) {  // not "IFoo = interface"
      FInterface = true;
    } else if (T.Code == tkIdent && !Member && SameText(T.Text, "implementation")) {
      FInterface = false;
    } else if (T.Code == tkIdent) {
      ReadIdent(I);
    }
  }
}

// Reads the clause whose first name is at I; returns the index of its ";".
size_t TUnitReader::ReadUses(size_t I) {
  for (; I < FT.size() && !IsSym(FT[I], ';'); ++I) {
    if (FT[I].Code != tkIdent) continue;
    if (IsWord(FT[I], "in") && At(I + 1).Code == tkString) {
      ++I;
      continue;
    }
    FF.Uses.push_back({DottedName(I), FInterface});
  }
  return I;
}

// Every identifier is asked: lengths first, since few have a target class's length.
bool TUnitReader::IsTargetClass(std::string_view Name) const {
  for (const auto& [Class, Unit] : FMode.CompletionRules().DeclaringUnits)
    if (Class.size() == Name.size() && SameText(Class, Name)) return true;
  return false;
}

// A class the field classes become (TStringField for TIBStringField).
bool TUnitReader::IsFieldBase(std::string_view Name) const {
  const auto& Fields = FMode.CompletionRules().FieldClasses;
  return std::any_of(Fields.begin(), Fields.end(),
                     [&](const auto& P) { return SameText(P.second, Name); });
}

void TUnitReader::ReadIdent(size_t I) {
  const TSigToken& T = FT[I];
  if (IsSym(At(I + 1), '=') && IsWord(At(I + 2), "class")) ReadClass(I);
  if (IsTargetClass(T.Text)) {
    // The first place in each section is all the uses check needs.
    if (std::none_of(FF.TargetClasses.begin(), FF.TargetClasses.end(), [&](const TNamedClass& C) {
          return C.Interface == FInterface && SameText(C.Name, T.Text);
        }))
      FF.TargetClasses.push_back({std::string(T.Text), T.Line, FInterface});
  } else if (IsSourceClass(FMode, T.Text))
    FF.SourceClasses.push_back({std::string(T.Text), T.Line, FInterface});
  if (SameText(T.Text, "Connection") && I >= 2 && IsSym(FT[I - 1], '.') &&
      FT[I - 2].Code == tkIdent && IsSym(At(I + 1), ':') && IsSym(At(I + 2), '='))
    FF.ConnectionsAssigned.emplace_back(FT[I - 2].Text);
}

// A declaration "Name = class ..." at I: its parent and, unless it is a forward declaration or
// a class reference type, the fields of its body.
void TUnitReader::ReadClass(size_t I) {
  size_t K = I + 3;
  if (IsWord(At(K), "of") || IsSym(At(K), ';')) return;
  while (IsWord(At(K), "sealed") || IsWord(At(K), "abstract")) ++K;
  TClassDecl D{std::string(FT[I].Text), {}, FT[I].Line, {}};
  if (IsSym(At(K), '(')) {
    size_t P = K + 1;
    if (At(P).Code == tkIdent) {
      DottedName(P);
      D.Parent = std::string(At(P).Text);
    }
    while (K < FT.size() && !IsSym(FT[K], ')')) ++K;
    ++K;
  }
  if (!IsSym(At(K), ';')) {
    int Nest = 0;
    while (K < FT.size()) {
      if (FT[K].Code == kwEnd && Nest == 0) break;
      K = ReadMember(K, Nest, D);
    }
  }
  FF.Classes.push_back(std::move(D));
}

// Reads the member of a class body that starts at K; returns where the next one starts. Nest
// counts the records and nested classes open, whose fields are not the class's own.
size_t TUnitReader::ReadMember(size_t K, int& Nest, TClassDecl& D) const {
  while (IsVisibilityWord(At(K).Text) && At(K).Code == tkIdent) ++K;
  if (At(K).Code == kwEnd) {
    --Nest;
    return IsSym(At(K + 1), ';') ? K + 2 : K + 1;
  }
  const size_t Start = K;
  int Paren = 0;
  for (; K < FT.size(); ++K) {
    const TSigToken& T = FT[K];
    if (IsSym(T, '(') || IsSym(T, '[')) ++Paren;
    if (IsSym(T, ')') || IsSym(T, ']')) --Paren;
    if (Paren > 0) continue;
    if (IsSym(T, ';') || T.Code == kwEnd) break;
    if (IsWord(T, "record") || (IsWord(T, "class") && K > 0 && IsSym(FT[K - 1], '='))) {
      ++Nest;
      return K + 1;
    }
  }
  if (Nest > 0 || At(Start).Code != tkIdent || IsMemberWord(At(Start).Text))
    return IsSym(At(K), ';') ? K + 1 : K;
  // "A, B: TType" up to K.
  std::vector<std::string> Names;
  size_t P = Start;
  for (; P < K && At(P).Code == tkIdent; P += 2) {
    Names.emplace_back(At(P).Text);
    if (!IsSym(At(P + 1), ',')) break;
  }
  if (IsSym(At(P + 1), ':') && At(P + 2).Code == tkIdent) {
    size_t Q = P + 2;
    DottedName(Q);
    // A field of a class the conversion never touches cannot disagree with its form because of
    // the conversion; leaving it out keeps the facts of a large tree small.
    if (Q + 1 == K &&
        (IsTargetClass(At(Q).Text) || IsSourceClass(FMode, At(Q).Text) || IsFieldBase(At(Q).Text)))
      for (const std::string& N : Names) D.Fields.emplace_back(N, std::string(At(Q).Text));
  }
  return IsSym(At(K), ';') ? K + 1 : K;
}

}  // namespace

bool IsClassOfInterest(const TComponentReplacer& Mode, std::string_view ClassName) {
  const TCompletionRules& R = Mode.CompletionRules();
  if (IsSourceClass(Mode, ClassName)) return true;
  for (const auto& [Class, Unit] : R.DeclaringUnits)
    if (Class.size() == ClassName.size() && SameText(Class, ClassName)) return true;
  return std::any_of(R.FieldClasses.begin(), R.FieldClasses.end(),
                     [&](const auto& P) { return SameText(P.second, ClassName); });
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
  if (Mode.FindClass(ClassName, New)) return true;
  const auto& Fields = Mode.CompletionRules().FieldClasses;
  return std::any_of(Fields.begin(), Fields.end(),
                     [&](const auto& P) { return SameText(P.first, ClassName); });
}

TUnitFacts ReadUnitFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer& Mode) {
  TUnitFacts F;
  F.FileName = FileName;
  TPasParser Parser{TTextView{Text}};  // the caller's text, not a copy
  const std::vector<TSigToken> T = Tokens(Parser, [&](std::string_view Comment) {
    std::string Form = ResourceForm(Comment, FileName);
    if (!Form.empty()) F.Forms.push_back(std::move(Form));
  });
  TUnitReader(T, Mode, F).Read();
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
      if (T.At(1).Code == tkIdent && IsSym(T.At(2), ':') && T.At(3).Code == tkIdent) {
        O.Name = std::string(T.At(1).Text);
        O.ClassName = std::string(T.At(3).Text);
        T.Pop(3);
      } else if (T.At(1).Code == tkIdent) {
        O.ClassName = std::string(T.At(1).Text);
        T.Pop(1);
      }
      // Objects of classes the conversion does not touch matter only as frames and as root.
      if (Mode && !F.Objects.empty() && O.Keyword != TObjectKeyword::Inline &&
          !IsClassOfInterest(*Mode, O.ClassName)) {
        Open.push_back(-3);
        continue;
      }
      Open.push_back(static_cast<int>(F.Objects.size()));
      F.Objects.push_back(std::move(O));
    } else if (Code == kwItem) {
      Open.push_back(-2);
    } else if (Code == kwEnd) {
      if (!Open.empty()) Open.pop_back();
    } else if (Code == tkIdent && !Open.empty() && Open.back() >= 0 && PrevLine > 0 &&
               PrevLine < T.At(0).Line && SameText(T.At(0).Text, "Connection") &&
               IsSym(T.At(1), '=')) {
      // A property is the first thing on its line; a value named Connection is not.
      F.Objects[Open.back()].HasConnection = true;
    }
  }
  F.Objects.shrink_to_fit();
  return F;
}

}  // namespace vkr
