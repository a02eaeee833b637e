#include "parsing/LL1Parser.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace vkr {

namespace {

const char* const kInvalidRule = "Cannot add rule. Invalid rule format.";
const char* const kInlineMarker = "<__Spec>";

// Thrown when a parse goes deeper than the bound; caught by Parse, never seen by callers.
// Not derived from std::exception, so hooks that catch std::exception cannot swallow it.
struct TDepthExceeded {};

inline unsigned char LowerChar(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// Length of the reference starting at Alt[I] ("<" ... ">"), or 0 when the "<" is a literal.
size_t ReferenceLength(const std::string& Alt, size_t I) {
  if (Alt[I] != '<' || I + 1 >= Alt.size() || Alt[I + 1] == '<' || Alt[I + 1] == '>') return 0;
  for (size_t J = I + 1; J < Alt.size(); ++J) {
    if (Alt[J] == '<') return 0;
    if (Alt[J] == '>') return J - I + 1;
  }
  return 0;
}

// Kind of an alternative's first item: literal 0, built-in terminal 1, nonterminal 2.
int FirstItemKind(const std::string& Alt) {
  if (Alt.empty()) return 0;
  const size_t Len = ReferenceLength(Alt, 0);
  if (Len == 0) return 0;
  return Alt[1] == '*' ? 1 : 2;
}

// Replaces every occurrence of Name in Text (ignoring case) by the marker.
std::string MarkOccurrences(const std::string& Text, const std::string& Name) {
  const std::string Upper = UpperCase(Text);
  const std::string UpperName = UpperCase(Name);
  std::string Result;
  size_t From = 0;
  for (;;) {
    const size_t At = Upper.find(UpperName, From);
    if (At == std::string::npos) break;
    Result.append(Text, From, At - From);
    Result += kInlineMarker;
    From = At + Name.size();
  }
  Result.append(Text, From, std::string::npos);
  return Result;
}

void AddUnique(std::vector<std::string>& List, const std::string& Text) {
  for (const std::string& S : List)
    if (SameText(S, Text)) return;
  List.push_back(Text);
}

// Expands the markers of Text with every combination of Choices, in order.
void Expand(const std::string& Text, const std::vector<std::string>& Choices,
            std::vector<std::string>& Result) {
  const size_t At = Text.find(kInlineMarker);
  if (At == std::string::npos) {
    AddUnique(Result, Text);
    return;
  }
  const size_t MarkerLen = std::char_traits<char>::length(kInlineMarker);
  for (const std::string& C : Choices) {
    std::string Next = Text;
    Next.replace(At, MarkerLen, C);
    Expand(Next, Choices, Result);
  }
}

}  // namespace

// --- TParseState -------------------------------------------------------------------------

void TParseState::Assign(const TParseState& Source) {
  Pos = Source.Pos;
}

TParseStateClass ParseStateClass() {
  return MakeParseStateClass<TParseState>();
}

// --- TLL1Parser --------------------------------------------------------------------------

struct TLL1Parser::TItem {
  enum class Kind : unsigned char { Literal, Terminal, Nonterminal };
  Kind ItemKind = Kind::Literal;
  unsigned char Char = 0;
  std::string Name;
};

// Note [start sets]
// Most alternatives tried fail at their first character: a value is tried as a date, a number,
// a name, ... before the string it is. Before the first parse every rule gets the set of
// characters its match can start with, and every alternative the set its first item can start
// with; an alternative whose set misses the character at the current position is passed over
// without a snapshot, exactly as if it had been tried and failed. Such an attempt changes
// nothing that stays: the state is rolled back, and a hook's capture needs a match. Sets are
// only given where that is certain: never for a rule that can match empty text, that reaches
// itself at its first position (left recursion), or names an undefined rule there. The nested
// rule calls the failed attempt would have made still count against the depth bound
// (FailDepth), so a parse that went too deep still fails as one.

// The start set of one alternative (Active false: it is always tried).
struct TStartSet {
  bool Active = false;
  // How many nested rule calls a failed attempt makes (the first items' chain).
  int FailDepth = 0;
  TCharSet Chars;
};

struct TLL1Parser::TRule {
  std::string Name;
  std::vector<std::string> Alternatives;
  // The alternatives split into items; rebuilt whenever Alternatives changes.
  std::vector<std::vector<TItem>> Compiled;
  bool IsCompiled = false;
  // See note [start sets]: one per compiled alternative, and the rule's own.
  std::vector<TStartSet> Starts;
  TStartSet Start;
};

TLL1Parser::TLL1Parser(TParseStateClass StateClass) : FStateClass(std::move(StateClass)) {
  if (!FStateClass) FStateClass = ParseStateClass();
  FState = NewState();
}

TLL1Parser::~TLL1Parser() = default;

std::unique_ptr<TParseState> TLL1Parser::NewState() {
  std::unique_ptr<TParseState> State = FStateClass(this);
  if (!State) throw EGrammarError("The parse state class made no state.");
  return State;
}

void TLL1Parser::AddRule(const std::string& RuleText) {
  if (RuleText.size() < 2) return;
  const std::string Text = LowerCase(RuleText);
  size_t Close = 1;
  while (Close < Text.size() && Text[Close] != '>') ++Close;
  if (Close >= Text.size() || Close == Text.size() - 1) throw EGrammarError(kInvalidRule);
  const std::string Name = Text.substr(0, Close + 1);
  // Two definitions of one name would make the trial order depend on the order of adding.
  if (FRules.count(Name)) throw EGrammarError("Cannot add rule. Rule already defined: " + Name);
  auto Owned = std::make_unique<TRule>();
  TRule& Rule = *Owned;
  Rule.Name = Name;
  FRules.emplace(Name, std::move(Owned));
  FStartSetsReady = false;

  size_t I = Close + 2;  // past ">" and the separator
  if (I >= Text.size()) return;
  std::string Current;
  for (;;) {
    if (I >= Text.size()) {
      Rule.Alternatives.push_back(Current);
      return;
    }
    const char C = Text[I];
    if (C == '|') {
      Rule.Alternatives.push_back(Current);
      Current.clear();
      ++I;
      if (I == Text.size()) {
        Rule.Alternatives.emplace_back();
        return;
      }
    } else if (C != '\\') {
      Current += C;
      ++I;
    } else if (I + 1 >= Text.size()) {
      throw EGrammarError(kInvalidRule);
    } else if (Text[I + 1] >= '0' && Text[I + 1] <= '9') {
      unsigned Code = 0;
      for (++I; I < Text.size() && Text[I] >= '0' && Text[I] <= '9'; ++I)
        Code = (Code * 10 + static_cast<unsigned>(Text[I] - '0')) % 256;
      Current += static_cast<char>(Code);
    } else {
      Current += Text[I + 1];
      I += 2;
    }
  }
}

const std::vector<std::string>* TLL1Parser::Alternatives(const std::string& Name) const {
  const auto It = FRules.find(Name);
  return It == FRules.end() ? nullptr : &It->second->Alternatives;
}

std::vector<std::string> TLL1Parser::RuleNames() const {
  std::vector<std::string> Names;
  for (const auto& [Name, Rule] : FRules) Names.push_back(Name);
  return Names;
}

void TLL1Parser::PrepareGrammar() {
  if (FPrepared) return;
  FPrepared = true;

  // Empty-alternative removal: every use of a rule that can be empty is replaced by each of
  // its alternatives, the empty one included; the rule's own recursion is unrolled once.
  std::vector<TRule*> Order;
  for (auto& [Name, Rule] : FRules) Order.push_back(Rule.get());
  for (TRule* N : Order) {
    const auto Empty = std::find(N->Alternatives.begin(), N->Alternatives.end(), std::string());
    if (Empty == N->Alternatives.end()) continue;
    std::vector<TRule*> Targets;
    for (TRule* R : Order)
      if (R != N) Targets.push_back(R);
    Targets.push_back(N);
    for (TRule* R : Targets) {
      const std::vector<std::string> Choices = N->Alternatives;
      std::vector<std::string> Result;
      for (const std::string& A : R->Alternatives)
        Expand(MarkOccurrences(A, N->Name), Choices, Result);
      R->Alternatives = std::move(Result);
    }
    N->Alternatives.erase(std::find(N->Alternatives.begin(), N->Alternatives.end(), std::string()));
  }

  // Trial order: literal first, then built-in terminal, then nonterminal; within a kind the
  // texts in descending order, so that a longer alternative is tried before its prefix.
  for (TRule* R : Order) {
    std::stable_sort(R->Alternatives.begin(), R->Alternatives.end(),
                     [](const std::string& A, const std::string& B) {
                       const int KA = FirstItemKind(A), KB = FirstItemKind(B);
                       if (KA != KB) return KA < KB;
                       return CompareText(A, B) > 0;
                     });
    R->IsCompiled = false;
  }
}

void TLL1Parser::Compile(TRule& Rule) {
  FStartSetsReady = false;
  Rule.Starts.clear();
  FRuleCache.clear();
  FTerminalCache.clear();
  Rule.Compiled.clear();
  for (const std::string& Alt : Rule.Alternatives) {
    std::vector<TItem> Items;
    size_t I = 0;
    while (I < Alt.size()) {
      TItem Item;
      const size_t Len = ReferenceLength(Alt, I);
      if (Len > 0) {
        Item.Name = Alt.substr(I, Len);
        Item.ItemKind = Alt[I + 1] == '*' ? TItem::Kind::Terminal : TItem::Kind::Nonterminal;
        I += Len;
      } else {
        Item.Char = static_cast<unsigned char>(Alt[I]);
        ++I;
      }
      Items.push_back(std::move(Item));
    }
    Rule.Compiled.push_back(std::move(Items));
  }
  Rule.IsCompiled = true;
}

void TLL1Parser::CacheItemNames() {
  // Only names held by compiled items are cached: their addresses stay valid until the next
  // compile, which empties the caches.
  for (const auto& Entry : FRules) {
    if (!Entry.second->IsCompiled) continue;
    for (const std::vector<TItem>& Items : Entry.second->Compiled) {
      for (const TItem& Item : Items) {
        if (Item.ItemKind == TItem::Kind::Terminal) {
          FTerminalCache[&Item.Name];
        } else if (Item.ItemKind == TItem::Kind::Nonterminal) {
          const auto Target = FRules.find(Item.Name);
          if (Target != FRules.end()) FRuleCache[&Item.Name] = Target->second.get();
        }
      }
    }
  }
}

void TLL1Parser::ComputeStartSets() {
  // See note [start sets].
  for (auto& Entry : FRules)
    if (!Entry.second->IsCompiled) Compile(*Entry.second);
  CacheItemNames();
  enum class TMark { Open, Busy, Done };
  std::unordered_map<TRule*, TMark> Marks;
  std::unordered_map<TRule*, bool> LeftRecursive;
  // Depth first; a rule met again while Busy is left recursive, and every rule on the way back
  // to it gets no set, since the Busy rule's set is still the empty inactive one.
  std::function<const TStartSet&(TRule&)> Visit = [&](TRule& Rule) -> const TStartSet& {
    TMark& Mark = Marks[&Rule];
    if (Mark == TMark::Done) return Rule.Start;
    if (Mark == TMark::Busy) {
      LeftRecursive[&Rule] = true;
      return Rule.Start;
    }
    Mark = TMark::Busy;
    Rule.Start = TStartSet();
    TStartSet Whole;
    Whole.Active = !Rule.Compiled.empty();
    std::vector<TStartSet> Starts(Rule.Compiled.size());
    for (size_t A = 0; A < Rule.Compiled.size(); ++A) {
      const std::vector<TItem>& Items = Rule.Compiled[A];
      TStartSet& Alt = Starts[A];
      if (Items.empty()) {
        Whole.Active = false;  // matches empty text
        continue;
      }
      const TItem& First = Items[0];
      if (First.ItemKind == TItem::Kind::Literal) {
        Alt.Active = true;
        if (LowerChar(First.Char) == First.Char) Alt.Chars.set(First.Char);
        if (First.Char >= 'a' && First.Char <= 'z') Alt.Chars.set(First.Char - 32);
      } else if (First.ItemKind == TItem::Kind::Terminal) {
        bool Single = false;
        try {
          GetTerminalSet(First.Name, Alt.Chars, Single);
          Alt.Active = true;
        } catch (...) {
          Alt.Active = false;  // the parse meets the error where it reaches the terminal
        }
      } else if (const auto Target = FRules.find(First.Name); Target != FRules.end()) {
        const TStartSet& Inner = Visit(*Target->second);
        Alt = Inner;
        Alt.FailDepth = Inner.FailDepth + 1;
      }
      if (!Alt.Active) Whole.Active = false;
      Whole.Chars |= Alt.Chars;
      Whole.FailDepth = std::max(Whole.FailDepth, Alt.FailDepth);
    }
    if (LeftRecursive[&Rule]) Whole.Active = false;
    Rule.Starts = std::move(Starts);
    Rule.Start = Whole;
    Marks[&Rule] = TMark::Done;
    return Rule.Start;
  };
  for (auto& Entry : FRules) Visit(*Entry.second);
  FStartSetsReady = true;
}

bool TLL1Parser::Parse(const std::string& Text, const std::string& StartRule, int& Pos) {
  // The same text is usually parsed many times (once per object of a form file).
  // A caller's text of an earlier Parse may be gone: only a kept copy is compared.
  if (!FOwnsText || Text != FOwnText) {
    FOwnText = Text;
    FText = FOwnText;
    FOwnsText = true;
  }
  return ParseAgain(StartRule, Pos);
}

bool TLL1Parser::Parse(TTextView Text, const std::string& StartRule, int& Pos) {
  FOwnText.clear();
  FOwnText.shrink_to_fit();
  FText = Text.Text;
  FOwnsText = false;
  return ParseAgain(StartRule, Pos);
}

bool TLL1Parser::ParseAgain(const std::string& StartRule, int& Pos) {
  PrepareGrammar();
  if (!FStartSetsReady) ComputeStartSets();
  FDepth = 0;
  FDepthExceeded = false;
  for (auto& Entry : FTerminalCache) Entry.second.Known = false;
  FState->Pos = Pos;
  BeforeParse();
  bool Result = false;
  if (Pos >= 1 && static_cast<size_t>(Pos) <= FText.size() + 1) {
    // A parse that is cut short (depth bound, an exception from a hook) leaves the state as
    // it was before, so that the next parse starts clean.
    std::unique_ptr<TParseState> Initial = NewState();
    Initial->Assign(*FState);
    try {
      Result = ParseNonterminal(StartRule);
    } catch (const TDepthExceeded&) {
      FState->Assign(*Initial);
      FDepth = 0;
      FDepthExceeded = true;
      Result = false;
    } catch (...) {
      FState->Assign(*Initial);
      FDepth = 0;
      throw;
    }
  }
  AfterParse(Result);
  if (Result) Pos = FState->Pos;
  return Result;
}

bool TLL1Parser::ParseNonterminal(const std::string& Name) {
  TRule* Found;
  if (const auto Cached = FRuleCache.find(&Name); Cached != FRuleCache.end()) {
    Found = Cached->second;
  } else {
    const auto It = FRules.find(Name);
    if (It == FRules.end()) throw EGrammarError("Unknown nonterminal: " + Name);
    Found = It->second.get();
  }
  TRule& Rule = *Found;
  if (!Rule.IsCompiled) {
    Compile(Rule);
    CacheItemNames();
  }

  // The depth count needs no unwinding on exceptions: Parse resets it.
  if (FDepth >= FMaxDepth) throw TDepthExceeded();
  const size_t Depth = static_cast<size_t>(FDepth++);
  if (Depth >= FSnapshots.size()) FSnapshots.resize(Depth + 1);
  if (!FSnapshots[Depth]) FSnapshots[Depth] = NewState();
  const int P = FState->Pos;
  const bool HasChar = P >= 1 && static_cast<size_t>(P) <= FText.size();
  const unsigned char Char = HasChar ? static_cast<unsigned char>(FText[P - 1]) : 0;
  bool Saved = false;
  for (size_t A = 0; A < Rule.Compiled.size(); ++A) {
    const std::vector<TItem>& Items = Rule.Compiled[A];
    // An alternative that cannot start here would change nothing: no snapshot, no attempt.
    // See note [start sets].
    if (A < Rule.Starts.size() && Rule.Starts[A].Active &&
        (!HasChar || !Rule.Starts[A].Chars.test(Char))) {
      if (FDepth + Rule.Starts[A].FailDepth > FMaxDepth) throw TDepthExceeded();
      continue;
    }
    if (!Items.empty() && Items[0].ItemKind == TItem::Kind::Literal &&
        !LiteralMatches(Items[0].Char))
      continue;
    // Deeper calls may grow FSnapshots, so the slot is looked up again after the attempt.
    // A failed attempt restores the state to the snapshot, so one snapshot serves them all.
    if (!Saved) {
      FSnapshots[Depth]->Assign(*FState);
      Saved = true;
    }
    if (MatchAlternative(Items)) {
      --FDepth;
      return true;
    }
    FState->Assign(*FSnapshots[Depth]);
  }
  --FDepth;
  return false;
}

bool TLL1Parser::MatchAlternative(const std::vector<TItem>& Items) {
  for (const TItem& Item : Items) {
    switch (Item.ItemKind) {
      case TItem::Kind::Nonterminal:
        if (!ParseNonterminal(Item.Name)) return false;
        break;
      case TItem::Kind::Terminal:
        if (!ParseTerminal(Item.Name)) return false;
        break;
      case TItem::Kind::Literal:
        if (!LiteralMatches(Item.Char)) return false;
        ++FState->Pos;
        break;
    }
  }
  return true;
}

bool TLL1Parser::LiteralMatches(unsigned char Char) const {
  const int P = FState->Pos;
  if (P < 1 || static_cast<size_t>(P) > FText.size()) return false;
  return LowerChar(static_cast<unsigned char>(FText[P - 1])) == Char;
}

bool TLL1Parser::ParseTerminal(const std::string& Name) {
  // Names of compiled items have a cache slot; a name from elsewhere is asked every time.
  TTerminalEntry Local;
  const auto Slot = FTerminalCache.find(&Name);
  TTerminalEntry& Entry = Slot == FTerminalCache.end() ? Local : Slot->second;
  if (!Entry.Known) {
    GetTerminalSet(Name, Entry.Chars, Entry.Single);
    Entry.Known = true;
  }
  const TCharSet& Chars = Entry.Chars;
  const bool Single = Entry.Single;
  int P = FState->Pos;
  if (P < 1) return false;
  const int Size = static_cast<int>(FText.size());
  if (Single) {
    if (P > Size || !Chars.test(static_cast<unsigned char>(FText[P - 1]))) return false;
    FState->Pos = P + 1;
    return true;
  }
  const int Start = P;
  while (P <= Size && Chars.test(static_cast<unsigned char>(FText[P - 1]))) ++P;
  FState->Pos = P;
  return P > Start;
}

void TLL1Parser::GetTerminalSet(const std::string& Name, TCharSet& Chars, bool& Single) {
  Chars.reset();
  Single = false;
  auto AddRange = [&Chars](unsigned char From, unsigned char To) {
    for (unsigned C = From; C <= To; ++C) Chars.set(C);
  };
  auto Letters = [&] {
    AddRange('A', 'Z');
    AddRange('a', 'z');
    Chars.set('_');
  };
  auto Symbols = [&] {
    AddRange(1, 255);
    Chars.reset('\'');
  };
  if (Name == "<*chars_or_digits>") {
    Letters();
    AddRange('0', '9');
  } else if (Name == "<*symbols>") {
    Symbols();
  } else if (Name == "<*digits>") {
    AddRange('0', '9');
  } else if (Name == "<*char>") {
    Letters();
    Single = true;
  } else if (Name == "<*symbol>") {
    Symbols();
    Single = true;
  } else if (Name == "<*digit>") {
    AddRange('0', '9');
    Single = true;
  } else if (Name == "<*hexs>") {
    AddRange('0', '9');
    AddRange('A', 'F');
    AddRange('a', 'f');
  }
}

}  // namespace vkr
