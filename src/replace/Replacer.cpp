/*
 * Holds the state of one conversion and the per-file work that a run calls back into. Replace
 * hands control to a new TReplaceRun, which orders the steps and calls LoadForm, ScanDatabases,
 * RewriteUnit and RewriteForm on this object for each file of FFiles. Each rewrite stores its
 * outcome in FLastRewrite, moves queued manual work into it and bumps FChangedFiles; the run
 * compares that count before and after a file to tell whether it changed. The pre-scan fills
 * FDatabases and FDatabaseOwners, which the form parser's DatabaseName lookups then read through
 * GetDatabaseComponent.
 */
#include "replace/Replacer.h"

#include "replace/ReplaceRun.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {

TComponentReplacer::TComponentReplacer(const TFormParserClass& FormParserClass,
                                       const std::string& UnitName, const std::string& UsesAddition,
                                       TReplaceOptions& Options)
    : FUnitName(UpperCase(UnitName)),
      FUsesAddition(UsesAddition),
      FOptions(&Options),
      FBackups(Options, FLog, FLocks, FMadeDirs) {
  FFormParser = FormParserClass(FormParseStateClass());
  // The callback captures this, so the parser may call it only while this replacer lives; it sends
  // every DatabaseName lookup to GetDatabaseComponent.
  FFormParser->OnGetDatabaseComponent = [this](const std::string& PropName,
                                               const std::string& Value, std::string& Component) {
    GetDatabaseComponent(PropName, Value, Component);
  };
  FLog.Heading = Options.Title() + " log";
  FLog.CreatedLabel = "Created at:";
  FLog.DoubleSpaced = true;
}

TComponentReplacer::~TComponentReplacer() = default;

void TComponentReplacer::GetReplacementText(const std::string& /*OldName*/,
                                            const std::string& NewName, std::string& Text) {
  Text = NewName;
}

// Takes the component the pre-scan mapped to Value; when completing and several TDatabase objects
// share that name, it keeps the one on FCurrentFile or else returns empty and queues manual work.
// Example: "Main" is DbA on A.dfm and DbB on B.dfm; while C.dfm is rewritten Component ends empty
// and the note lists "DbA (A.dfm), DbB (B.dfm)".
void TComponentReplacer::GetDatabaseComponent(const std::string& /*PropName*/,
                                              const std::string& Value, std::string& Component) {
  // An empty DatabaseName names no database, whatever the form's own entries say.
  Component = Value.empty() ? std::string() : FDatabases.Values(Value);
  // FDatabaseOwners is filled only in completing mode, so outside it the mapped value stands.
  if (Component.empty() || !Completing()) return;
  // Several TDatabase objects of one name: the dataset takes the one of its own form, else
  // none, since any other choice would connect it to a database it may not mean.
  std::vector<const TDatabaseOwner*> Owners;
  for (const TDatabaseOwner& O : FDatabaseOwners)
    if (SameText(O.Name, Value)) Owners.push_back(&O);
  bool Clash = false;
  // Owners that all name the same component are no clash, however many forms they come from.
  for (const TDatabaseOwner* O : Owners) Clash = Clash || O->Component != Owners.front()->Component;
  if (!Clash) return;
  Component.clear();
  std::string Names;
  for (const TDatabaseOwner* O : Owners) {
    if (O->Form == FCurrentFile) Component = O->Component;
    Names += (Names.empty() ? "" : ", ") + O->Component + " (" + ExtractFileName(O->Form) + ")";
  }
  if (!Component.empty()) return;
  // The entry waits in FPendingManual until NoteManualWork attaches it to the file being
  // rewritten.
  TManualWork Work{FCurrentFile, 0,
                   FFormParser->State().ObjName + ".DatabaseName = '" + Value +
                       "': several TDatabase objects carry this name (" + Names +
                       "); set the dataset's Connection by hand"};
  // The form parser may look a property up more than once for one object.
  for (const TManualWork& W : FPendingManual)
    if (W.Text == Work.Text) return;
  FPendingManual.push_back(std::move(Work));
}

void TComponentReplacer::ScanDatabases(const TFormText& Form, const std::string& FileName) {
  if (!Completing()) {
    ScanDatabases(Form);
    return;
  }
  // In completing mode each database is also recorded with its form, so GetDatabaseComponent can
  // find clashes between forms later.
  for (auto& [Name, Component] : TFormRewriter::FindDatabases(Form, true)) {
    FDatabases.SetValue(Name, Component);
    FDatabaseOwners.push_back({Name, Component, FileName});
  }
}

void TComponentReplacer::SetCompletionRules(TCompletionRules Rules) {
  FCompletion = std::move(Rules);
  // Rebuilt from scratch, so no class of earlier rules is left in the map.
  FFieldMap = TClassMap();
  for (const auto& [OldName, NewName] : FCompletion.FieldClasses)
    FFieldMap.AddClass(OldName, NewName);
}

bool TComponentReplacer::Replace() {
  // A new run each time; its Begin resets FResult and FChangedFiles.
  return TReplaceRun(*this, FileSystem()).Run();
}

bool TComponentReplacer::Restore(const std::string& UndoFile) {
  return FBackups.Restore(FileSystem(), UndoFile);
}

void TComponentReplacer::RewriteUnit(const std::string& Text, const std::string& FileName,
                                     Encoding Enc, const std::string& OutName) {
  TUnitRewriter Rewriter(*this, FileSystem(), FForms, FFiles, FBackups.KeepSums());
  FLastRewrite = Rewriter.Rewrite(Text, FileName, Enc, OutName);
  NoteManualWork();
  // TReplaceRun::RewriteEntry reads this increment to decide whether the file changed and needs a
  // backup.
  if (FLastRewrite.Changed) ++FChangedFiles;
}

void TComponentReplacer::ProcessComment(std::string& Token, const std::string& FileName,
                                        int& Changes) {
  TUnitRewriter(*this, FileSystem(), FForms, FFiles, FBackups.KeepSums())
      .ProcessComment(Token, FileName, Changes, 1);
}

void TComponentReplacer::LoadForm(const std::string& FileName, TFormText& Form) {
  const bool KeepSums = FBackups.KeepSums();
  TFormRewriter(*this, FileSystem(), KeepSums).Load(FileName, Form, KeepSums ? &FBackups : nullptr);
}

void TComponentReplacer::RewriteForm(const std::string& Text, const std::string& OutName,
                                     const TRCData& RC, bool IsBinary, Encoding Enc) {
  TFormRewriter Rewriter(*this, FileSystem(), FBackups.KeepSums());
  FLastRewrite = Rewriter.Rewrite(Text, OutName, RC, IsBinary, Enc);
  NoteFormRewrite();
}

void TComponentReplacer::RewriteForm(std::string&& Text, const std::string& OutName,
                                     const TRCData& RC, bool IsBinary, Encoding Enc) {
  TFormRewriter Rewriter(*this, FileSystem(), FBackups.KeepSums());
  FLastRewrite = Rewriter.Rewrite(Text, OutName, RC, IsBinary, Enc, &Text);
  NoteFormRewrite();
}

void TComponentReplacer::NoteFormRewrite() {
  FResult.Warnings.insert(FResult.Warnings.end(), FLastRewrite.Warnings.begin(),
                          FLastRewrite.Warnings.end());
  NoteManualWork();
  if (FLastRewrite.Changed) ++FChangedFiles;
}

// Must follow the assignment of FLastRewrite, so the queued entries go with the file just
// rewritten rather than the previous one.
void TComponentReplacer::NoteManualWork() {
  FLastRewrite.ManualWork.insert(FLastRewrite.ManualWork.end(), FPendingManual.begin(),
                                 FPendingManual.end());
  FPendingManual.clear();
  for (const TManualWork& W : FLastRewrite.ManualWork) {
    FLog.WriteLine(Format(res::SLogManualWork, W.Text.c_str()));
    FResult.ManualWork.push_back(W);
  }
}

void TComponentReplacer::ScanDatabases(const std::string& FileName) {
  TFormText Form;
  LoadForm(FileName, Form);
  ScanDatabases(Form);
}

void TComponentReplacer::CreateBackupFolder() {
  FBackups.CreateBackupFolder(FileSystem(), FDryRun, FResult.Warnings);
}

void TComponentReplacer::BackupFile(const std::string& FileName) {
  FBackups.BackupFile(FileSystem(), FileName);
}

void TComponentReplacer::WriteUndoFile() {
  FBackups.WriteUndoFile(FileSystem());
  // The run's Cancelled clears this path again when the user stops the run.
  FResult.UndoFile = FBackups.UndoFilePath();
}

// These wrappers each build a throwaway TReplaceRun, so only the replacer's state (FFiles,
// FResult, the log) carries over between calls; run state such as kept forms does not.
void TComponentReplacer::InitUnitList() {
  TReplaceRun(*this, FileSystem()).InitUnitList();
}

void TComponentReplacer::ScanFolder(const std::string& Dir, bool Recurse) {
  TReplaceRun(*this, FileSystem()).ScanFolder(Dir, Recurse);
}

void TComponentReplacer::ProcessFile(const std::string& FileName, const std::string& OutDir,
                                     const TFormText* Read) {
  // Called this way, the file never carries a read-ahead error.
  TReplaceRun(*this, FileSystem()).ProcessFile(FileName, OutDir, Read);
}

void TComponentReplacer::ReplaceOriginals(const std::string& T) {
  TReplaceRun(*this, FileSystem()).ReplaceOriginals(T);
}

// Drops each file's change count and keeps name and changed flag, in processing order.
std::vector<std::pair<std::string, bool>> TComponentReplacer::ProcessedFiles() const {
  std::vector<std::pair<std::string, bool>> Files;
  Files.reserve(FResult.Files.size());
  for (const TProcessedFile& F : FResult.Files) Files.emplace_back(F.FileName, F.Changed);
  return Files;
}

}  // namespace vkr
