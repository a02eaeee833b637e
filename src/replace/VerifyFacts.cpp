#include "replace/VerifyFacts.h"

#include <algorithm>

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

bool IsLetter(char C) {
  const auto U = static_cast<unsigned char>(C);
  return (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U >= 128;
}

bool IsNameChar(char C) {
  return IsLetter(C) || (C >= '0' && C <= '9') || C == '_';
}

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

void TUnitReader::ReadIdent(size_t I) {
  const TSigToken& T = FT[I];
  if (IsSym(At(I + 1), '=') && IsWord(At(I + 2), "class")) ReadClass(I);
  if (!FMode.CompletionRules().DeclaringUnitOf(std::string(T.Text)).empty())
    FF.TargetClasses.push_back({std::string(T.Text), T.Line, FInterface});
  else if (IsSourceClass(FMode, T.Text))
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
    if (Q + 1 == K)
      for (const std::string& N : Names) D.Fields.emplace_back(N, std::string(At(Q).Text));
  }
  return IsSym(At(K), ';') ? K + 1 : K;
}

}  // namespace

bool IsSourceClass(const TComponentReplacer& Mode, std::string_view ClassName) {
  std::string New;
  if (Mode.FindClass(ClassName, New)) return true;
  const auto& Fields = Mode.CompletionRules().FieldClasses;
  return std::any_of(Fields.begin(), Fields.end(),
                     [&](const auto& P) { return SameText(P.first, ClassName); });
}

std::string ResourceForm(std::string_view Comment, const std::string& FileName) {
  const std::string U = UpperCase(Comment);
  if (U.rfind("{$R ", 0) != 0 && U.rfind("{$RESOURCE ", 0) != 0) return {};
  // As the conversion reads it: a name of letters, digits and "_" before ".dfm" or ".nfm",
  // or "*" for the unit's own name.
  const size_t Dot = U.rfind('.');
  if (Dot == std::string::npos || U.size() - Dot - 1 < 3) return {};
  const std::string Ext = U.substr(Dot, 4);
  if (Ext != ".DFM" && Ext != ".NFM") return {};
  if (Dot + 4 < U.size() && IsLetter(U[Dot + 4])) return {};
  if (Dot > 0 && U[Dot - 1] == '*') {
    if (Dot < 2 || U[Dot - 2] != ' ') return {};
    return ChangeFileExt(FileName, Ext);
  }
  size_t Start = Dot;
  while (Start > 0 && IsNameChar(Comment[Start - 1])) --Start;
  if (Start == Dot) return {};
  return JoinPath(ExtractFileDir(FileName), std::string(Comment.substr(Start, Dot - Start)) +
                                                std::string(Comment.substr(Dot, 4)));
}

TUnitFacts ReadUnitFacts(const std::string& FileName, const std::string& Text,
                         const TComponentReplacer& Mode) {
  TUnitFacts F;
  F.FileName = FileName;
  TPasParser Parser(Text);
  const std::vector<TSigToken> T = Tokens(Parser, [&](std::string_view Comment) {
    std::string Form = ResourceForm(Comment, FileName);
    if (!Form.empty()) F.Forms.push_back(std::move(Form));
  });
  TUnitReader(T, Mode, F).Read();
  return F;
}

TFormFacts ReadFormFacts(const std::string& FileName, const std::string& Text) {
  TFormFacts F;
  F.FileName = FileName;
  TPasParser Parser(Text);
  const std::vector<TSigToken> T = Tokens(Parser, [](std::string_view) {});
  std::vector<int> Open;  // objects and collection items (-2) open, innermost last
  auto At = [&](size_t I) { return I < T.size() ? T[I] : TSigToken{}; };
  for (size_t I = 0; I < T.size(); ++I) {
    const int Code = T[I].Code;
    if (Code == kwObject || Code == kwInherited || Code == kwInline) {
      TFormObjectFacts O{LowerCase(T[I].Text), {}, {}, T[I].Line, -1, false};
      for (auto It = Open.rbegin(); It != Open.rend() && O.Parent < 0; ++It)
        if (*It >= 0) O.Parent = *It;
      if (At(I + 1).Code == tkIdent && IsSym(At(I + 2), ':') && At(I + 3).Code == tkIdent) {
        O.Name = std::string(T[I + 1].Text);
        O.ClassName = std::string(T[I + 3].Text);
        I += 3;
      } else if (At(I + 1).Code == tkIdent) {
        O.ClassName = std::string(T[++I].Text);
      }
      Open.push_back(static_cast<int>(F.Objects.size()));
      F.Objects.push_back(std::move(O));
    } else if (Code == kwItem) {
      Open.push_back(-2);
    } else if (Code == kwEnd) {
      if (!Open.empty()) Open.pop_back();
    } else if (Code == tkIdent && !Open.empty() && Open.back() >= 0 && I > 0 &&
               T[I - 1].Line < T[I].Line && SameText(T[I].Text, "Connection") &&
               IsSym(At(I + 1), '=')) {
      // A property is the first thing on its line; a value named Connection is not.
      F.Objects[Open.back()].HasConnection = true;
    }
  }
  return F;
}

}  // namespace vkr
