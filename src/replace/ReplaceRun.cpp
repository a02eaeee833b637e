#include "replace/ReplaceRun.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "host/IDEUtils.h"
#include "host/ShellExecute.h"
#include "platform/BusyIndicator.h"
#include "platform/FaultInjection.h"
#include "replace/BackupStore.h"
#include "replace/BinaryOutputs.h"
#include "replace/ConversionReport.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"
#include "util/WorkLane.h"

namespace vkr {

namespace {

// Runs its clean-up at the end of the scope, or earlier through Run, exactly once.
class TScopeGuard {
 public:
  explicit TScopeGuard(std::function<void()> F) : FDone(std::move(F)) {}
  ~TScopeGuard() { Run(); }
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  void Run() noexcept {
    if (!FDone) return;
    auto F = std::move(FDone);
    FDone = nullptr;
    try {
      F();
    } catch (...) {
      // A clean-up must not replace the error that is on its way to the caller.
    }
  }

 private:
  std::function<void()> FDone;
};

// Note [forms read once]
// Before the first form is rewritten, the pre-scan reads every form of the work list (binary
// ones turned into text) to learn the TDatabase objects of the project. The rewriting then
// takes the text the pre-scan made rather than reading and converting the file a second time,
// for as many forms, in list order, as fit in FKeptFormBytes of text (a few megabytes): the
// memory a run takes must not grow with the project. Forms beyond that are read and converted
// again when their turn comes. The pre-scan's reads are the run's reads of those files (step
// "read"), so a run over forms that all fit reads every file once, in list order, as the
// fault steps count them.

// The files of Failed, for the log's last entry.
std::string FailedNames(const std::vector<std::pair<std::string, std::string>>& Failed) {
  std::string Names;
  for (const auto& F : Failed) Names += (Names.empty() ? "" : ", ") + F.first;
  return Names;
}

// The form texts handed to the learning of object trees and not learnt yet.
constexpr std::size_t kLearnQueueBytes = 8u << 20;

bool IsUnitExt(const std::string& FileName) {
  std::string Ext = UpperCase(ExtractFileExt(FileName));
  return Ext == ".PAS" || Ext == ".DPR";
}

// The base folder of a run: the folder converted, or the project file's folder.
std::string BaseFolder(const TReplaceOptions& Opt) {
  return Opt.Dest == sdFolder ? Opt.Directory : ExtractFileDir(TIDEUtils::GetProjectFileName());
}

}  // namespace

void TPhaseProgress::Step(const char* Phase, std::size_t Total, std::size_t Done,
                          const std::string& Entry) {
  if (Phase != FPhase) {
    FPhase = Phase;
    FTotal = Total;
    BeginProgressPhase(Phase, Total);
  }
  ReportProgress(Done, FTotal, Entry);
}

void TPhaseProgress::Finish() {
  if (FPhase) ReportProgress(FTotal, FTotal, {});
}

TReplaceRun::TReplaceRun(TComponentReplacer& Replacer, TFileSystem& Fs)
    : FR(Replacer), FFs(Fs), FLearning(kLearnQueueBytes) {}

bool TReplaceRun::Run() {
  Begin();
  TScopeGuard LockGuard([this] { FR.FLocks.Release(); });
  LockBase();
  OpenLog();
  bool Ok = false;
  {
    StartWait();
    TScopeGuard StopGuard([this] {
      FR.FLog.Close();
      StopWait();
      FR.FForms.KeepListings(false);
      FR.FMadeDirs.clear();
    });
    try {
      Ok = Pipeline();
    } catch (const ERunCancelled&) {
      Cancelled();
      StopGuard.Run();
      LockGuard.Run();  // the lock file leaves the backup folder, which may then go too
      FR.FBackups.RemoveNewFolders(FFs);
      throw;
    } catch (const std::exception& E) {
      // The log's last entry says what stopped the run.
      FR.FLog.WriteLine(Format(res::SLogRunFailed, E.what()));
      throw;
    }
  }
  const TReplaceOptions& Opt = FR.Options();
  if (Opt.WriteLog && Opt.ViewLog && !FR.FDryRun)
    FR.FResult.LogNotOpened = !ShellOpen(FR.FResult.LogFile);
  return Ok;
}

void TReplaceRun::CheckCancel() {
  if (CancelRequested()) throw ERunCancelled(res::SReplaceCancelled);
}

void TReplaceRun::Cancelled() {
  FR.FBackups.DiscardRun(FFs);
  FR.FResult.UndoFile.clear();
  FR.FLog.WriteLine(res::SReplaceCancelled);
}

void TReplaceRun::Begin() {
  FR.FResult = TReplaceResult();
  FR.FChangedFiles = 0;
  FBackups = FR.Options().MakeBackup && !FR.FDryRun;
  FR.FBackups.BeginRun(FBackups);
  FR.FAncestry.Clear();
  AllowCancel(true);
  // Folders and listings are learnt afresh in every run: the user may have changed the tree.
  FR.FMadeDirs.clear();
}

void TReplaceRun::LockBase() {
  // One run at a time on a tree: the base folder is locked before the log in it is replaced
  // (the backup folder is locked when it is made). A dry run writes nothing there.
  if (FR.FDryRun) return;
  const std::string Base = BaseFolder(FR.Options());
  // A folder that is not there holds nothing a run could spoil (the run then fails on the
  // files it cannot find, naming them).
  if (!Base.empty() && FFs.DirExists(Base)) FR.FLocks.Lock(Base);
}

void TReplaceRun::OpenLog() {
  // A dry run leaves the user's folders alone, its log included, unless told where to log.
  const TReplaceOptions& Opt = FR.Options();
  if (FR.FLogFileOverride.empty() && !(Opt.WriteLog && !FR.FDryRun)) return;
  std::string& Name = FR.FResult.LogFile;
  Name = FR.FLogFileOverride;
  if (Name.empty()) Name = JoinPath(BaseFolder(Opt), res::SLogName);
  FR.FLog.Open(Name);
}

bool TReplaceRun::Pipeline() {
  FR.FForms.KeepListings(true);
  TScopeGuard FilesGuard([this] { FR.FFiles.Clear(); });
  InitUnitList();
  FR.CreateBackupFolder();
  // Note [linked backups] (BackupStore.cpp): whatever ends the run, no backup stays a link.
  TScopeGuard LinkGuard([this] { FR.FBackups.PartLinks(FFs, FR.FResult.Warnings); });
  const std::string T = MakeTempFolder();
  TScopeGuard TempGuard([this, T] { RemoveTempFolder(T); });
  FR.FDatabases.Clear();
  FR.FDatabaseOwners.clear();
  RewriteUnits(T);  // the units, which put their forms on the work list
  ScanForms();      // the databases of every form before any form is rewritten
  RewriteForms(T);
  FProgress.Finish();
  // The last moment to stop: from here on the backup folder and the originals change.
  CheckCancel();
  AllowCancel(false);
  // The undo file is in place before the first original is replaced: whatever stops the run
  // from here on (a failed copy, a full disk, the process killed) leaves every converted
  // original listed with its backup, so a restore can bring it back.
  if (!FR.FDryRun) CheckOriginalsFree(T);
  if (FBackups) FR.WriteUndoFile();
  // The log says what the run did up to here before any original changes.
  FR.FLog.Flush();
  if (!FR.FDryRun) ReplaceOriginals(T);
  LinkGuard.Run();
  if (FBackups) FR.FLog.WriteLine(Format(res::SLogBackupFile, FR.FResult.UndoFile.c_str()));
  const bool Ok = FR.FResult.Failed.empty();
  FR.FLog.WriteLine(res::SLogRemovingTemp);
  TempGuard.Run();
  FilesGuard.Run();
  Finish(Ok);
  FR.FLog.Flush();  // a log that cannot be completed is an error, not a silent gap
  return Ok;
}

void TReplaceRun::Finish(bool Ok) {
  const auto& Failed = FR.FResult.Failed;
  if (Ok)
    FR.FLog.WriteLine(res::SLogReplaceDone);
  else
    FR.FLog.WriteLine(Format(res::SLogReplaceIncomplete, static_cast<int>(Failed.size()),
                             FailedNames(Failed).c_str()));
}

std::string TReplaceRun::MakeTempFolder() {
  FR.FLog.WriteLine(res::SLogAllocTemp);
  std::string T = CreateTempDir(res::STempDirPrefix, 1);
  // Without a folder of its own the run would write into and then delete the current folder.
  if (T.empty()) throw EFCreateError(Format(res::SFailedAllocTemp, FFs.TempPath().c_str()));
  return T;
}

void TReplaceRun::RemoveTempFolder(const std::string& T) {
  TFaultStepScope Step(TFaultStep::RemoveTemp);
  // A file held open for a moment by another program (a virus scanner, an indexer) is the
  // usual reason a removal fails, so it is tried once more before the folder is given up.
  if (DeleteDir(T) || DeleteDir(T)) return;
  const std::string Entry = Format(res::SLogTempNotRemoved, T.c_str());
  FR.FResult.Warnings.push_back(Entry);
  FR.FLog.WriteLine(Entry);
}

void TReplaceRun::RewriteUnits(const std::string& T) {
  FUnitCount = FR.FFiles.Count();
  const auto Total = static_cast<std::size_t>(FUnitCount);
  for (int I = 0; I < FUnitCount; ++I) {
    const std::string Entry = FR.FFiles[I];  // the list grows by the forms found
    RewriteEntry(Entry, T, nullptr, res::SPhaseUnits, Total, static_cast<std::size_t>(I));
  }
  FLearning.Drain();
}

void TReplaceRun::ScanForms() {
  if (FR.Options().Dest != sdProject && !FR.Completing()) return;
  const int N = FR.FFiles.Count();
  const auto Total = static_cast<std::size_t>(N - FUnitCount);
  std::size_t KeptBytes = 0;
  // The forms' object trees are read on both threads (a tree to the second one whenever it is
  // free) into one slot per form, and learnt in list order once all are read.
  std::vector<TFormAncestry::TFormInfo> Trees(FR.Completing() ? Total : 0);
  std::vector<char> Read(Trees.size(), 0);
  FKept.reserve(Total);  // a kept text stays where it is while its tree is read
  for (int I = FUnitCount; I < N; ++I) {
    const std::string Entry = FR.FFiles[I];
    const auto At = static_cast<std::size_t>(I - FUnitCount);
    CheckCancel();
    FProgress.Step(res::SPhaseScanForms, Total, At, Entry);
    TFormText Form;
    FR.LoadForm(Entry, Form);
    FR.ScanDatabases(Form, Entry);
    // See note [forms read once].
    FKept.emplace_back();
    const bool Fits = KeptBytes + Form.Text.size() <= FR.FKeptFormBytes;
    if (Fits) {
      KeptBytes += Form.Text.size();
      FKept.back() = std::move(Form);
    }
    FKeptAt.push_back(Fits);
    FTextSizes.push_back(Fits ? FKept.back().Text.size() : Form.Text.size());
    if (FR.Completing()) ReadTree(Entry, Fits ? FKept.back() : Form, Fits, Trees[At], Read[At]);
  }
  FLearning.Drain();
  for (std::size_t At = 0; At < Trees.size(); ++At)
    if (Read[At]) FR.FAncestry.AddForm(std::move(Trees[At]));
  // A unit among the forms (a resource directive naming one) is learnt only at its turn.
  bool UnitsLater = false;
  for (int I = FUnitCount; I < N; ++I) UnitsLater = UnitsLater || IsUnitExt(FR.FFiles[I]);
  if (FR.Completing() && !UnitsLater) FR.FAncestry.DropUnreachable();
}

void TReplaceRun::ReadTree(const std::string& Entry, TFormText& Form, bool Kept,
                           TFormAncestry::TFormInfo& Tree, char& Read) {
  auto IsMapped = [this](const std::string& C) { return FR.IsMapped(C); };
  if (!FLearning.Idle()) {
    Read = TFormAncestry::ReadForm(Entry, Form.Text, IsMapped, Tree);
    return;
  }
  // A text that is not kept is handed over; a kept one is read where it is.
  auto Text = std::make_shared<std::string>();
  if (!Kept) *Text = std::move(Form.Text);
  const std::string_view View = Kept ? std::string_view(Form.Text) : std::string_view(*Text);
  FLearning.Post(Kept ? 0 : View.size(), [Entry, Text, View, IsMapped, &Tree, &Read] {
    Read = TFormAncestry::ReadForm(Entry, View, IsMapped, Tree);
  });
  FLearning.Start();  // it is read while this thread loads the next form
}

void TReplaceRun::RewriteForms(const std::string& T) {
  const int N = FR.FFiles.Count();
  const auto Total = static_cast<std::size_t>(N - FUnitCount);
  TBinaryOutputs Outputs(FFs, FR.FBackups);
  FR.SetBinaryOutputs(&Outputs);
  TScopeGuard Unset([this] { FR.SetBinaryOutputs(nullptr); });
  const auto Kept = [this](std::size_t At) { return At < FKeptAt.size() && FKeptAt[At]; };
  // A form that was not kept is read one turn ahead and turned into text on the second thread
  // while the form before it is rewritten.
  std::shared_ptr<TReadAhead> Next;
  for (int I = FUnitCount; I < N; ++I) {
    const std::string Entry = FR.FFiles[I];
    const auto At = static_cast<std::size_t>(I - FUnitCount);
    const bool Ready = Kept(At);
    std::shared_ptr<TReadAhead> Ahead = std::move(Next);
    Next.reset();
    if (Ahead) FLearning.Drain();  // its text is ready
    // Only a text the pre-scan found small is read ahead: two huge forms are never held at once.
    if (I + 1 < N && !Kept(At + 1) && At + 1 < FTextSizes.size() &&
        FTextSizes[At + 1] <= kLearnQueueBytes)
      Next = ReadAhead(FR.FFiles[I + 1]);
    if (Ahead) {
      RewriteEntry(Entry, T, &Ahead->Form, res::SPhaseForms, Total, At, Ahead->Error);
    } else if (Ready) {
      RewriteEntry(Entry, T, &FKept[At], res::SPhaseForms, Total, At);
      FKept[At] = TFormText();  // its memory is not needed any more
    } else {
      RewriteEntry(Entry, T, nullptr, res::SPhaseForms, Total, At);
    }
  }
  TFaultStepScope Step(TFaultStep::WriteOutput);
  Outputs.Settle();
}

std::shared_ptr<TReplaceRun::TReadAhead> TReplaceRun::ReadAhead(const std::string& Entry) {
  auto Ahead = std::make_shared<TReadAhead>();
  auto Bytes = std::make_shared<std::string>();
  std::string Err;
  {
    TFaultStepScope Step(TFaultStep::Read);
    if (!FFs.ReadFile(Entry, *Bytes, &Err)) {
      Ahead->Error = std::make_exception_ptr(
          EFOpenError(Format(res::SFailedOpenFile, Entry.c_str(), Err.c_str())));
      return Ahead;
    }
  }
  if (FR.FBackups.KeepSums()) FR.FBackups.NoteInputBytes(Entry, *Bytes);
  FLearning.Post(Bytes->size(), [Ahead, Bytes, Entry] {
    try {
      TFormRewriter::ReadForm(std::move(*Bytes), Ahead->Form, Entry);
    } catch (...) {
      Ahead->Error = std::current_exception();
    }
  });
  FLearning.Start();  // it is decoded while this thread rewrites the form before it
  return Ahead;
}

void TReplaceRun::RewriteEntry(const std::string& Entry, const std::string& T,
                               const TFormText* Read, const char* Phase, std::size_t Total,
                               std::size_t Done, const std::exception_ptr& ReadError) {
  std::string Rel = FR.RelativeFolderOf(Entry);
  std::string OutDir = T;
  if (!Rel.empty()) {
    OutDir = JoinPath(T, Rel);
    ForceDir(OutDir, FR.FMadeDirs);
  }
  CheckCancel();
  FProgress.Step(Phase, Total, Done, Entry);
  const int Before = FR.FChangedFiles;
  TConversionReport* Report = FR.FReport;
  if (Report) Report->BeginFile(Entry);
  ProcessFile(Entry, OutDir, Read, ReadError);
  const bool Changed = FR.FChangedFiles > Before;
  if (Report) Report->EndFile(Changed);
  FR.FResult.Files.push_back({Entry, Changed, FR.FLastRewrite.Changes});
  if (Changed && FR.FBackups.KeepSums() && !FR.FLastRewrite.OutputPending)
    FR.FBackups.NoteOutput(Entry, FR.FLastRewrite.Sum);
  // Each backup right after its file's rewrite, while the original is still unchanged.
  if (Changed && FBackups) FR.BackupFile(Entry);
}

void TReplaceRun::InitUnitList() {
  const TReplaceOptions& Opt = FR.Options();
  FR.FLog.WriteLine(res::SLogInitUnitList);
  TStringList& Files = FR.FFiles;
  Files.Clear();
  FR.FResult.Skipped.clear();
  if (Opt.Dest == sdFolder) {
    ScanFolder(Opt.Directory, Opt.IncludeSubDirs);
    return;
  }
  Files.SetText(Opt.Units);
  for (int I = 0, N = TIDEUtils::GetProjectModuleCount(); I < N; ++I) {
    std::string Module = TIDEUtils::GetProjectModuleFileName(I);
    if (Module.size() < 4 || UpperCase(Module.substr(Module.size() - 4)) != ".PAS") continue;
    int At = Files.IndexOf(ExtractFileName(Module));
    if (At >= 0) Files[At] = Module;
  }
  // Projects name units that are not there (a library folder outside the repository, a path
  // of another machine). All of them are found before anything changes: the run either stops
  // naming each, or, when told to, goes on without them and names them in the log.
  std::vector<std::string> Missing;
  for (int I = 0; I < Files.Count(); ++I)
    if (!FFs.FileExists(Files[I])) Missing.push_back(Files[I]);
  if (Missing.empty()) return;
  if (!Opt.SkipMissing) {
    std::string Msg = Format(res::SUnitsNotFound, static_cast<int>(Missing.size()));
    for (const std::string& M : Missing) Msg += "\n  " + M;
    throw EUnitsNotFound(Msg, Missing);
  }
  for (const std::string& M : Missing) {
    Files.Delete(Files.IndexOf(M));
    FR.FResult.Skipped.push_back(M);
    if (FR.FReport) FR.FReport->SkippedFile(M);
    FR.FLog.WriteLine(Format(res::SLogUnitSkipped, M.c_str()));
  }
}

void TReplaceRun::ScanFolder(const std::string& Dir, bool Recurse) {
  std::vector<TDirEntry> Entries;
  if (!FFs.ListDir(Dir, Entries)) return;
  for (const auto& E : Entries) {
    if (E.Name == "." || E.Name == "..") continue;
    // A folder is never a unit, whatever its name: taken for one, it would stop the run
    // when it cannot be read as a file.
    if (E.IsDir) {
      if (Recurse) ScanFolder(JoinPath(Dir, E.Name), true);
    } else if (IsUnitExt(E.Name))
      FR.FFiles.Add(JoinPath(Dir, E.Name));
  }
}

void TReplaceRun::ProcessFile(const std::string& FileName, const std::string& OutDir,
                              const TFormText* Read, const std::exception_ptr& ReadError) {
  FR.FLog.WriteLine(Format(res::SLogProcessingFile, FileName.c_str()));
  if (ReadError) std::rethrow_exception(ReadError);  // read ahead, raised at the file's turn
  FR.FCurrentFile = FileName;
  const std::string OutName = JoinPath(OutDir, ExtractFileName(FileName));
  if (Read && !IsUnitExt(FileName)) {
    TFaultStepScope Step(TFaultStep::WriteOutput);
    FR.RewriteForm(Read->Text, OutName, Read->RC, Read->IsBinary, Read->Enc);
    return;
  }
  std::string Bytes, Err;
  {
    TFaultStepScope Step(TFaultStep::Read);
    if (!FFs.ReadFile(FileName, Bytes, &Err))
      throw EFOpenError(Format(res::SFailedOpenFile, FileName.c_str(), Err.c_str()));
  }
  if (FR.FBackups.KeepSums()) FR.FBackups.NoteInputBytes(FileName, Bytes);
  TFaultStepScope Step(TFaultStep::WriteOutput);
  std::string Text;
  Encoding Enc{};
  if (IsUnitExt(FileName)) {
    TComponentReplacer::ReadText(std::move(Bytes), Enc, Text);
    if (FR.Completing()) LearnUnit(Text);
    FR.RewriteUnit(Text, FileName, Enc, OutName);
  } else {
    TFormText Form;
    TFormRewriter::ReadForm(std::move(Bytes), Form, FileName);
    FR.RewriteForm(std::move(Form.Text), OutName, Form.RC, Form.IsBinary, Form.Enc);
  }
}

void TReplaceRun::LearnUnit(const std::string& Text) {
  // Nothing reads the units' classes before the forms' pre-scan.
  FLearning.PostText(Text, [this](std::string_view Copy) { FR.FAncestry.LearnUnit(Copy); });
}

void TReplaceRun::CheckOriginalsFree(const std::string& T) {
  // A file an IDE holds open cannot be replaced on Windows. Found now, it stops the run with
  // every original as it was; one opened later fails alone, as any failed replacement does.
  std::vector<std::string> Busy;
  for (int I = 0; I < FR.FFiles.Count(); ++I) {
    const std::string F = FR.FFiles[I];
    std::string Rel = FR.RelativeFolderOf(F);
    std::string Out = JoinPath(Rel.empty() ? T : JoinPath(T, Rel), ExtractFileName(F));
    if (!FFs.FileExists(Out) || !FFs.InUse(F)) continue;
    if (std::find(Busy.begin(), Busy.end(), F) == Busy.end()) Busy.push_back(F);
  }
  if (Busy.empty()) return;
  std::string Msg = Format(res::SFilesInUse, static_cast<int>(Busy.size()));
  for (const std::string& F : Busy) {
    Msg += "\n  " + F;
    FR.FLog.WriteLine(Format(res::SLogFailedReplaceFile, F.c_str(), "in use by another program"));
  }
  throw Exception(Msg);
}

void TReplaceRun::ReplaceOriginals(const std::string& T) {
  if (FR.FChangedFiles > 0) FR.FLog.WriteLine(res::SLogReplacingOriginals);
  TFaultStepScope Step(TFaultStep::ReplaceOriginal);
  // Only changed files have an output; a form file may stand twice in the work list.
  std::set<std::string> Changed;
  for (const auto& File : FR.FResult.Files)
    if (File.Changed) Changed.insert(File.FileName);
  std::map<std::string, bool> Folders;
  const auto Total = static_cast<std::size_t>(FR.FChangedFiles);
  std::size_t Replaced = 0;
  for (int I = 0; I < FR.FFiles.Count(); ++I) {
    const std::string F = FR.FFiles[I];
    if (Changed.erase(F) == 0) continue;
    std::string Rel = FR.RelativeFolderOf(F);
    std::string Out = JoinPath(Rel.empty() ? T : JoinPath(T, Rel), ExtractFileName(F));
    FProgress.Step(res::SPhaseReplacing, Total, Replaced++, F);
    // A file that cannot be put in place does not stop the others; the run reports it.
    std::string Err;
    // The rewritten file is the run's own and goes with the temporary folder anyway.
    if (TBackupStore::ReplaceFileAtomic(Out, F, &Err, /*MoveSource=*/true, &Folders)) {
      FR.FBackups.NoteReplaced(F);
    } else {
      FR.FResult.Failed.emplace_back(F, Err);
      FR.FLog.WriteLine(Format(res::SLogFailedReplaceFile, F.c_str(), Err.c_str()));
    }
  }
}

}  // namespace vkr
