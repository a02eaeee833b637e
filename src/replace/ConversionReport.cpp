#include "replace/ConversionReport.h"

#include <algorithm>

#include "parsing/FormParserUtils.h"
#include "replace/Replacer.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// The value text of an output property as the form will show it, its lines joined by CR LF.
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I > 0) Text += "\r\n";
    Text += Lines[I];
  }
  return Text;
}

// The parameters of a connection's list that the conversion takes over as properties of their
// own; the BDE database has a server name, the IBX one does not.
bool IsCarriedParam(const std::string& Name, const std::string& OldClass) {
  if (SameText(Name, "PASSWORD")) return true;
  if (OldClass == "TDatabase") return SameText(Name, "USER NAME") || SameText(Name, "SERVER NAME");
  return SameText(Name, "USER_NAME");
}

}  // namespace

const char* PropertyActionName(TPropertyAction Action) {
  switch (Action) {
    case TPropertyAction::Kept:
      return "kept";
    case TPropertyAction::Renamed:
      return "renamed";
    case TPropertyAction::Converted:
      return "converted";
    case TPropertyAction::Dropped:
      return "dropped";
  }
  return "kept";
}

std::string PropertyNoteText(TPropertyNote Note, const std::string& PropName,
                             const std::string& Value, const std::string& NewClass) {
  switch (Note) {
    case TPropertyNote::None:
      return {};
    case TPropertyNote::OwnAlias:
      return "the database's own alias: " + NewClass + " is set up by its own properties";
    case TPropertyNote::UnknownAlias:
      return "alias " + Value + " with no TDatabase in the project";
    case TPropertyNote::NotPublished:
      return NewClass + " does not publish " + FirstComponent(PropName);
    case TPropertyNote::EmptyValue:
      return "empty value";
    case TPropertyNote::ParamsSplit:
      break;
  }
  return {};
}

void TConversionReport::BeginRun(const std::string& Mode) {
  FMode = Mode;
  FFiles.clear();
  FSkipped.clear();
}

void TConversionReport::BeginFile(const std::string& FileName) {
  FFiles.emplace_back();
  FFiles.back().FileName = FileName;
}

TReportFile* TConversionReport::Current() {
  // Calls outside a file (a rewriting driven by hand) start an unnamed one.
  if (FFiles.empty()) FFiles.emplace_back();
  return &FFiles.back();
}

void TConversionReport::EndFile(bool Changed) {
  Current()->Changed = Changed;
}

void TConversionReport::FormFile(bool IsBinary) {
  Current()->IsForm = true;
  Current()->IsBinary = IsBinary;
}

void TConversionReport::Replacement(int Line, const std::string& OldText,
                                    const std::string& NewText) {
  Current()->Replacements.push_back({Line, OldText, NewText});
}

void TConversionReport::UsesAddition(int Line, const std::string& After,
                                     const std::vector<std::string>& Units) {
  Current()->UsesAdditions.push_back({Line, After, Units});
}

void TConversionReport::ObjectConverted(int Line, const std::string& Name,
                                        const std::string& OldClass, const std::string& NewClass,
                                        const TFormParser& Parser) {
  TReportObject Obj;
  Obj.Line = Line;
  Obj.Name = Name;
  Obj.OldClass = OldClass;
  Obj.NewClass = NewClass;
  const std::vector<TFormProperty>& Out = Parser.Properties();
  size_t Used = 0;
  for (const TPropertyFate& F : Parser.PropertyFates()) {
    TReportProperty P;
    P.Name = F.Name;
    P.Value = F.Value;
    for (int I = F.FirstOutput; I < F.FirstOutput + F.OutputCount; ++I) {
      if (I < 0 || static_cast<size_t>(I) >= Out.size()) continue;
      // A report travels further than the form (CI artefacts, tickets): no password in it.
      P.Outputs.emplace_back(Out[I].Name,
                             Out[I].Name == "Password" ? "'***'" : JoinLines(Out[I].Lines));
    }
    Used = std::max(Used, static_cast<size_t>(F.FirstOutput + F.OutputCount));
    if (F.Note == TPropertyNote::ParamsSplit) {
      // The parameters that no property takes over are named, since they are lost.
      std::vector<std::string> Lost;
      const std::vector<std::string> Names = TFormParserUtils::ListNames(F.Value);
      for (const std::string& N : Names)
        if (!IsCarriedParam(N, OldClass)) Lost.push_back(N);
      // The parameter values hold the password: the report names the parameters only.
      P.Value = "(";
      for (size_t I = 0; I < Names.size(); ++I) P.Value += (I ? ", " : "") + Names[I];
      P.Value += ")";
      P.Action = P.Outputs.empty() ? TPropertyAction::Dropped : TPropertyAction::Converted;
      if (!Lost.empty()) {
        P.Reason = "connection parameter not carried over:";
        for (size_t I = 0; I < Lost.size(); ++I) P.Reason += (I ? ", " : " ") + Lost[I];
      }
    } else if (P.Outputs.empty()) {
      P.Action = TPropertyAction::Dropped;
      P.Reason = PropertyNoteText(F.Note, F.Name, F.Value, NewClass);
    } else if (P.Outputs.size() > 1) {
      P.Action = TPropertyAction::Converted;
    } else if (P.Outputs[0].first == F.Name &&
               P.Outputs[0].second == JoinLines(SplitLines(F.Value))) {
      P.Action = TPropertyAction::Kept;
    } else {
      P.Action = TPropertyAction::Renamed;
    }
    Obj.Properties.push_back(std::move(P));
  }
  for (size_t I = Used; I < Out.size(); ++I)
    Obj.Added.emplace_back(Out[I].Name, JoinLines(Out[I].Lines));
  Current()->Objects.push_back(std::move(Obj));
}

void TConversionReport::ObjectNotConverted(int Line, const std::string& Name,
                                           const std::string& OldClass,
                                           const std::string& NewClass) {
  TReportObject Obj;
  Obj.Line = Line;
  Obj.Name = Name;
  Obj.OldClass = OldClass;
  Obj.NewClass = NewClass;
  Obj.Converted = false;
  Current()->Objects.push_back(std::move(Obj));
}

void TComponentReplacer::SetReport(TConversionReport* Report) {
  FReport = Report;
  // The fates cost a little per property; a run without a report does not keep them.
  FFormParser->RecordFates = Report != nullptr;
}

}  // namespace vkr
