#include "replace/Verifier.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "replace/Replacer.h"
#include "replace/ReportWriters.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

// A uses clause entry Name names Unit, alone or as the last part of a dotted name.
bool NamesUnit(const std::string& Name, const std::string& Unit) {
  if (SameText(Name, Unit)) return true;
  const size_t Dot = Name.rfind('.');
  return Dot != std::string::npos && SameText(std::string_view(Name).substr(Dot + 1), Unit);
}

bool UsesNames(const TUnitFacts& U, const std::string& Unit, bool InterfaceOnly) {
  return std::any_of(U.Uses.begin(), U.Uses.end(), [&](const TUsedUnit& Used) {
    return (Used.Interface || !InterfaceOnly) && NamesUnit(Used.Name, Unit);
  });
}

// The checks over every file taken, with the look-ups they share.
class TTreeCheck {
 public:
  TTreeCheck(const TComponentReplacer& Mode, const std::vector<TUnitFacts>& Units,
             const std::vector<TFormFacts>& Forms);
  void Run(std::vector<TVerifyFinding>& Out) const;

 private:
  void CheckUses(const TUnitFacts& U, std::vector<TVerifyFinding>& Out) const;
  void CheckForm(size_t Form, std::vector<TVerifyFinding>& Out) const;
  void CheckObject(size_t Form, size_t Index, std::vector<TVerifyFinding>& Out) const;
  const TClassDecl* FindDecl(const std::string& ClassName, size_t Form) const;
  std::string InlineClass(const TFormFacts& F, size_t Index) const;
  std::string FieldClass(const std::string& Owner, const std::string& Field, size_t Form,
                         std::string& DeclaredBy) const;
  int HasConnection(size_t Form, size_t Index, int Depth) const;

  const TComponentReplacer& FMode;
  const std::vector<TUnitFacts>& FUnits;
  const std::vector<TFormFacts>& FForms;
  // Lower-cased class name -> (unit, declaration) of each declaration.
  std::unordered_map<std::string, std::vector<std::pair<size_t, size_t>>> FDecls;
  // Lower-cased form file name -> the units whose resource directives name it.
  std::unordered_map<std::string, std::vector<size_t>> FReach;
  // Lower-cased root class -> the forms of that class.
  std::unordered_map<std::string, std::vector<size_t>> FFormsOf;
  // Lower-cased names whose Connection some code assigns.
  std::set<std::string> FAssigned;
};

TTreeCheck::TTreeCheck(const TComponentReplacer& Mode, const std::vector<TUnitFacts>& Units,
                       const std::vector<TFormFacts>& Forms)
    : FMode(Mode), FUnits(Units), FForms(Forms) {
  for (size_t U = 0; U < Units.size(); ++U) {
    for (size_t D = 0; D < Units[U].Classes.size(); ++D)
      FDecls[LowerCase(Units[U].Classes[D].Name)].emplace_back(U, D);
    for (const std::string& Form : Units[U].Forms) FReach[LowerCase(Form)].push_back(U);
    for (const std::string& Name : Units[U].ConnectionsAssigned) FAssigned.insert(LowerCase(Name));
  }
  for (size_t F = 0; F < Forms.size(); ++F)
    if (!Forms[F].Objects.empty()) FFormsOf[LowerCase(Forms[F].Objects[0].ClassName)].push_back(F);
}

void TTreeCheck::Run(std::vector<TVerifyFinding>& Out) const {
  for (const TUnitFacts& U : FUnits) {
    CheckUses(U, Out);
    for (const TNamedClass& C : U.SourceClasses)
      Out.push_back({U.FileName, C.Line, "source-class", C.Name + " is still named in the code"});
  }
  for (size_t F = 0; F < FForms.size(); ++F) CheckForm(F, Out);
}

// Each declaring unit the unit lacks is one finding, at the first class that needs it there.
void TTreeCheck::CheckUses(const TUnitFacts& U, std::vector<TVerifyFinding>& Out) const {
  std::vector<std::string> Reported;
  for (const TNamedClass& C : U.TargetClasses) {
    const std::string Unit = FMode.CompletionRules().DeclaringUnitOf(C.Name);
    if (Unit.empty() || NamesUnit(U.UnitName, Unit)) continue;
    if (std::any_of(Reported.begin(), Reported.end(),
                    [&](const std::string& R) { return SameText(R, Unit); }))
      continue;
    const bool Anywhere = UsesNames(U, Unit, false);
    if (C.Interface ? UsesNames(U, Unit, true) : Anywhere) continue;
    Reported.push_back(Unit);
    Out.push_back({U.FileName, C.Line, "missing-uses",
                   C.Interface && Anywhere
                       ? C.Name + " is named in the interface, but " + Unit +
                             " only in the implementation's uses clause"
                       : C.Name + " is named, but no uses clause names " + Unit});
  }
}

void TTreeCheck::CheckForm(size_t Form, std::vector<TVerifyFinding>& Out) const {
  const TFormFacts& F = FForms[Form];
  if (F.Objects.empty()) return;
  if (!FReach.count(LowerCase(F.FileName)))
    Out.push_back({F.FileName, F.Objects[0].Line, "unreached-form",
                   "no unit's resource directive ({$R}) names this form"});
  for (size_t I = 0; I < F.Objects.size(); ++I) CheckObject(Form, I, Out);
}

void TTreeCheck::CheckObject(size_t Form, size_t Index, std::vector<TVerifyFinding>& Out) const {
  const TFormFacts& F = FForms[Form];
  const TFormObjectFacts& O = F.Objects[Index];
  const std::string Header = O.Name.empty() ? std::string(O.ClassName)
                                            : std::string(O.Name) + ": " + std::string(O.ClassName);
  if (IsSourceClass(FMode, O.ClassName))
    Out.push_back({F.FileName, O.Line, "source-class",
                   KeywordText(O.Keyword) + std::string(" ") + Header +
                       " keeps the class the conversion replaces"});
  if (Index == 0 || O.Name.empty()) return;
  std::string Owner = InlineClass(F, Index), DeclaredBy;
  if (Owner.empty()) Owner = F.Objects[0].ClassName;
  const std::string Declared = FieldClass(Owner, std::string(O.Name), Form, DeclaredBy);
  if (!Declared.empty() && !SameText(Declared, O.ClassName))
    Out.push_back({F.FileName, O.Line, "class-mismatch",
                   Header + " is declared " + Declared + " in " + DeclaredBy});
  const auto& Datasets = FMode.CompletionRules().DatasetClasses;
  const bool Dataset = std::any_of(Datasets.begin(), Datasets.end(),
                                   [&](const std::string& D) { return SameText(D, O.ClassName); });
  if (Dataset && HasConnection(Form, Index, 0) == 0 && !FAssigned.count(LowerCase(O.Name)))
    Out.push_back({F.FileName, O.Line, "no-connection",
                   Header + " names no Connection, and no code assigns one"});
}

// The declaration of ClassName, from a unit whose resource directive names the form Form
// when one does (the same class name is often declared in many units: TForm1).
const TClassDecl* TTreeCheck::FindDecl(const std::string& ClassName, size_t Form) const {
  const auto It = FDecls.find(LowerCase(ClassName));
  if (It == FDecls.end()) return nullptr;
  const auto Reach = FReach.find(LowerCase(FForms[Form].FileName));
  for (const auto& [U, D] : It->second)
    if (Reach != FReach.end() &&
        std::find(Reach->second.begin(), Reach->second.end(), U) != Reach->second.end())
      return &FUnits[U].Classes[D];
  const auto& [U, D] = It->second.front();
  return &FUnits[U].Classes[D];
}

// The class of the nearest inline frame Index lies in; empty outside any.
std::string TTreeCheck::InlineClass(const TFormFacts& F, size_t Index) const {
  for (int P = F.Objects[Index].Parent; P >= 0; P = F.Objects[P].Parent)
    if (F.Objects[P].Keyword == TObjectKeyword::Inline) return std::string(F.Objects[P].ClassName);
  return {};
}

// The class that Owner or one of its ancestors declares for Field; empty when none does.
std::string TTreeCheck::FieldClass(const std::string& Owner, const std::string& Field, size_t Form,
                                   std::string& DeclaredBy) const {
  const TClassDecl* D = FindDecl(Owner, Form);
  for (int Depth = 0; D && Depth < 64; ++Depth) {
    for (const auto& [Name, Class] : D->Fields) {
      if (!SameText(Name, Field)) continue;
      DeclaredBy = D->Name;
      return std::string(Class);
    }
    D = D->Parent.empty() ? nullptr : FindDecl(D->Parent, Form);
  }
  return {};
}

// 1 when the object, or for an inherited object its ancestor's object, sets a Connection;
// 0 when none does; -1 when the ancestor cannot be found.
int TTreeCheck::HasConnection(size_t Form, size_t Index, int Depth) const {
  const TFormFacts& F = FForms[Form];
  const TFormObjectFacts& O = F.Objects[Index];
  if (O.HasConnection) return 1;
  if (O.Keyword != TObjectKeyword::Inherited) return 0;
  if (Depth > 64) return -1;
  // Inside an inline frame the ancestor is the frame's form; else the form of the parent
  // class of this form's class.
  std::string Ancestor = InlineClass(F, Index);
  if (Ancestor.empty()) {
    const TClassDecl* D = FindDecl(std::string(F.Objects[0].ClassName), Form);
    if (!D || D->Parent.empty()) return -1;
    Ancestor = D->Parent;
  }
  const auto It = FFormsOf.find(LowerCase(Ancestor));
  if (It == FFormsOf.end()) return -1;
  for (size_t G : It->second)
    for (size_t J = 1; J < FForms[G].Objects.size(); ++J)
      if (SameText(FForms[G].Objects[J].Name, O.Name)) return HasConnection(G, J, Depth + 1);
  return -1;
}

}  // namespace

// The texts copied for the fact reading and not read yet; a few megabytes are enough for the
// second thread to keep up, and the memory of a run does not grow with its files.
constexpr size_t kQueuedTextBytes = 8u << 20;

TVerifier::TVerifier(const TComponentReplacer& Mode)
    : FMode(Mode), FLane(kQueuedTextBytes, TLaneUrgency::Background) {}

void TVerifier::AddUnit(const std::string& FileName, std::string_view Text) {
  FLane.Drain();  // the facts stay in the order the files were taken
  FUnits.push_back(ReadUnitFacts(FileName, Text, FMode));
  FOrder.push_back(FileName);
}

void TVerifier::AddForm(const std::string& FileName, std::string_view Text) {
  FLane.Drain();
  FForms.push_back(ReadFormFacts(FileName, Text, &FMode));
  FOrder.push_back(FileName);
}

const std::vector<TUnitFacts>& TVerifier::Units() const {
  FLane.Drain();
  return FUnits;
}

void TVerifier::Rewritten(const std::string& FileName, bool IsForm, std::string_view Before,
                          std::string_view After) {
  FOrder.push_back(FileName);
  if (!FLinesBefore) Before = {};
  const size_t Bytes = Before.size() + After.size();
  if (!FLane.Queues(Bytes)) {
    FLane.Drain();
    Take(FileName, IsForm, FLinesBefore, Before, After);
    return;
  }
  // The run reuses its buffers for the next file: the job reads copies.
  FLane.Post(Bytes, [this, FileName, IsForm, Lines = FLinesBefore, B = std::string(Before),
                     A = std::string(After)] { Take(FileName, IsForm, Lines, B, A); });
}

void TVerifier::Take(const std::string& FileName, bool IsForm, bool Lines, std::string_view Before,
                     std::string_view After) {
  if (Lines)
    FLineMaps[FileName] = IsForm ? FormLineMap(Before, After) : UnitLineMap(Before, After, FMode);
  if (IsForm)
    FForms.push_back(ReadFormFacts(FileName, After, &FMode));
  else
    FUnits.push_back(ReadUnitFacts(FileName, After, FMode));
}

std::vector<TVerifyFinding> TVerifier::Evaluate() const {
  FLane.Drain();
  std::vector<TVerifyFinding> Out;
  TTreeCheck(FMode, FUnits, FForms).Run(Out);
  for (TVerifyFinding& F : Out) {
    const auto It = FLineMaps.find(F.FileName);
    if (It != FLineMaps.end()) F.Line = MapLine(It->second, F.Line);
  }
  std::map<std::string, size_t> Order;
  for (const std::string& F : FOrder) Order.emplace(F, Order.size());
  std::stable_sort(Out.begin(), Out.end(), [&](const TVerifyFinding& A, const TVerifyFinding& B) {
    const size_t OA = Order[A.FileName], OB = Order[B.FileName];
    return OA != OB ? OA < OB : A.Line < B.Line;
  });
  return Out;
}

TRewriteSinkScope::TRewriteSinkScope(TComponentReplacer& Replacer, TRewriteSink& Sink)
    : FReplacer(Replacer), FSink(Sink) {
  FReplacer.AddRewriteSink(&FSink);
}

TRewriteSinkScope::~TRewriteSinkScope() {
  FReplacer.RemoveRewriteSink(&FSink);
}

std::string VerifySummaryLine(const std::vector<TVerifyFinding>& Findings) {
  if (Findings.empty())
    return "Verify: nothing found that would keep the application from building or loading";
  return "Verify: " + std::to_string(Findings.size()) +
         " place(s) would keep the application from building or loading (vkrmig verify lists "
         "them)";
}

std::string VerifyToText(const std::vector<TVerifyFinding>& Findings, const std::string& Base) {
  if (Findings.empty())
    return "Nothing found that would keep the application from building or loading.\n";
  std::string T = std::to_string(Findings.size()) +
                  " place(s) would keep the application from building or loading:\n";
  for (const TVerifyFinding& F : Findings)
    T += "  " + ShownPath(F.FileName, Base) + ":" + std::to_string(F.Line) + ": " + F.Kind + ": " +
         F.Text + "\n";
  return T;
}

std::string VerifyToJson(const std::vector<TVerifyFinding>& Findings, const std::string& Mode,
                         size_t FileCount, const std::string& Base) {
  std::string J =
      "{\n  \"mode\": " + JsonString(Mode) + ",\n  \"files\": " + std::to_string(FileCount) +
      ",\n  \"problems\": " + (Findings.empty() ? "false" : "true") + ",\n  \"findings\": [";
  bool First = true;
  for (const TVerifyFinding& F : Findings) {
    J += First ? "\n    " : ",\n    ";
    First = false;
    J += "{\"file\": " + JsonString(ShownPath(F.FileName, Base)) +
         ", \"line\": " + std::to_string(F.Line) + ", \"kind\": " + JsonString(F.Kind) +
         ", \"text\": " + JsonString(F.Text) + "}";
  }
  J += First ? "]\n}\n" : "\n  ]\n}\n";
  return J;
}

}  // namespace vkr
