// The replace run: the work list, the rewriting of every file into a temporary folder, the
// backups, and the replacement of the originals at the very end.
//
// The layout of the outputs follows note [mirrored outputs] in Backup.cpp.

#include <cstdio>
#include <functional>
#include <set>

#include "host/IDEUtils.h"
#include "host/ShellExecute.h"
#include "platform/BusyIndicator.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "replace/ConversionReport.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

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

bool IsUnitExt(const std::string& FileName) {
  std::string Ext = UpperCase(ExtractFileExt(FileName));
  return Ext == ".PAS" || Ext == ".DPR";
}

}  // namespace

void TComponentReplacer::InitUnitList() {
  FLog.WriteLine(res::SLogInitUnitList);
  FFiles.Clear();
  FSkipped.clear();
  if (FOptions->Dest == sdFolder) {
    ScanFolder(FOptions->Directory, FOptions->IncludeSubDirs);
    return;
  }
  FFiles.SetText(FOptions->Units);
  for (int I = 0, N = TIDEUtils::GetProjectModuleCount(); I < N; ++I) {
    std::string Module = TIDEUtils::GetProjectModuleFileName(I);
    if (Module.size() < 4 || UpperCase(Module.substr(Module.size() - 4)) != ".PAS") continue;
    int At = FFiles.IndexOf(ExtractFileName(Module));
    if (At >= 0) FFiles[At] = Module;
  }
  // Projects name units that are not there (a library folder outside the repository, a path
  // of another machine). All of them are found before anything changes: the run either stops
  // naming each, or, when told to, goes on without them and names them in the log.
  std::vector<std::string> Missing;
  for (int I = 0; I < FFiles.Count(); ++I)
    if (!FileSystem().FileExists(FFiles[I])) Missing.push_back(FFiles[I]);
  if (Missing.empty()) return;
  if (!FOptions->SkipMissing) {
    std::string Msg = Format(res::SUnitsNotFound, static_cast<int>(Missing.size()));
    for (const std::string& M : Missing) Msg += "\n  " + M;
    throw EUnitsNotFound(Msg, Missing);
  }
  for (const std::string& M : Missing) {
    FFiles.Delete(FFiles.IndexOf(M));
    FSkipped.push_back(M);
    if (FReport) FReport->SkippedFile(M);
    FLog.WriteLine(Format(res::SLogUnitSkipped, M.c_str()));
  }
}

void TComponentReplacer::ScanFolder(const std::string& Dir, bool Recurse) {
  std::vector<TDirEntry> Entries;
  if (!FileSystem().ListDir(Dir, Entries)) return;
  for (const auto& E : Entries) {
    if (E.Name == "." || E.Name == "..") continue;
    // A folder is never a unit, whatever its name: taken for one, it would stop the run
    // when it cannot be read as a file.
    if (E.IsDir) {
      if (Recurse) ScanFolder(JoinPath(Dir, E.Name), true);
    } else if (IsUnitExt(E.Name))
      FFiles.Add(JoinPath(Dir, E.Name));
  }
}

void TComponentReplacer::ProcessFile(const std::string& FileName, const std::string& OutDir,
                                     const TFormText* Read) {
  FLog.WriteLine(Format(res::SLogProcessingFile, FileName.c_str()));
  if (Read && !IsUnitExt(FileName)) {
    TFaultStepScope Step(TFaultStep::WriteOutput);
    RewriteForm(Read->Text, JoinPath(OutDir, ExtractFileName(FileName)), Read->RC,
                Read->IsBinary, Read->Enc);
    return;
  }
  std::string Bytes, Err;
  {
    TFaultStepScope Step(TFaultStep::Read);
    if (!FileSystem().ReadFile(FileName, Bytes, &Err))
      throw EFOpenError(Format(res::SFailedOpenFile, FileName.c_str(), Err.c_str()));
  }
  if (FKeepSums) FInputSums[FileName] = SumOf(Bytes);
  TFaultStepScope Step(TFaultStep::WriteOutput);
  std::string OutName = JoinPath(OutDir, ExtractFileName(FileName));
  std::string Text;
  Encoding Enc{};
  if (IsUnitExt(FileName)) {
    ReadText(Bytes, Enc, Text);
    RewriteUnit(Text, FileName, Enc, OutName);
  } else {
    TRCData RC;
    bool IsBinary = false;
    ReadForm(Bytes, RC, Text, Enc, IsBinary, FileName);
    std::size_t Nul = Text.find('\0');
    if (Nul != std::string::npos) Text.resize(Nul);
    RewriteForm(Text, OutName, RC, IsBinary, Enc);
  }
}

void TComponentReplacer::ReplaceOriginals(const std::string& T) {
  if (FChangedFiles > 0) FLog.WriteLine(res::SLogReplacingOriginals);
  TFaultStepScope Step(TFaultStep::ReplaceOriginal);
  std::set<std::string> Done;  // a form file may stand twice in the work list
  for (int I = 0; I < FFiles.Count(); ++I) {
    const std::string F = FFiles[I];
    if (!Done.insert(F).second) continue;
    std::string Rel = RelativeFolderOf(F);
    std::string Out = JoinPath(Rel.empty() ? T : JoinPath(T, Rel), ExtractFileName(F));
    if (!FileSystem().FileExists(Out)) continue;
    // A file that cannot be put in place does not stop the others; the run reports it.
    std::string Err;
    // The rewritten file is the run's own and goes with the temporary folder anyway.
    if (!ReplaceFileAtomic(Out, F, &Err, /*MoveSource=*/true)) {
      FFailed.emplace_back(F, Err);
      FLog.WriteLine(Format(res::SLogFailedReplaceFile, F.c_str(), Err.c_str()));
    }
  }
}

bool TComponentReplacer::Replace() {
  TReplaceOptions& Opt = *FOptions;
  FUndoList.Clear();
  FChangedFiles = 0;
  FProcessed.clear();
  FFailed.clear();
  FLogFileName.clear();
  FUndoFilePath.clear();
  FSkipped.clear();
  FInputSums.clear();
  FOutputSums.clear();
  // Folders and listings are learnt afresh in every run: the user may have changed the tree.
  FMadeDirs.clear();
  FListedDir.clear();
  const bool Backups = Opt.MakeBackup && !FDryRun;
  FKeepSums = Backups;

  // One run at a time on a tree: the base folder is locked before the log in it is replaced
  // (the backup folder is locked when it is made). A dry run writes nothing there.
  TScopeGuard LockGuard([this] { FLocks.Release(); });
  if (!FDryRun) {
    const std::string Base =
        Opt.Dest == sdFolder ? Opt.Directory : ExtractFileDir(TIDEUtils::GetProjectFileName());
    // A folder that is not there holds nothing a run could spoil (the run then fails on the
    // files it cannot find, naming them).
    if (!Base.empty() && FileSystem().DirExists(Base)) FLocks.Lock(Base);
  }

  // A dry run leaves the user's folders alone, its log included, unless told where to log.
  if (!FLogFileOverride.empty() || (Opt.WriteLog && !FDryRun)) {
    FLogFileName = FLogFileOverride;
    if (FLogFileName.empty())
      FLogFileName = JoinPath(Opt.Dest == sdFolder ? Opt.Directory
                                                   : ExtractFileDir(TIDEUtils::GetProjectFileName()),
                              res::SLogName);
    FLog.Open(FLogFileName);
  }

  bool Result = false;
  {
    StartWait();
    TScopeGuard StopGuard([this] {
      FLog.Close();
      StopWait();
      FKeepListing = false;
      FListedDir.clear();
      FListedEntries.clear();
      FMadeDirs.clear();
    });
    try {
      FKeepListing = true;
      TScopeGuard FilesGuard([this] { FFiles.Clear(); });
      InitUnitList();
      CreateBackupFolder();

      FLog.WriteLine(res::SLogAllocTemp);
      std::string T = CreateTempDir(res::STempDirPrefix, 1);
      // Without a folder of its own the run would write into and then delete the current folder.
      if (T.empty())
        throw EFCreateError(Format(res::SFailedAllocTemp, FileSystem().TempPath().c_str()));
      TScopeGuard TempGuard([this, T] {
        TFaultStepScope Step(TFaultStep::RemoveTemp);
        // A file held open for a moment by another program (a virus scanner, an indexer) is the
        // usual reason a removal fails, so it is tried once more before the folder is given up.
        if (!DeleteDir(T) && !DeleteDir(T))
          FLog.WriteLine(Format(res::SLogTempNotRemoved, T.c_str()));
      });

      FDatabases.Clear();
      const int N0 = FFiles.Count();
      bool PreScan = Opt.Dest == sdProject;
      // Progress in phases of fixed totals: the units (known now), then the forms (known once
      // the units are rewritten), read by the pre-scan and then rewritten.
      const char* Phase = nullptr;
      int PhaseTotal = 0;
      auto Progress = [&](int I, const std::string& Entry) {
        const char* Now = I < N0    ? res::SPhaseUnits
                          : PreScan ? res::SPhaseScanForms
                                    : res::SPhaseForms;
        if (Now != Phase) {
          Phase = Now;
          PhaseTotal = I < N0 ? N0 : FFiles.Count() - N0;
          BeginProgressPhase(Now, static_cast<std::size_t>(PhaseTotal));
        }
        ReportProgress(static_cast<std::size_t>(I < N0 ? I : I - N0),
                       static_cast<std::size_t>(PhaseTotal), Entry);
      };
      // See note [forms read once]: the forms the pre-scan read, by position after N0.
      std::vector<TFormText> Kept;
      std::vector<bool> KeptAt;
      std::size_t KeptBytes = 0;
      for (int I = 0; I < FFiles.Count();) {
        const std::string Entry = FFiles[I];
        if (PreScan && I >= N0) {
          Progress(I, Entry);
          TFormText Form;
          LoadForm(Entry, Form);
          ScanDatabases(Form);
          Kept.emplace_back();
          if (KeptBytes + Form.Text.size() <= FKeptFormBytes) {
            KeptBytes += Form.Text.size();
            Kept.back() = std::move(Form);
            KeptAt.push_back(true);
          } else {
            KeptAt.push_back(false);
          }
          if (I == FFiles.Count() - 1) {
            PreScan = false;
            I = N0;
          } else {
            ++I;
          }
          continue;
        }
        std::string Rel = RelativeFolderOf(Entry);
        std::string OutDir = T;
        if (!Rel.empty()) {
          OutDir = JoinPath(T, Rel);
          ForceDir(OutDir, FMadeDirs);
        }
        Progress(I, Entry);
        const int Before = FChangedFiles;
        if (FReport) FReport->BeginFile(Entry);
        const std::size_t At = static_cast<std::size_t>(I - N0);
        const bool Ready = I >= N0 && At < KeptAt.size() && KeptAt[At];
        ProcessFile(Entry, OutDir, Ready ? &Kept[At] : nullptr);
        if (Ready) Kept[At] = TFormText();  // its memory is not needed any more
        const bool Changed = FChangedFiles > Before;
        if (FReport) FReport->EndFile(Changed);
        FProcessed.emplace_back(Entry, Changed);
        if (Changed && FKeepSums) FOutputSums[Entry] = FLastOutputSum;
        if (Changed && Backups) BackupFile(Entry);
        ++I;
      }
      if (Phase)
        ReportProgress(static_cast<std::size_t>(PhaseTotal), static_cast<std::size_t>(PhaseTotal),
                       {});

      // The undo file is in place before the first original is replaced: whatever stops the
      // run from here on (a failed copy, a full disk, the process killed) leaves every converted
      // original listed with its backup, so a restore can bring it back.
      if (Backups) WriteUndoFile();
      if (!FDryRun) ReplaceOriginals(T);
      if (Backups) FLog.WriteLine(Format(res::SLogBackupFile, FUndoFilePath.c_str()));
      Result = FFailed.empty();
      FLog.WriteLine(res::SLogRemovingTemp);
      TempGuard.Run();
      FilesGuard.Run();
      if (Result)
        FLog.WriteLine(res::SLogReplaceDone);
      else
        FLog.WriteLine(Format(res::SLogReplaceIncomplete, static_cast<int>(FFailed.size()),
                              FailedNames(FFailed).c_str()));
    } catch (const std::exception& E) {
      // The log's last entry says what stopped the run.
      FLog.WriteLine(Format(res::SLogRunFailed, E.what()));
      throw;
    }
  }
  if (Opt.WriteLog && Opt.ViewLog && !FDryRun) ShellOpen(FLogFileName);
  return Result;
}

}  // namespace vkr
