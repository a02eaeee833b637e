#include "replace/ImpactScan.h"

#include <algorithm>
#include <deque>
#include <ostream>

#include "parsing/PasParser.h"
#include "platform/FileSystem.h"
#include "replace/ConversionReport.h"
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
  return static_cast<int>(CountLineBreaks(Text));
}

std::string Unquote(const std::string& Value) {
  return Value.size() >= 2 && Value.front() == '\'' && Value.back() == '\''
             ? Value.substr(1, Value.size() - 2)
             : Value;
}

// The kind of a finding of the checks, as a fixed text.
const char* VerifyKind(const std::string& Kind) {
  static constexpr const char* Kinds[] = {"missing-uses", "source-class", "class-mismatch",
                                          "no-connection", "unreached-form"};
  for (const char* K : Kinds)
    if (Kind == K) return K;
  return "unreached-form";
}

}  // namespace

// The dry run's report as a scan needs it: what each file's line gets counted, and the form
// objects that become findings (an object that could not be read, a dropped alias) noted;
// the rest is let go as soon as it is reported.
class TScanReport : public TConversionReport {
 public:
  struct TObjectNote {
    uint32_t File = 0;  // in Files()
    int Line = 0;
    uint32_t ValueAt = 0;  // where the dropped value starts in Text
    bool Unparsed = false;
    std::string_view Text;  // "name: class", "name.DatabaseName = value"
  };

  void Replacement(int, const std::string&, const std::string&) override {
    ++Counts().Replacements;
  }
  void UsesAddition(int, const std::string&, const std::vector<std::string>&) override {
    ++Counts().UsesAdditions;
  }
  void ObjectConverted(int Line, const std::string& Name, const std::string& OldClass,
                       const std::string& NewClass, const TFormParser& Parser) override {
    TConversionReport::ObjectConverted(Line, Name, OldClass, NewClass, Parser);
    TakeObject();
  }
  void ObjectNotConverted(int Line, const std::string& Name, const std::string& OldClass,
                          const std::string& NewClass) override {
    TConversionReport::ObjectNotConverted(Line, Name, OldClass, NewClass);
    TakeObject();
  }

  std::vector<TScanFile> FCounts;  // by file, the names and flags taken from Files()
  std::deque<TObjectNote> FNotes;  // one per object of a huge form: no copies as it grows
  TTextStore FTexts;

 private:
  TScanFile& Counts() {
    Current();
    if (FCounts.size() < Files().size()) FCounts.resize(Files().size());
    return FCounts[Files().size() - 1];
  }
  void TakeObject();
};

void TScanReport::TakeObject() {
  TScanFile& C = Counts();
  TReportFile& F = *Current();
  const TReportObject& O = F.Objects.back();
  const auto File = static_cast<uint32_t>(Files().size() - 1);
  ++C.Objects;
  C.NotConverted += !O.Converted;
  for (const TReportProperty& P : O.Properties)
    C.DroppedProperties += P.Action == TPropertyAction::Dropped;
  if (!O.Converted) {
    FNotes.push_back({File, O.Line, 0, true, FTexts.Add(O.Name + ": " + O.OldClass)});
  } else if (O.OldClass != "TDatabase") {
    for (const TReportProperty& P : O.Properties) {
      if (P.Name != "DatabaseName" || P.Action != TPropertyAction::Dropped) continue;
      const std::string Text = O.Name + ".DatabaseName = ";
      FNotes.push_back(
          {File, O.Line, static_cast<uint32_t>(Text.size()), false, FTexts.Add(Text + P.Value)});
    }
  }
  F.Objects.pop_back();
}

TImpactScan::TImpactScan(TComponentReplacer& Replacer, bool BDE) : FReplacer(Replacer), FBDE(BDE) {}

TImpactScan::~TImpactScan() = default;

uint32_t TImpactScan::FileNumber(const std::string& FileName) {
  const auto [It, New] = FNumbers.emplace(FileName, static_cast<uint32_t>(FNames.size()));
  if (New) FNames.push_back(FileName);
  return It->second;
}

void TImpactScan::Add(const std::string& FileName, int Line, const char* Kind,
                      std::string_view Text, const char* Advice) {
  FFindings.push_back({FileNumber(FileName), Line, Kind, Advice, FTexts.Add(Text)});
}

TScanFinding TImpactScan::Finding(size_t I) const {
  const TFindingEntry& E = FFindings[I];
  return {FNames[E.File], E.Line, E.Kind, std::string(E.Text), E.Advice};
}

void TImpactScan::Run() {
  FFindings.clear();
  FFiles.clear();
  FNames.clear();
  FNumbers.clear();
  FTexts = TTextStore();
  FReport = std::make_unique<TScanReport>();
  FMode = FBDE ? "BDE" : "IBX";
  FReport->BeginRun(FMode);
  // What the conversion will do comes from the conversion itself, run into a temporary folder;
  // what it would leave behind from the checks of its output.
  TVerifier Verify(FReplacer);
  Verify.UseLinesBefore(true);
  {
    TRewriteSinkScope VerifyScope(FReplacer, Verify);
    FReplacer.SetDryRun(true);
    FReplacer.SetReport(FReport.get());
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
  CountFiles();
  for (const std::string& Missing : FReplacer.SkippedFiles())
    Add(Missing, 0, "missing-unit", ExtractFileName(Missing), res::SScanMissingUnit);
  for (const TManualWork& M : FReplacer.Result().ManualWork)
    Add(M.FileName, M.Line, "manual-work", M.Text, res::SScanManualWork);

  // Every TDatabase alias of the scanned forms, whether or not the run looked them up.
  FReplacer.Databases().Clear();
  for (const TScanFile& F : FFiles)
    if (F.IsForm) FReplacer.ScanDatabases(F.FileName);

  for (const TScanFile& F : FFiles) {
    std::string Bytes, Err;
    if (!FileSystem().ReadFile(F.FileName, Bytes, &Err)) continue;  // the run read it; gone since
    if (!F.IsForm) {
      std::string Text;
      Encoding Enc{};
      TComponentReplacer::ReadText(std::move(Bytes), Enc, Text);
      ScanUnit(F.FileName, Text);
    } else {
      TFormText Form;
      TFormRewriter::ReadForm(std::move(Bytes), Form, F.FileName);
      ScanForm(F.FileName, Form.Text);
    }
  }
  CheckAliases();
  FReport.reset();
  AddLeftBehind(Verify.Evaluate());
  SortFindings();
}

// The files of the dry run with their counts; their names are the first file numbers, in
// work-list order.
void TImpactScan::CountFiles() {
  const std::vector<TReportFile>& Files = FReport->Files();
  FReport->FCounts.resize(Files.size());
  FFiles = std::move(FReport->FCounts);
  for (size_t I = 0; I < Files.size(); ++I) {
    FFiles[I].FileName = Files[I].FileName;
    FFiles[I].IsForm = Files[I].IsForm;
    FFiles[I].IsBinary = Files[I].IsBinary;
    FFiles[I].Changed = Files[I].Changed;
    FileNumber(Files[I].FileName);
  }
  FListed = static_cast<uint32_t>(FNames.size());
}

// By file in work-list order (files outside it last, together), then by line.
void TImpactScan::SortFindings() {
  std::stable_sort(FFindings.begin(), FFindings.end(),
                   [&](const TFindingEntry& A, const TFindingEntry& B) {
                     const uint32_t OA = std::min(A.File, FListed), OB = std::min(B.File, FListed);
                     return OA != OB ? OA < OB : A.Line < B.Line;
                   });
}

void TImpactScan::AddLeftBehind(const std::vector<TVerifyFinding>& Found) {
  // A place the scan names already keeps its one finding: an object the grammar cannot read
  // also keeps its class, and a dropped alias also leaves a dataset without a connection.
  std::vector<uint64_t> Named;
  Named.reserve(FFindings.size());
  for (const TFindingEntry& E : FFindings)
    Named.push_back(uint64_t{E.File} << 32 | static_cast<uint32_t>(E.Line));
  std::sort(Named.begin(), Named.end());
  for (const TVerifyFinding& F : Found) {
    const auto Known = FNumbers.find(F.FileName);
    if (Known != FNumbers.end() &&
        std::binary_search(Named.begin(), Named.end(),
                           uint64_t{Known->second} << 32 | static_cast<uint32_t>(F.Line)))
      continue;
    const char* Advice = F.Kind == "missing-uses"     ? res::SScanMissingUses
                         : F.Kind == "source-class"   ? res::SScanSourceClass
                         : F.Kind == "class-mismatch" ? res::SScanClassMismatch
                         : F.Kind == "no-connection"  ? res::SScanNoConnection
                                                      : res::SScanUnreachedForm;
    Add(F.FileName, F.Line, VerifyKind(F.Kind), F.Text, Advice);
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
  for (const TScanReport::TObjectNote& N : FReport->FNotes) {
    const std::string& File = FFiles[N.File].FileName;
    if (N.Unparsed) {
      Add(File, N.Line, "unparsed-object", N.Text, res::SScanUnparsedObject);
      continue;
    }
    const std::string Alias = Unquote(std::string(N.Text.substr(N.ValueAt)));
    const bool Known = !Alias.empty() && !FReplacer.Databases().Values(Alias).empty();
    Add(File, N.Line, "alias", N.Text, Known ? res::SScanAliasFolder : res::SScanAlias);
  }
}

namespace {

// Writes a JSON string literal of Text.
void PutJson(std::ostream& Out, std::string_view Text) {
  Out << JsonString(std::string(Text));
}

}  // namespace

void WriteScanText(std::ostream& Out, const TImpactScan& Scan, const std::string& Base) {
  int Changed = 0;
  for (const TScanFile& F : Scan.Files()) Changed += F.Changed;
  Out << "Files that will change: " << Changed << " of " << Scan.Files().size() << "\n";
  for (const TScanFile& F : Scan.Files()) {
    if (!F.Changed) continue;
    Out << "  " << ShownPath(F.FileName, Base) << "  (";
    if (F.IsForm) {
      Out << F.Objects << " object(s), " << F.DroppedProperties << " dropped propert"
          << (F.DroppedProperties == 1 ? "y" : "ies");
      if (F.NotConverted) Out << ", " << F.NotConverted << " not converted";
    } else {
      Out << F.Replacements << " replacement(s), " << F.UsesAdditions << " uses addition(s)";
    }
    Out << ")\n";
  }
  if (!Scan.NeedsManualWork()) {
    Out << "Nothing needs manual work.\n";
    return;
  }
  Out << "Needs manual work: " << Scan.FindingCount() << " place(s)\n";
  for (size_t I = 0; I < Scan.FindingCount(); ++I) {
    const TScanFinding F = Scan.Finding(I);
    // A finding of a whole file (a unit that is not there) has no line.
    Out << "  " << ShownPath(F.FileName, Base);
    if (F.Line > 0) Out << ":" << F.Line;
    Out << ": " << F.Kind << ": " << F.Text << "\n      " << F.Advice << "\n";
  }
}

void WriteScanJson(std::ostream& Out, const TImpactScan& Scan, const std::string& Base) {
  Out << "{\n  \"mode\": ";
  PutJson(Out, Scan.Mode());
  Out << ",\n  \"manualWork\": " << (Scan.NeedsManualWork() ? "true" : "false")
      << ",\n  \"files\": [";
  bool First = true;
  for (const TScanFile& F : Scan.Files()) {
    Out << (First ? "\n    " : ",\n    ");
    First = false;
    Out << "{\"file\": ";
    PutJson(Out, ShownPath(F.FileName, Base));
    Out << ", \"kind\": "
        << (F.IsForm ? (F.IsBinary ? "\"binary form\"" : "\"text form\"") : "\"unit\"")
        << ", \"willChange\": " << (F.Changed ? "true" : "false")
        << ", \"replacements\": " << F.Replacements << ", \"usesAdditions\": " << F.UsesAdditions
        << ", \"objects\": " << F.Objects << ", \"objectsNotConverted\": " << F.NotConverted
        << ", \"droppedProperties\": " << F.DroppedProperties << "}";
  }
  Out << (First ? "],\n  \"findings\": [" : "\n  ],\n  \"findings\": [");
  First = true;
  for (size_t I = 0; I < Scan.FindingCount(); ++I) {
    const TScanFinding F = Scan.Finding(I);
    Out << (First ? "\n    " : ",\n    ");
    First = false;
    Out << "{\"file\": ";
    PutJson(Out, ShownPath(F.FileName, Base));
    Out << ", \"line\": " << F.Line << ", \"kind\": ";
    PutJson(Out, F.Kind);
    Out << ", \"text\": ";
    PutJson(Out, F.Text);
    Out << ", \"advice\": ";
    PutJson(Out, F.Advice);
    Out << "}";
  }
  Out << (First ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace vkr
