#include "replace/UsesCompletion.h"

#include <algorithm>
#include <set>

#include "parsing/PasParser.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

struct TTok {
  int Code = tkEnd;
  std::string_view Text;
  size_t Offset = 0;
  int Line = 1;
  size_t End() const { return Offset + Text.size(); }
};

// One entry of a uses clause: a (dotted) unit name with its "in '...'" part and the comments up
// to the next "," or ";".
struct TEntry {
  std::string Name;
  size_t First = 0, Last = 0;  // token indexes
};

struct TClause {
  size_t UsesTok = 0, EndTok = 0;  // the "uses" keyword and the ";" (or the end of the text)
  std::vector<TEntry> Entries;
  std::string Directive;  // a conditional or include directive inside the clause, as written
};

// A section of the unit: the interface, the implementation, or a project's program text.
struct TSection {
  const char* Name = "";
  size_t KeywordTok = 0;  // the line after this token's line takes a new clause
  size_t Begin = 0, End = 0;
  std::vector<TClause> Clauses;
  std::vector<std::string> Needed;  // declaring units of the classes the section names
  std::vector<std::string> Insert;  // units to insert into its clause
  std::vector<std::string> Remove;  // units to take out of its clause (moved to the interface)

  TSection(const char* N, size_t K, size_t B, size_t E)
      : Name(N), KeywordTok(K), Begin(B), End(E) {}
};

bool IsSignificant(int Code) {
  return Code != tkBlank && Code != tkComment && Code != tkEnd;
}

// "{$IFDEF X}", "(*$ENDIF*)", "{$I file.inc}": a directive that makes a clause's entries depend
// on the build, or hides entries in another file.
bool IsClauseDirective(std::string_view Comment) {
  std::string U = UpperCase(std::string(Comment.substr(0, 12)));
  if (U.rfind("{$", 0) == 0)
    U.erase(0, 2);
  else if (U.rfind("(*$", 0) == 0)
    U.erase(0, 3);
  else
    return false;
  for (const char* D : {"IFDEF", "IFNDEF", "IFOPT", "IFEND", "IF", "ELSE", "ENDIF"})
    if (U.rfind(D, 0) == 0) return true;
  return U.rfind("I ", 0) == 0 || U.rfind("INCLUDE ", 0) == 0;
}

// Name is Unit, or a dotted name whose last part is Unit.
bool NamesUnit(const std::string& Name, const std::string& Unit) {
  if (SameText(Name, Unit)) return true;
  return Name.size() > Unit.size() && Name[Name.size() - Unit.size() - 1] == '.' &&
         SameText(std::string_view(Name).substr(Name.size() - Unit.size()), Unit);
}

std::string JoinUnits(const std::vector<std::string>& Units) {
  std::string S;
  for (const std::string& U : Units) S += (S.empty() ? "" : ", ") + U;
  return S;
}

class TCompleter {
 public:
  TCompleter(std::string_view Text, const TCompletionRules& Rules) : FText(Text), FRules(Rules) {}
  TUsesCompletion Run();

 private:
  void Tokenize();
  bool IsSectionKeyword(std::string_view Word) const;
  bool FindSections();
  void NoteClass(TSection& S, const TTok& T);
  size_t ReadClause(size_t UsesTok, TClause& Clause);
  void ReadSection(TSection& S);
  void Plan();
  void PlanSection(TSection& S, const std::vector<std::string>& Taken);
  bool Blocked();
  void Apply();
  void InsertInto(TSection& S);
  void RemoveFrom(TSection& S);
  bool NamedIn(const TSection& S, const std::string& Unit) const;
  bool NamedAnywhere(const std::string& Unit) const;
  bool IsSelf(const std::string& Unit) const {
    return !FUnitName.empty() && NamesUnit(FUnitName, Unit);
  }
  void Order(std::vector<std::string>& Units) const;
  std::string LineEnd() const;
  void Edit(size_t Offset, size_t Length, std::string Insert);

  std::string_view FText;
  const TCompletionRules& FRules;
  std::vector<TTok> FToks;
  std::string FUnitName;
  std::vector<TSection> FSections;
  std::vector<TUsesEdit> FEdits;
  TUsesCompletion FResult;
};

// One pass over the text keeps only what the completion reads again: the heading, the section
// keywords and the uses clauses. The classes named elsewhere are noted as they pass, so a huge
// unit costs no more than its clauses.
void TCompleter::Tokenize() {
  TPasParser Parser{TTextView{FText}};
  size_t Offset = 0;
  int Line = 1;
  std::string_view Head;
  bool InHeading = false, InUses = false, IsUnit = false;
  for (int Code = Parser.GetNext();; Code = Parser.GetNext()) {
    const TTok T{Code, FText.substr(Offset, Parser.Token().size()), Offset, Line};
    Offset += T.Text.size();
    // Only blanks and comments hold line breaks (a string literal ends before one).
    if (Code == tkBlank || Code == tkComment)
      Line += static_cast<int>(std::count(T.Text.begin(), T.Text.end(), '\n'));
    if (Head.empty() && IsSignificant(Code)) {
      Head = T.Text;
      InHeading = true;
      IsUnit = SameText(Head, "unit");
    } else if (InHeading) {
      InHeading = Code != symSemicolon && Code != tkEnd;
      if (IsSignificant(Code) && InHeading) FUnitName += T.Text;
      if (!InHeading && (SameText(Head, "program") || SameText(Head, "library"))) {
        FToks.push_back(T);
        FSections.emplace_back("program", FToks.size() - 1, FToks.size(), 0);
        continue;
      }
    } else if (Code == kwUses || InUses) {
      InUses = Code != symSemicolon && Code != tkEnd;
      FToks.push_back(T);
    } else if (Code == tkIdent && IsUnit && IsSectionKeyword(T.Text)) {
      FToks.push_back(T);
      if (!FSections.empty()) FSections.back().End = FToks.size() - 1;
      FSections.emplace_back(FSections.empty() ? "interface" : "implementation", FToks.size() - 1,
                             FToks.size() - 1, 0);
    } else if (Code == tkIdent && !FSections.empty()) {
      NoteClass(FSections.back(), T);
    }
    if (Code == tkEnd) break;
  }
  if (!FSections.empty()) FSections.back().End = FToks.size();
}

// "interface" first, then "implementation": the keywords of the sections still to come.
bool TCompleter::IsSectionKeyword(std::string_view Word) const {
  if (FSections.empty()) return SameText(Word, "interface");
  return FSections.size() == 1 && SameText(Word, "implementation");
}

// A unit has both its sections; a project or library its program text.
bool TCompleter::FindSections() {
  return FSections.size() == 2 ||
         (FSections.size() == 1 && std::string_view(FSections[0].Name) == "program");
}

void TCompleter::NoteClass(TSection& S, const TTok& T) {
  if (T.Text.size() < 4) return;
  const std::string Unit = FRules.DeclaringUnitOf(T.Text);
  if (!Unit.empty()) {
    if (std::find_if(S.Needed.begin(), S.Needed.end(),
                     [&](const std::string& U) { return SameText(U, Unit); }) == S.Needed.end())
      S.Needed.push_back(Unit);
    return;
  }
  for (const std::string& C : FRules.UnitlessClasses)
    if (SameText(C, T.Text))
      FResult.ManualWork.push_back({"", T.Line,
                                    std::string(T.Text) +
                                        ": no unit is known to declare this class; add the unit "
                                        "that does"});
}

size_t TCompleter::ReadClause(size_t UsesTok, TClause& Clause) {
  Clause.UsesTok = UsesTok;
  TEntry Entry;
  bool InEntry = false;
  size_t I = UsesTok + 1;
  for (; I < FToks.size(); ++I) {
    const TTok& T = FToks[I];
    if (T.Code == tkEnd || T.Code == symSemicolon || T.Code == symComma) {
      if (InEntry) Clause.Entries.push_back(Entry);
      InEntry = false;
      if (T.Code != symComma) break;
      continue;
    }
    if (T.Code == tkComment && Clause.Directive.empty() && IsClauseDirective(T.Text))
      Clause.Directive = std::string(T.Text);
    if (T.Code == tkBlank) continue;
    if (!InEntry) {
      if (T.Code == tkComment) continue;  // a comment before the name belongs to no entry
      Entry = TEntry{"", I, I};
      InEntry = true;
    }
    Entry.Last = I;
    // The name is the dotted run of identifiers before "in".
    const bool NamePart = T.Code == tkIdent || T.Code == symDot;
    if (NamePart && (Entry.Name.empty() || Entry.Name.back() == '.' || T.Code == symDot) &&
        !SameText(T.Text, "in"))
      Entry.Name += T.Text;
  }
  Clause.EndTok = std::min(I, FToks.size() - 1);
  return Clause.EndTok;
}

void TCompleter::ReadSection(TSection& S) {
  for (size_t I = S.Begin; I < S.End; ++I) {
    if (FToks[I].Code != kwUses) continue;
    S.Clauses.emplace_back();
    I = ReadClause(I, S.Clauses.back());
  }
}

bool TCompleter::NamedIn(const TSection& S, const std::string& Unit) const {
  for (const TClause& C : S.Clauses)
    for (const TEntry& E : C.Entries)
      if (NamesUnit(E.Name, Unit)) return true;
  return false;
}

bool TCompleter::NamedAnywhere(const std::string& Unit) const {
  return std::any_of(FSections.begin(), FSections.end(),
                     [&](const TSection& S) { return NamedIn(S, Unit); });
}

void TCompleter::Order(std::vector<std::string>& Units) const {
  auto Rank = [&](const std::string& U) {
    for (size_t I = 0; I < FRules.AdditionUnits.size(); ++I)
      if (SameText(FRules.AdditionUnits[I], U)) return I;
    return FRules.AdditionUnits.size();
  };
  std::stable_sort(Units.begin(), Units.end(),
                   [&](const std::string& A, const std::string& B) { return Rank(A) < Rank(B); });
}

// Taken: units another section gets already (the interface's, for the implementation).
void TCompleter::PlanSection(TSection& S, const std::vector<std::string>& Taken) {
  auto In = [](const std::vector<std::string>& L, const std::string& U) {
    return std::any_of(L.begin(), L.end(), [&](const std::string& X) { return SameText(X, U); });
  };
  for (const std::string& U : S.Needed)
    if (!IsSelf(U) && !In(Taken, U) && !NamedAnywhere(U)) S.Insert.push_back(U);
  if (S.Insert.empty()) return;
  for (const std::string& U : FRules.CompanionUnits)
    if (!IsSelf(U) && !In(Taken, U) && !NamedAnywhere(U)) S.Insert.push_back(U);
}

void TCompleter::Plan() {
  TSection& First = FSections.front();
  if (FSections.size() == 1) {
    PlanSection(First, {});
  } else {
    TSection& Impl = FSections[1];
    // A unit the interface needs but only the implementation names moves to the interface.
    for (const std::string& U : First.Needed)
      if (!IsSelf(U) && !NamedIn(First, U) && NamedIn(Impl, U)) {
        Impl.Remove.push_back(U);
        First.Insert.push_back(U);
      }
    std::vector<std::string> Moved = First.Insert;
    PlanSection(First, Moved);
    std::vector<std::string> Taken = First.Insert;
    // What moved out of the implementation counts as named there no more, but it is in Taken.
    std::erase_if(Impl.Needed, [&](const std::string& U) {
      return std::any_of(First.Needed.begin(), First.Needed.end(),
                         [&](const std::string& X) { return SameText(X, U); });
    });
    PlanSection(Impl, Taken);
  }
  for (TSection& S : FSections) Order(S.Insert);
}

// A section to change whose clauses cannot be changed safely: the file stays as it is.
bool TCompleter::Blocked() {
  bool Any = false;
  for (const TSection& S : FSections) {
    if (S.Insert.empty() && S.Remove.empty()) continue;
    std::string Why;
    if (S.Clauses.size() > 1)
      Why = "the " + std::string(S.Name) + " section has " + std::to_string(S.Clauses.size()) +
            " uses clauses";
    else if (S.Clauses.size() == 1 && !S.Clauses[0].Directive.empty())
      Why = "its uses clause holds the directive " + S.Clauses[0].Directive;
    if (Why.empty()) continue;
    Any = true;
    const int Line = FToks[S.Clauses.empty() ? S.KeywordTok : S.Clauses[0].UsesTok].Line;
    std::string Text = "uses clause not completed, since " + Why;
    if (!S.Insert.empty())
      Text += "; add " + JoinUnits(S.Insert) + " to the " + S.Name + " uses clause by hand";
    if (!S.Remove.empty())
      Text += "; move " + JoinUnits(S.Remove) + " from it to the interface uses clause by hand";
    FResult.ManualWork.push_back({"", Line, Text});
  }
  return Any;
}

std::string TCompleter::LineEnd() const {
  const size_t Nl = FText.find('\n');
  if (Nl != std::string_view::npos) return Nl > 0 && FText[Nl - 1] == '\r' ? "\r\n" : "\n";
  return FText.find('\r') != std::string_view::npos ? "\r" : "\r\n";
}

void TCompleter::Edit(size_t Offset, size_t Length, std::string Insert) {
  FEdits.push_back({Offset, Length, std::move(Insert)});
}

void TCompleter::InsertInto(TSection& S) {
  ++FResult.Changes;
  const std::string Units = JoinUnits(S.Insert);
  if (S.Clauses.empty()) {
    // A new clause on the line after the section's keyword (or the program's heading).
    const size_t Nl = FText.find('\n', FToks[S.KeywordTok].Offset);
    const std::string Clause = "uses " + Units + ";";
    if (Nl == std::string_view::npos)
      Edit(FText.size(), 0, LineEnd() + Clause);
    else
      Edit(Nl + 1, 0, Clause + LineEnd());
    FResult.Added.push_back({FToks[S.KeywordTok].Line + 1, "uses", S.Insert});
    return;
  }
  const TClause& C = S.Clauses[0];
  // Behind the source unit's entry; else behind the last unit of source classes; else behind
  // the clause's last entry. Entries on their way out of the clause are no anchor.
  const TEntry* Anchor = nullptr;
  const TEntry* LastSourceClass = nullptr;
  const TEntry* Last = nullptr;
  for (const TEntry& E : C.Entries) {
    if (std::any_of(S.Remove.begin(), S.Remove.end(),
                    [&](const std::string& U) { return NamesUnit(E.Name, U); }))
      continue;
    Last = &E;
    for (const std::string& U : FRules.SourceUnits)
      if (!Anchor && SameText(E.Name, U)) Anchor = &E;
    for (const std::string& U : FRules.SourceClassUnits)
      if (NamesUnit(E.Name, U)) LastSourceClass = &E;
  }
  if (!Anchor) Anchor = LastSourceClass ? LastSourceClass : Last;
  if (!Anchor) {
    // Every entry leaves the clause: the units take the place of the first.
    const TEntry& E = C.Entries.front();
    Edit(FToks[E.First].Offset, FToks[E.Last].End() - FToks[E.First].Offset, Units);
    FResult.Added.push_back({FToks[E.First].Line, "uses", S.Insert});
    return;
  }
  Edit(FToks[Anchor->Last].End(), 0, ", " + Units);
  FResult.Added.push_back({FToks[Anchor->First].Line, Anchor->Name, S.Insert});
}

void TCompleter::RemoveFrom(TSection& S) {
  const TClause& C = S.Clauses[0];
  const size_t N = C.Entries.size();
  std::vector<bool> Gone(N);
  size_t Left = N;
  for (size_t K = 0; K < N; ++K)
    for (const std::string& U : S.Remove)
      if (!Gone[K] && NamesUnit(C.Entries[K].Name, U)) Gone[K] = true, --Left;
  if (Left == 0 && S.Insert.empty()) {
    // The clause goes, with its line when it stands alone on it.
    size_t From = FToks[C.UsesTok].Offset, To = FToks[C.EndTok].End();
    size_t A = From, B = To;
    while (A > 0 && (FText[A - 1] == ' ' || FText[A - 1] == '\t')) --A;
    while (B < FText.size() && (FText[B] == ' ' || FText[B] == '\t')) ++B;
    if ((A == 0 || FText[A - 1] == '\n') &&
        (B == FText.size() || FText[B] == '\r' || FText[B] == '\n')) {
      if (B < FText.size() && FText[B] == '\r') ++B;
      if (B < FText.size() && FText[B] == '\n') ++B;
      From = A, To = B;
    }
    Edit(From, To - From, "");
    ++FResult.Changes;
    return;
  }
  if (S.Insert.empty()) ++FResult.Changes;
  // When every entry goes, InsertInto puts the new units in place of the first one.
  size_t First = 0;
  while (First < N && Gone[First]) ++First;
  if (First == N) First = 0;
  for (size_t K = 0; K < N; ++K) {
    if (!Gone[K] || K == First) continue;
    // With its comma: the one after it before the first entry that stays, else the one before.
    const size_t From =
        K < First ? FToks[C.Entries[K].First].Offset : FToks[C.Entries[K - 1].Last].End();
    const size_t To =
        K < First ? FToks[C.Entries[K + 1].First].Offset : FToks[C.Entries[K].Last].End();
    Edit(From, To - From, "");
  }
}

void TCompleter::Apply() {
  for (TSection& S : FSections) {
    if (!S.Remove.empty()) RemoveFrom(S);
    if (!S.Insert.empty()) InsertInto(S);
  }
  std::sort(FEdits.begin(), FEdits.end(),
            [](const TUsesEdit& A, const TUsesEdit& B) { return A.Offset > B.Offset; });
  FResult.Edits = std::move(FEdits);
}

TUsesCompletion TCompleter::Run() {
  Tokenize();
  if (!FindSections()) {
    FResult.ManualWork.clear();  // no sections: nothing of it is completed, nor listed
    return std::move(FResult);
  }
  for (TSection& S : FSections) ReadSection(S);
  Plan();
  if (!Blocked()) Apply();
  return std::move(FResult);
}

}  // namespace

namespace {

// Whether Text holds Word in any letter case: a unit that holds no part of any class name of
// the rules needs no second pass.
bool HoldsIgnoringCase(std::string_view Text, std::string_view Word) {
  const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; };
  auto It = std::search(Text.begin(), Text.end(), Word.begin(), Word.end(),
                        [&](char A, char B) { return Lower(A) == Lower(B); });
  return It != Text.end();
}

bool MayNeedUnits(std::string_view Text, const TCompletionRules& Rules) {
  // Each target class holds its library's three letters after its prefix ("VKR").
  std::set<std::string> Marks;
  for (const auto& [Class, Unit] : Rules.DeclaringUnits)
    Marks.insert(UpperCase(Class.substr(1, 3)));
  for (const std::string& Mark : Marks)
    if (HoldsIgnoringCase(Text, Mark)) return true;
  for (const std::string& Class : Rules.UnitlessClasses)
    if (HoldsIgnoringCase(Text, Class)) return true;
  return false;
}

}  // namespace

void TUsesCompletion::ApplyTo(std::string& Text) const {
  for (const TUsesEdit& E : Edits) Text.replace(E.Offset, E.Length, E.Insert);
}

TUsesCompletion CompleteUses(std::string_view Text, const std::string& /*FileName*/,
                             const TCompletionRules& Rules) {
  if (!MayNeedUnits(Text, Rules)) return {};
  return TCompleter(Text, Rules).Run();
}

}  // namespace vkr
