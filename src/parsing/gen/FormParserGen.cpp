// Writes the direct form parser: the rules of the form grammar (kFormGrammar) as C++ functions,
// prepared by the grammar engine itself. Built for the host and run by the build
// (cmake/FormParserGen.cmake), which compiles the output into vkr_parsing; the output is
// <build>/src/generated/FormDirectRules.cpp, with each rule's trial order and depth weight.
//   form_parser_gen <output.cpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "parsing/FormGrammar.h"
#include "parsing/LL1Parser.h"

// Note [direct parsing]
// The grammar engine spends most of a conversion trying alternatives character by character,
// with a snapshot of the parse state per rule call. Once the engine has prepared the grammar
// (empty alternatives removed, alternatives in trial order) every rule is a list of ordered
// alternatives whose first match wins, so a rule tried at a position always ends at the same
// position. The generated parser is one function per prepared rule, from a position to the end
// of its match (or -1), trying the alternatives in the engine's trial order. Exact liberties:
// - alternatives that share a prefix of items with the one tried before parse it once (a trie
//   in trial order): the prefix would match the same way again;
// - an item that cannot start at the current character (its start set, computed as the engine
//   does) is not tried;
// - a rule on a cycle of calls that could parse one position again and again is remembered per
//   position (see ChooseMemoRules), where the engine re-parses.
// Captures: the matches of the rules of kFormCaptures along the path that matched are kept in
// a trail; a path given up cuts the trail back to where the path's prefix ended.
// Depth: the engine fails a parse whose rule calls nest deeper than its bound. Every function
// counts its own depth D as the engine does (the start rule is 1) and, on entry, the deepest
// the engine's look-ahead over skipped alternatives could reach from there: its weight, one
// more than the first-item chain (FailDepth) of each rule it calls. A remembered result counts
// as deep as the parse it stands for. So the count is never below the engine's, and where it
// passes the bound the answer is TooDeep: the engine decides.

namespace vkr::gen {

namespace {

struct TItem {
  enum class TKind { Literal, Terminal, Nonterminal };
  TKind Kind = TKind::Literal;
  unsigned char Char = 0;
  std::string Name;
  bool operator==(const TItem&) const = default;
};

// A trie of a rule's alternatives in trial order; a node is the position after its item.
struct TNode {
  TItem Item;
  bool End = false;  // an alternative ends here
  std::vector<TNode> Children;
};

struct TRuleInfo {
  std::string Name;
  std::string Id;
  std::vector<std::string> Alternatives;  // in trial order
  TNode Trie;
  bool StartActive = false;  // Start holds every character a match can begin with
  TCharSet Start;
  int FailDepth = 0;  // nested calls of the engine's look-ahead (its first-item chain)
  int Weight = 0;
  bool Captures = false;  // a captured rule is reached from it
  int CaptureIndex = -1;  // its entry in kFormCaptures
  int Memo = -1;          // its number among the remembered rules
  bool Visited = false;
  bool Busy = false;
};

// The engine with the form grammar's own terminal, so that the prepared grammar and the
// terminal sets are the engine's.
class TGrammarReader : public TLL1Parser {
 public:
  TGrammarReader() : TLL1Parser(ParseStateClass()) {}
  void TerminalSet(const std::string& Name, TCharSet& Chars, bool& Single) {
    GetTerminalSet(Name, Chars, Single);
  }

 protected:
  void GetTerminalSet(const std::string& Name, TCharSet& Chars, bool& Single) override {
    if (Name != "<*delim>") return TLL1Parser::GetTerminalSet(Name, Chars, Single);
    Chars.reset();
    for (const char* C = kFormDelimChars; *C; ++C) Chars.set(static_cast<unsigned char>(*C));
    Single = false;
  }
};

[[noreturn]] void Fail(const std::string& Message) {
  throw EGrammarError("form_parser_gen: " + Message);
}

// Splits an alternative into items as the engine does ("<...>" without "<" or ">" inside is a
// reference; "<*...>" a built-in terminal).
std::vector<TItem> SplitItems(const std::string& Alt) {
  std::vector<TItem> Items;
  size_t I = 0;
  while (I < Alt.size()) {
    size_t Len = 0;
    if (Alt[I] == '<' && I + 1 < Alt.size() && Alt[I + 1] != '<' && Alt[I + 1] != '>') {
      for (size_t J = I + 1; J < Alt.size() && Alt[J] != '<'; ++J)
        if (Alt[J] == '>') {
          Len = J - I + 1;
          break;
        }
    }
    TItem Item;
    if (Len > 0) {
      Item.Name = Alt.substr(I, Len);
      Item.Kind = Alt[I + 1] == '*' ? TItem::TKind::Terminal : TItem::TKind::Nonterminal;
      I += Len;
    } else {
      Item.Char = static_cast<unsigned char>(Alt[I++]);
    }
    Items.push_back(std::move(Item));
  }
  return Items;
}

// Adds an alternative to the trie, sharing the prefix it has with the alternative before it.
void AddToTrie(TNode& Root, const std::vector<TItem>& Items) {
  TNode* Node = &Root;
  for (const TItem& Item : Items) {
    if (!Node->Children.empty() && !Node->Children.back().End &&
        Node->Children.back().Item == Item) {
      Node = &Node->Children.back();
      continue;
    }
    TNode Child;
    Child.Item = Item;
    Node->Children.push_back(std::move(Child));
    Node = &Node->Children.back();
  }
  TNode End;
  End.End = true;
  Node->Children.push_back(std::move(End));
}

std::string Identifier(const std::string& Name) {
  std::string Id;
  for (const char C : Name)
    if (std::isalnum(static_cast<unsigned char>(C)) || C == '_') Id += C;
  return Id;
}

// An alternative's text for a comment: unprintable characters as "\code".
std::string Printable(const std::string& Text) {
  std::string Result;
  for (const char C : Text) {
    const auto U = static_cast<unsigned char>(C);
    if (U >= 32 && U < 127 && C != '\\')
      Result += C;
    else
      Result += "\\" + std::to_string(U);
  }
  return Result;
}

class TGenerator {
 public:
  void Read();
  void Analyse();
  std::string Emit();

 private:
  TRuleInfo& Rule(const std::string& Name);
  void ComputeStart(TRuleInfo& R);
  bool FirstChars(const TItem& Item, TCharSet& Chars);
  void PruneDead(TNode& Node);
  int CallCount(const TNode& Node, const std::string& Callee, size_t From);
  void ComputeWeights();
  void ComputeCaptures();
  void ChooseMemoRules();
  std::vector<std::string> Callees(const TRuleInfo& R, const std::vector<bool>& Removed);
  int SetIndex(const TCharSet& Chars);
  void EmitRule(std::ostream& Out, TRuleInfo& R);
  void EmitWrappers(std::ostream& Out, const TRuleInfo& R, const std::string& Body);
  void EmitChildren(std::ostream& Out, const TRuleInfo& R, const TNode& Node,
                    const std::string& Pos, const std::string& Mark, int Indent);
  void EmitChild(std::ostream& Out, const TRuleInfo& R, const TNode& Child, const std::string& Pos,
                 int Indent);

  TGrammarReader FReader;
  std::vector<TRuleInfo> FRules;  // in the grammar's order
  std::map<std::string, size_t> FIndex;
  std::vector<TCharSet> FSets;
  int FMemoCount = 0;
  int FVars = 0;
};

void TGenerator::Read() {
  for (const char* Text : kFormGrammar) FReader.AddRule(Text);
  FReader.PrepareGrammar();
  for (const char* Text : kFormGrammar) {
    TRuleInfo R;
    const std::string Lower = LowerCase(Text);
    R.Name = Lower.substr(0, Lower.find('>') + 1);
    R.Id = Identifier(R.Name);
    R.Alternatives = *FReader.Alternatives(R.Name);
    for (const std::string& Alt : R.Alternatives) AddToTrie(R.Trie, SplitItems(Alt));
    FIndex[R.Name] = FRules.size();
    FRules.push_back(std::move(R));
  }
  for (const TRuleInfo& R : FRules)
    for (const std::string& Alt : R.Alternatives)
      for (const TItem& Item : SplitItems(Alt))
        if (Item.Kind == TItem::TKind::Nonterminal && !FIndex.count(Item.Name))
          Fail(R.Name + " refers to the undefined rule " + Item.Name);
  if (!FIndex.count(kFormStartRule)) Fail("no start rule");
}

TRuleInfo& TGenerator::Rule(const std::string& Name) {
  return FRules[FIndex.at(Name)];
}

// The characters an item's match can begin with; false when any character may do.
bool TGenerator::FirstChars(const TItem& Item, TCharSet& Chars) {
  Chars.reset();
  switch (Item.Kind) {
    case TItem::TKind::Literal:
      // Literals match either case; a rule's texts are lower case, so an upper case literal
      // (written as a code) never matches.
      if (Item.Char < 'A' || Item.Char > 'Z') Chars.set(Item.Char);
      if (Item.Char >= 'a' && Item.Char <= 'z') Chars.set(Item.Char - 32);
      return true;
    case TItem::TKind::Terminal: {
      bool Single = false;
      FReader.TerminalSet(Item.Name, Chars, Single);
      return true;
    }
    case TItem::TKind::Nonterminal: {
      TRuleInfo& Target = Rule(Item.Name);
      ComputeStart(Target);
      Chars = Target.Start;
      return Target.StartActive;
    }
  }
  return false;
}

// The start set and FailDepth of a rule, as the engine computes them (see note [start sets] in
// LL1Parser.cpp); a left recursive grammar is refused.
void TGenerator::ComputeStart(TRuleInfo& R) {
  if (R.Visited) {
    if (R.Busy) Fail(R.Name + " is left recursive");
    return;
  }
  R.Visited = R.Busy = true;
  R.StartActive = !R.Trie.Children.empty();
  for (const TNode& Child : R.Trie.Children) {
    if (Child.End) {
      R.StartActive = false;
      continue;
    }
    TCharSet Chars;
    if (!FirstChars(Child.Item, Chars)) R.StartActive = false;
    R.Start |= Chars;
    if (Child.Item.Kind == TItem::TKind::Nonterminal)
      R.FailDepth = std::max(R.FailDepth, Rule(Child.Item.Name).FailDepth + 1);
  }
  R.Busy = false;
}

// Drops the children that can never be reached or make no difference: those after an
// alternative that ends (it always matches), literals and terminals no character matches or
// that nothing can follow. A rule call stays: its depth counts.
void TGenerator::PruneDead(TNode& Node) {
  std::vector<TNode> Live;
  for (TNode& Child : Node.Children) {
    PruneDead(Child);
    TCharSet Chars;
    if (!Child.End && Child.Item.Kind != TItem::TKind::Nonterminal &&
        ((FirstChars(Child.Item, Chars) && Chars.none()) || Child.Children.empty()))
      continue;
    Live.push_back(std::move(Child));
    if (Live.back().End) break;
  }
  Node.Children = std::move(Live);
}

// The most calls of Callee one try of the node's children can make. A child whose first item
// cannot start where any later one can excludes them; so does one followed by the end of an
// alternative once its item matched.
int TGenerator::CallCount(const TNode& Node, const std::string& Callee, size_t From) {
  if (From >= Node.Children.size() || Node.Children[From].End) return 0;
  const TNode& Child = Node.Children[From];
  const int Call = Child.Item.Kind == TItem::TKind::Nonterminal && Child.Item.Name == Callee;
  const int Inner = CallCount(Child, Callee, 0);
  const int Rest = CallCount(Node, Callee, From + 1);
  TCharSet Chars, Later;
  if (!FirstChars(Child.Item, Chars)) Chars.set();
  for (size_t I = From + 1; I < Node.Children.size() && !Node.Children[I].End; ++I) {
    TCharSet Next;
    if (!FirstChars(Node.Children[I].Item, Next)) Next.set();
    Later |= Next;
  }
  if ((Chars & Later).none()) return std::max(Call + Inner, Rest);
  if (!Child.Children.empty() && Child.Children.back().End) return Call + std::max(Inner, Rest);
  return Call + Inner + Rest;
}

void TGenerator::ComputeWeights() {
  for (TRuleInfo& R : FRules) {
    const std::function<void(const TNode&)> Walk = [&](const TNode& Node) {
      for (const TNode& Child : Node.Children) {
        if (!Child.End && Child.Item.Kind == TItem::TKind::Nonterminal)
          R.Weight = std::max(R.Weight, Rule(Child.Item.Name).FailDepth + 1);
        Walk(Child);
      }
    };
    Walk(R.Trie);
  }
}

void TGenerator::ComputeCaptures() {
  for (size_t C = 0; C < std::size(kFormCaptures); ++C) {
    if (!FIndex.count(kFormCaptures[C].Rule))
      Fail(std::string("the captured rule ") + kFormCaptures[C].Rule + " is undefined");
    Rule(kFormCaptures[C].Rule).CaptureIndex = static_cast<int>(C);
  }
  for (TRuleInfo& R : FRules) R.Captures = R.CaptureIndex >= 0;
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (TRuleInfo& R : FRules)
      if (!R.Captures)
        for (const std::string& Callee : Callees(R, {}))
          if (Rule(Callee).Captures) R.Captures = Changed = true;
  }
}

// The rules R calls, without the removed ones and without R itself when one try of R calls
// itself at most once (a list: each call starts further on, which is linear).
std::vector<std::string> TGenerator::Callees(const TRuleInfo& R, const std::vector<bool>& Removed) {
  std::vector<std::string> Result;
  const std::function<void(const TNode&)> Walk = [&](const TNode& Node) {
    for (const TNode& Child : Node.Children) {
      if (!Child.End && Child.Item.Kind == TItem::TKind::Nonterminal) {
        const std::string& Name = Child.Item.Name;
        if (std::find(Result.begin(), Result.end(), Name) == Result.end() &&
            (Removed.empty() || !Removed[FIndex.at(Name)]) &&
            (Name != R.Name || CallCount(R.Trie, R.Name, 0) > 1))
          Result.push_back(Name);
      }
      Walk(Child);
    }
  };
  Walk(R.Trie);
  return Result;
}

// Without memory, a rule reached again at one position by two paths of calls is parsed again
// each time, and on a cycle of calls that doubles per turn. Remembering one rule of each cycle
// bounds every rule's parses per position. Chosen one at a time: of the rules on a cycle, the
// one with the fewest start characters (the least often tried), then the first in the grammar.
void TGenerator::ChooseMemoRules() {
  std::vector<bool> Removed(FRules.size(), false);
  for (;;) {
    std::vector<std::vector<size_t>> Edges(FRules.size());
    for (size_t I = 0; I < FRules.size(); ++I)
      if (!Removed[I])
        for (const std::string& Callee : Callees(FRules[I], Removed))
          Edges[I].push_back(FIndex.at(Callee));
    const auto Reaches = [&](size_t From, size_t To) {
      std::vector<bool> Seen(FRules.size(), false);
      std::vector<size_t> Stack = Edges[From];
      while (!Stack.empty()) {
        const size_t V = Stack.back();
        Stack.pop_back();
        if (V == To) return true;
        if (Seen[V]) continue;
        Seen[V] = true;
        Stack.insert(Stack.end(), Edges[V].begin(), Edges[V].end());
      }
      return false;
    };
    size_t Best = FRules.size();
    for (size_t I = 0; I < FRules.size(); ++I) {
      if (Removed[I] || !Reaches(I, I)) continue;
      if (Best == FRules.size()) {
        Best = I;
        continue;
      }
      if (!Reaches(I, Best) || !Reaches(Best, I)) continue;  // another cycle: a later turn
      const auto Size = [&](size_t V) {
        return FRules[V].StartActive ? FRules[V].Start.count() : 257;
      };
      if (Size(I) < Size(Best)) Best = I;
    }
    if (Best == FRules.size()) return;
    Removed[Best] = true;
    FRules[Best].Memo = FMemoCount++;
  }
}

void TGenerator::Analyse() {
  for (TRuleInfo& R : FRules) ComputeStart(R);
  for (TRuleInfo& R : FRules) PruneDead(R.Trie);
  ComputeWeights();
  ComputeCaptures();
  ChooseMemoRules();
}

int TGenerator::SetIndex(const TCharSet& Chars) {
  for (size_t I = 0; I < FSets.size(); ++I)
    if (FSets[I] == Chars) return static_cast<int>(I);
  FSets.push_back(Chars);
  return static_cast<int>(FSets.size()) - 1;
}

std::string Pad(int Indent) {
  return std::string(static_cast<size_t>(Indent) * 2, ' ');
}

void TGenerator::EmitChild(std::ostream& Out, const TRuleInfo& R, const TNode& Child,
                           const std::string& Pos, int Indent) {
  const std::string P = "P" + std::to_string(++FVars);
  const std::string In = Pad(Indent);
  const TItem& Item = Child.Item;
  std::string Open;
  if (Item.Kind == TItem::TKind::Literal) {
    const int C = Item.Char;
    Open = C >= 'a' && C <= 'z' ? "if ((At(" + Pos + ") | 0x20) == " + std::to_string(C) + ") {"
                                : "if (At(" + Pos + ") == " + std::to_string(C) + ") {";
    Open += "\n" + In + "  const int " + P + " = " + Pos + " + 1;";
  } else if (Item.Kind == TItem::TKind::Terminal) {
    TCharSet Chars;
    bool Single = false;
    FReader.TerminalSet(Item.Name, Chars, Single);
    const std::string Set = "kSet" + std::to_string(SetIndex(Chars));
    Open = Single
               ? "if (In(" + Set + ", " + Pos + ")) {\n" + In + "  const int " + P + " = " + Pos +
                     " + 1;"
               : "if (const int " + P + " = Scan(" + Set + ", " + Pos + "); " + P + " != kFail) {";
  } else {
    const TRuleInfo& Target = FRules[FIndex.at(Item.Name)];
    const std::string Call = "R_" + Target.Id + "(" + Pos + ", D + 1)";
    Open = "if (const int " + P + " = " +
           (Target.StartActive ? "In(kSet" + std::to_string(SetIndex(Target.Start)) + ", " + Pos +
                                     ") ? " + Call + " : kFail"
                               : Call) +
           "; " + P + " != kFail) {";
  }
  Out << In << Open << "  // "
      << Printable(Item.Name.empty() ? std::string(1, Item.Char) : Item.Name) << "\n";
  const std::string Mark = R.Captures && Child.Children.size() > 1 ? "M" + P : "";
  if (!Mark.empty()) Out << In << "  const size_t " << Mark << " = Mark();\n";
  EmitChildren(Out, R, Child, P, Mark, Indent + 1);
  Out << In << "}\n";
}

void TGenerator::EmitChildren(std::ostream& Out, const TRuleInfo& R, const TNode& Node,
                              const std::string& Pos, const std::string& Mark, int Indent) {
  bool First = true;
  for (const TNode& Child : Node.Children) {
    if (!First && !Mark.empty()) Out << Pad(Indent) << "Cut(" << Mark << ");\n";
    First = false;
    if (Child.End) {
      Out << Pad(Indent) << "return " << Pos << ";\n";
      return;
    }
    EmitChild(Out, R, Child, Pos, Indent);
  }
}

void TGenerator::EmitRule(std::ostream& Out, TRuleInfo& R) {
  Out << "// " << R.Name << ", in trial order:\n";
  for (const std::string& Alt : R.Alternatives) Out << "//   " << Printable(Alt) << "\n";
  Out << "// Weight " << R.Weight << ", FailDepth " << R.FailDepth;
  if (R.Memo >= 0) Out << ", remembered" << (R.Captures ? " inside nested objects" : "");
  Out << ".\n";
  const bool Wrapped = R.Memo >= 0 || R.CaptureIndex >= 0;
  const std::string Body = (Wrapped ? "B_" : "R_") + R.Id;
  Out << "int TFormDirectParser::TRules::" << Body << "(int I, int D) {\n";
  Out << "  Reach(D + " << R.Weight << ");\n";
  FVars = 0;
  const std::string Mark = R.Captures && R.Trie.Children.size() > 1 ? "M0" : "";
  if (!Mark.empty()) Out << "  const size_t M0 = Mark();\n";
  EmitChildren(Out, R, R.Trie, "I", Mark, 1);
  Out << "  return kFail;\n}\n\n";
  if (Wrapped) EmitWrappers(Out, R, Body);
}

// The entry of a remembered or captured rule around its body.
void TGenerator::EmitWrappers(std::ostream& Out, const TRuleInfo& R, const std::string& Body) {
  std::string Inner = Body;
  if (R.Memo >= 0) {
    Inner = (R.CaptureIndex >= 0 ? "M_" : "R_") + R.Id;
    Out << "int TFormDirectParser::TRules::" << Inner << "(int I, int D) {\n";
    // Captures cannot be replayed from memory; inside a nested object there are none.
    if (R.Captures) Out << "  if (Nest() == 0) return " << Body << "(I, D);\n";
    Out << "  return Memo(" << R.Memo << ", I, D, [&] { return " << Body << "(I, D); });\n}\n\n";
  }
  if (R.CaptureIndex < 0) return;
  const TFormCaptureRule& C = kFormCaptures[R.CaptureIndex];
  const bool Nested = C.Kind == TFormCapture::Nested;
  Out << "int TFormDirectParser::TRules::R_" << R.Id << "(int I, int D) {\n";
  if (Nested) Out << "  AddNest(1);\n";
  Out << "  const int E = " << Inner << "(I, D);\n";
  if (Nested) Out << "  AddNest(-1);\n";
  Out << "  if (E != kFail) Capture(static_cast<TFormCapture>(" << static_cast<int>(C.Kind)
      << "), I, E);  // " << C.Rule << "\n  return E;\n}\n\n";
}

std::string TGenerator::Emit() {
  std::ostringstream Rules;
  for (TRuleInfo& R : FRules) EmitRule(Rules, R);
  std::ostringstream Out;
  Out << "// Generated by form_parser_gen from src/parsing/FormGrammar.h; do not edit.\n"
      << "// See note [direct parsing] in src/parsing/gen/FormParserGen.cpp.\n\n"
      << "#include \"parsing/FormDirectParser.h\"\n#include \"parsing/FormDirectRun.h\"\n\n"
      << "namespace vkr {\n\nnamespace {\n\n";
  for (size_t S = 0; S < FSets.size(); ++S) {
    Out << "constexpr bool kSet" << S << "[256] = {";
    for (int C = 0; C < 256; ++C) Out << (C % 32 == 0 ? "\n    " : "") << FSets[S].test(C) << ",";
    Out << "\n};\n";
  }
  Out << "\n}  // namespace\n\nclass TFormDirectParser::TRules : public TFormDirectParser::TRun {\n"
      << " public:\n  using TRun::TRun;\n";
  for (const TRuleInfo& R : FRules) {
    Out << "  int R_" << R.Id << "(int I, int D);\n";
    if (R.Memo >= 0 && R.CaptureIndex >= 0) Out << "  int M_" << R.Id << "(int I, int D);\n";
    if (R.Memo >= 0 || R.CaptureIndex >= 0) Out << "  int B_" << R.Id << "(int I, int D);\n";
  }
  Out << "};\n\n" << Rules.str();
  Out << "int TFormDirectParser::RunStartRule(std::string_view Text, int Start, int Limit) {\n"
      << "  PrepareMemo(" << FMemoCount << ", static_cast<int>(Text.size()));\n"
      << "  TRules Rules(*this, Text, Limit);\n"
      << "  return Rules.R_" << Rule(kFormStartRule).Id << "(Start, 1);\n}\n\n"
      << "}  // namespace vkr\n";
  return Out.str();
}

}  // namespace

}  // namespace vkr::gen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: form_parser_gen <output.cpp>\n";
    return 2;
  }
  std::string Code;
  try {
    vkr::gen::TGenerator Generator;
    Generator.Read();
    Generator.Analyse();
    Code = Generator.Emit();
  } catch (const std::exception& E) {
    std::cerr << E.what() << "\n";
    return 1;
  }
  // An unchanged file keeps its time, so that the parser is not compiled again.
  std::ifstream Old(argv[1], std::ios::binary);
  std::ostringstream OldText;
  OldText << Old.rdbuf();
  if (Old && OldText.str() == Code) return 0;
  Old.close();
  std::ofstream Out(argv[1], std::ios::binary | std::ios::trunc);
  Out << Code;
  return Out ? 0 : 1;
}
