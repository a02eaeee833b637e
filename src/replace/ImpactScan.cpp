#include "replace/ImpactScan.h"

#include <algorithm>
#include <map>

#include "parsing/PasParser.h"
#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "replace/ReportWriters.h"
#include "replace/Verifier.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// Methods of a BDE table that a Velkora table does not have.
constexpr const char* kTableMethods[] = {
    "ApplyRange", "CancelRange", "EditKey",       "EditRangeEnd", "EditRangeStart",
    "FindKey",    "FindNearest", "GotoKey",       "GotoNearest",  "SetKey",
    "SetRange",   "SetRangeEnd", "SetRangeStart",
};

bool IsTableMethod(const std::string& Name) {
  return std::any_of(std::begin(kTableMethods), std::end(kTableMethods),
                     [&](const char* M) { return SameText(Name, M); });
}

int CountLines(std::string_view Text) {
  return static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
}

std::string Unquote(const std::string& Value) {
  return Value.size() >= 2 && Value.front() == '\'' && Value.back() == '\''
             ? Value.substr(1, Value.size() - 2)
             : Value;
}

}  // namespace

TImpactScan::TImpactScan(TComponentReplacer& Replacer, bool BDE) : FReplacer(Replacer), FBDE(BDE) {}

void TImpactScan::Add(const std::string& FileName, int Line, const char* Kind,
                      const std::string& Text, const char* Advice) {
  FFindings.push_back({FileName, Line, Kind, Text, Advice});
}

void TImpactScan::Run() {
  FFindings.clear();
  FReport.BeginRun(FBDE ? "BDE" : "IBX");
  // What the conversion will do comes from the conversion itself, run into a temporary folder;
  // what it would leave behind from the checks of its output.
  TVerifier Verify(FReplacer);
  Verify.UseLinesBefore(true);
  {
    TRewriteSinkScope VerifyScope(FReplacer, Verify);
    FReplacer.SetDryRun(true);
    FReplacer.SetReport(&FReport);
    try {
      FReplacer.Replace();
    } catch (...) {
      FReplacer.SetReport(nullptr);
      FReplacer.SetDryRun(false);
      throw;
    }
    FReplacer.SetReport(nullptr);
    FReplacer.SetDryRun(false);
  }
  for (const std::string& Missing : FReplacer.SkippedFiles())
    Add(Missing, 0, "missing-unit", ExtractFileName(Missing), res::SScanMissingUnit);
  for (const TManualWork& M : FReplacer.Result().ManualWork)
    Add(M.FileName, M.Line, "manual-work", M.Text, res::SScanManualWork);

  // Every TDatabase alias of the scanned forms, whether or not the run looked them up.
  FReplacer.Databases().Clear();
  for (const TReportFile& F : FReport.Files())
    if (F.IsForm) FReplacer.ScanDatabases(F.FileName);

  for (const TReportFile& F : FReport.Files()) {
    std::string Bytes, Err;
    if (!FileSystem().ReadFile(F.FileName, Bytes, &Err)) continue;  // the run read it; gone since
    std::string Text;
    Encoding Enc{};
    if (!F.IsForm) {
      TComponentReplacer::ReadText(std::move(Bytes), Enc, Text);
      ScanUnit(F.FileName, Text);
    } else {
      TRCData RC;
      bool IsBinary = false;
      TComponentReplacer::ReadForm(std::move(Bytes), RC, Text, Enc, IsBinary, F.FileName);
      const size_t Nul = Text.find('\0');
      if (Nul != std::string::npos) Text.resize(Nul);
      ScanForm(F.FileName, Text);
    }
  }
  CheckAliases();
  AddLeftBehind(Verify.Evaluate());

  // By file in work-list order, then by line.
  std::map<std::string, size_t> Order;
  for (const TReportFile& F : FReport.Files()) Order.emplace(F.FileName, Order.size());
  std::stable_sort(FFindings.begin(), FFindings.end(),
                   [&](const TScanFinding& A, const TScanFinding& B) {
                     const size_t OA = Order.count(A.FileName) ? Order[A.FileName] : Order.size();
                     const size_t OB = Order.count(B.FileName) ? Order[B.FileName] : Order.size();
                     return OA != OB ? OA < OB : A.Line < B.Line;
                   });
}

void TImpactScan::AddLeftBehind(const std::vector<TVerifyFinding>& Found) {
  // A place the scan names already keeps its one finding: an object the grammar cannot read
  // also keeps its class, and a dropped alias also leaves a dataset without a connection.
  const size_t Own = FFindings.size();
  for (const TVerifyFinding& F : Found) {
    const bool Named = std::any_of(FFindings.begin(), FFindings.begin() + Own, [&](const auto& S) {
      return S.FileName == F.FileName && S.Line == F.Line;
    });
    if (Named) continue;
    const char* Advice = F.Kind == "missing-uses"     ? res::SScanMissingUses
                         : F.Kind == "source-class"   ? res::SScanSourceClass
                         : F.Kind == "class-mismatch" ? res::SScanClassMismatch
                         : F.Kind == "no-connection"  ? res::SScanNoConnection
                                                      : res::SScanUnreachedForm;
    FFindings.push_back({F.FileName, F.Line, F.Kind, F.Text, Advice});
  }
}

void TImpactScan::ScanUnit(const std::string& FileName, const std::string& Text) {
  if (!FBDE) return;
  TPasParser Parser(TTextView{Text});
  int Line = 1;
  int Prev = tkEnd;  // the last token that is no blank and no comment
  bool InUses = false;
  bool EngineErrorNamed = false;
  bool ApiNamed = false;  // the uses clauses name a unit of the BDE's interface
  std::string UsesName;   // the last name read in a uses clause, whole unless a "." follows
  int UsesLine = 0;
  std::vector<int> ErrorsAccess;
  std::vector<std::pair<int, std::string>> DbiNames;
  for (int Code = Parser.GetNext(); Code != tkEnd; Code = Parser.GetNext()) {
    const std::string_view Tok = Parser.Token();
    if (Code != tkBlank && Code != tkComment && !UsesName.empty()) {
      // "Bde.DBTables" names DBTables: "Bde" is a prefix there, no unit.
      if (Code != symDot && SameText(UsesName, "BDE"))
        Add(FileName, UsesLine, "bde-unit", UsesName, res::SScanBdeUnit);
      ApiNamed = ApiNamed || (Code != symDot && IsApiUnit(UsesName));
      UsesName.clear();
    }
    if (Code == tkIdent) {
      const std::string Name(Tok);
      const bool Member = Prev == symDot;
      if (InUses) {
        UsesName = Name;
        UsesLine = Line;
      } else if (!Member && Name.size() > 3 && SameText(Name.substr(0, 3), "Dbi")) {
        DbiNames.emplace_back(Line, Name);
      } else if (SameText(Name, "TSession") ||
                 (!Member && (SameText(Name, "Session") || SameText(Name, "Sessions")))) {
        Add(FileName, Line, "session", Name, res::SScanSession);
      } else if (Member && IsTableMethod(Name)) {
        Add(FileName, Line, "table-method", Name, res::SScanTableMethod);
      } else if (Member && SameText(Name, "Errors")) {
        ErrorsAccess.push_back(Line);
      } else if (SameText(Name, "EDBEngineError")) {
        EngineErrorNamed = true;
      } else if (SameText(Name, "TBatchMove")) {
        Add(FileName, Line, "batch-move", Name, res::SScanBatchMove);
      }
    } else if (Code == kwUses) {
      InUses = true;
    } else if (Code == symSemicolon) {
      InUses = false;
    }
    if (Code != tkBlank && Code != tkComment) Prev = Code;
    Line += CountLines(Tok);
  }
  // "Dbi..." is the BDE's API only where the unit can call it; elsewhere it is a name of the
  // application's own (DBImporte).
  if (ApiNamed)
    for (const auto& [L, Name] : DbiNames) Add(FileName, L, "bde-api", Name, res::SScanBdeApi);
  // An Errors list is the engine error's only where the unit deals with engine errors.
  if (EngineErrorNamed)
    for (int L : ErrorsAccess)
      Add(FileName, L, "engine-errors", "EDBEngineError.Errors", res::SScanEngineErrors);
}

bool TImpactScan::IsApiUnit(const std::string& Name) const {
  const auto& Units = FReplacer.CompletionRules().ApiUnits;
  return std::any_of(Units.begin(), Units.end(),
                     [&](const std::string& U) { return SameText(U, Name); });
}

void TImpactScan::ScanForm(const std::string& FileName, const std::string& Text) {
  // Objects the grammar could not read come from the run's own attempt (see CheckAliases);
  // batch moves are read here, since they are no class the conversion maps.
  if (!FBDE) return;
  TPasParser Parser(TTextView{Text});
  int Line = 1;
  int ObjectLine = 0;
  int Expect = 0;  // 1: the object's name comes next, 2: its class
  std::string Name;
  for (int Code = Parser.GetNext(); Code != tkEnd; Code = Parser.GetNext()) {
    const std::string_view Tok = Parser.Token();
    if (Code == kwObject || Code == kwInherited || Code == kwInline) {
      Expect = 1;
      ObjectLine = Line;
    } else if (Code == tkIdent && Expect == 1) {
      Name.assign(Tok);
      Expect = 2;
    } else if (Code == tkIdent && Expect == 2) {
      if (SameText(std::string(Tok), "TBatchMove"))
        Add(FileName, ObjectLine, "batch-move", Name + ": " + std::string(Tok),
            res::SScanBatchMove);
      Expect = 0;
    } else if (Code != tkBlank && Code != tkComment && Code != symColon) {
      Expect = 0;
    }
    Line += CountLines(Tok);
  }
}

void TImpactScan::CheckAliases() {
  for (const TReportFile& F : FReport.Files()) {
    for (const TReportObject& O : F.Objects) {
      if (!O.Converted) {
        Add(F.FileName, O.Line, "unparsed-object", O.Name + ": " + O.OldClass,
            res::SScanUnparsedObject);
        continue;
      }
      if (O.OldClass == "TDatabase") continue;
      for (const TReportProperty& P : O.Properties) {
        if (P.Name != "DatabaseName" || P.Action != TPropertyAction::Dropped) continue;
        const std::string Alias = Unquote(P.Value);
        const bool Known = !Alias.empty() && !FReplacer.Databases().Values(Alias).empty();
        Add(F.FileName, O.Line, "alias", O.Name + ".DatabaseName = " + P.Value,
            Known ? res::SScanAliasFolder : res::SScanAlias);
      }
    }
  }
}

std::string ScanToText(const TImpactScan& Scan, const std::string& Base) {
  std::string T;
  int Changed = 0;
  for (const TReportFile& F : Scan.Report().Files()) Changed += F.Changed;
  T += "Files that will change: " + std::to_string(Changed) + " of " +
       std::to_string(Scan.Report().Files().size()) + "\n";
  for (const TReportFile& F : Scan.Report().Files()) {
    if (!F.Changed) continue;
    T += "  " + ShownPath(F.FileName, Base) + "  (";
    if (F.IsForm) {
      int NotConverted = 0, Dropped = 0;
      for (const TReportObject& O : F.Objects) {
        NotConverted += !O.Converted;
        for (const TReportProperty& P : O.Properties)
          Dropped += P.Action == TPropertyAction::Dropped;
      }
      T += std::to_string(F.Objects.size()) + " object(s), " + std::to_string(Dropped) +
           " dropped propert" + (Dropped == 1 ? "y" : "ies");
      if (NotConverted) T += ", " + std::to_string(NotConverted) + " not converted";
    } else {
      T += std::to_string(F.Replacements.size()) + " replacement(s), " +
           std::to_string(F.UsesAdditions.size()) + " uses addition(s)";
    }
    T += ")\n";
  }
  if (Scan.Findings().empty()) return T + "Nothing needs manual work.\n";
  T += "Needs manual work: " + std::to_string(Scan.Findings().size()) + " place(s)\n";
  for (const TScanFinding& F : Scan.Findings())
    // A finding of a whole file (a unit that is not there) has no line.
    T += "  " + ShownPath(F.FileName, Base) + (F.Line > 0 ? ":" + std::to_string(F.Line) : "") +
         ": " + F.Kind + ": " + F.Text + "\n      " + F.Advice + "\n";
  return T;
}

std::string ScanToJson(const TImpactScan& Scan, const std::string& Base) {
  std::string J = "{\n  \"mode\": " + JsonString(Scan.Report().Mode()) +
                  ",\n  \"manualWork\": " + (Scan.NeedsManualWork() ? "true" : "false") +
                  ",\n  \"files\": [";
  bool First = true;
  for (const TReportFile& F : Scan.Report().Files()) {
    J += First ? "\n    " : ",\n    ";
    First = false;
    int Dropped = 0, NotConverted = 0;
    for (const TReportObject& O : F.Objects) {
      NotConverted += !O.Converted;
      for (const TReportProperty& P : O.Properties) Dropped += P.Action == TPropertyAction::Dropped;
    }
    J += "{\"file\": " + JsonString(ShownPath(F.FileName, Base)) + ", \"kind\": " +
         (F.IsForm ? (F.IsBinary ? "\"binary form\"" : "\"text form\"") : "\"unit\"") +
         ", \"willChange\": " + (F.Changed ? "true" : "false") +
         ", \"replacements\": " + std::to_string(F.Replacements.size()) +
         ", \"usesAdditions\": " + std::to_string(F.UsesAdditions.size()) +
         ", \"objects\": " + std::to_string(F.Objects.size()) +
         ", \"objectsNotConverted\": " + std::to_string(NotConverted) +
         ", \"droppedProperties\": " + std::to_string(Dropped) + "}";
  }
  J += First ? "],\n  \"findings\": [" : "\n  ],\n  \"findings\": [";
  First = true;
  for (const TScanFinding& F : Scan.Findings()) {
    J += First ? "\n    " : ",\n    ";
    First = false;
    J += "{\"file\": " + JsonString(ShownPath(F.FileName, Base)) +
         ", \"line\": " + std::to_string(F.Line) + ", \"kind\": " + JsonString(F.Kind) +
         ", \"text\": " + JsonString(F.Text) + ", \"advice\": " + JsonString(F.Advice) + "}";
  }
  J += First ? "]\n}\n" : "\n  ]\n}\n";
  return J;
}

}  // namespace vkr
