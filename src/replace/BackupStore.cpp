#include "replace/BackupStore.h"

// Note [backups across runs] and note [mirrored outputs] below describe the backup folder.
//
// Note [backups across runs]
// The wizard proposes the same backup folder on every run, an application that uses both
// source families is converted twice, and users restore, edit and convert again. No state the
// user produced may be lost, so the backup folder keeps, beside the undo file, the sums of the
// content each listed file had when the run left it (RExpert.sum: the file as read and as
// rewritten, since a run may stop before or after replacing it). At the start of a run:
// - a listed file still matching its sums keeps the earlier backup as the one to restore (a
//   BDE run then an IBX run still restores the true originals);
// - a listed file that changed since (restored, reverted, edited, gone) is a new original: its
//   entry leaves the current undo file, and this run backs up the file's current content if
//   it changes it.
// Entries that leave are never dropped: they move, with their backups renamed to names of
// their own, into an undo file RExpert-<n>.reu (the next free n) that restore accepts. Its
// lines are written before the backups are renamed, and the current undo file is rewritten
// after, so an interrupted retirement leaves every backup listed somewhere.

// Note [linked backups]
// A backup is made as a second name (a hard link) of the original where both lie on one
// volume: the rewritten file is then renamed over the original's name, which gives that name a
// new file and leaves the old one, untouched, to the backup alone. That is a rename and a link
// instead of reading and writing every byte once more. Until the rename, though, the backup is
// the live file under another name: an editor writing into the original in place would change
// the backup too. So a run that ends without replacing a file it linked (a failed replacement,
// an error, a stop) turns that backup into a copy of its own before it returns. Only a killed
// run can leave a link behind; its bytes are still the original's, and a restore copies them.
// Elsewhere (another volume, a file system without links, a name in the way) the backup is a
// copy as before.

// Note [mirrored outputs]
// Outputs and backups of files below the base folder (Directory in folder mode, the project
// file's folder in project mode) repeat the file's folder below the temporary and the backup
// folder, so two files of the same name in different folders never share an output or a
// backup. Files in the base folder itself lie flat; a folder above the base is written "@up"
// and a path on another root "@root", so every name stays inside its folder.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/IDEUtils.h"
#include "platform/Encoding.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/ContentSum.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// The copies of read files waiting for their sums; enough to keep the second thread busy.
constexpr std::size_t kQueuedSumBytes = 8u << 20;

// Undo files are written in UTF-8; one with a byte-order mark, or in the ANSI code page as
// Windows tools write them, names the same files.
std::string UndoFileText(std::string_view Data) {
  if (Data.starts_with("\xEF\xBB\xBF")) Data.remove_prefix(3);
  return AsUtf8(Data);
}

// Note [restore targets]
// An undo file is plain text that anyone can edit, and a restore overwrites whatever it names.
// Backups lie in the undo file's folder or below it, whatever the layout (flat beside the
// project, mirrored, retired under names of their own), and our runs only ever change units,
// project files and form files. So a line is refused, before anything is copied, when it would
// read a backup outside the undo file's folder or write anything but such a file; the command
// line's --force restores it all the same.

// Whether FileName is a file a run may change: a unit, a project file or a form file.
bool IsSourceFile(const std::string& FileName) {
  const std::string Ext = UpperCase(ExtractFileExt(FileName));
  return Ext == ".PAS" || Ext == ".DPR" || Ext == ".DFM" || Ext == ".NFM";
}

// Whether Name is a full path (from a root or a drive), as runs record originals.
bool IsFullName(const std::string& Name) {
  const TPathRules& Rules = NativePathRules();
  return !Name.empty() &&
         (Name[0] == Rules.Sep || (Rules.Drives && Name.size() > 2 && Name[1] == ':'));
}

// Whether Backup lies in the folder of UndoFile or below it.
bool InUndoFolder(const std::string& UndoFile, const std::string& Backup) {
  namespace fs = std::filesystem;
  std::error_code Ec;
  fs::path Dir = fs::absolute(U8Path(UndoFile), Ec).lexically_normal().parent_path();
  fs::path B = fs::absolute(U8Path(Backup), Ec).lexically_normal();
  if (Ec) return false;
  fs::path Rel = B.lexically_relative(Dir);
  return !Rel.empty() && *Rel.begin() != ".." && Rel != ".";
}

// A backup recorded as Backup that is not there, looked for below the folder of UndoFile (the
// backup folder was moved or copied with its undo file): the longest tail of Backup's path
// found there, so that mirrored folders decide before a bare file name; empty when none is.
std::string FindMovedBackup(TFileSystem& Fs, const std::string& UndoFile,
                            const std::string& Backup) {
  const TPathRules& Rules = NativePathRules();
  std::string Dir = ExtractFileDir(UndoFile);
  std::vector<std::string> Parts;
  std::size_t Pos = 0;
  // Backups written on another system may use either separator.
  std::string B = Backup;
  std::replace(B.begin(), B.end(), '\\', Rules.Sep);
  // Only a full name, without "." or ".." steps, can have been moved with its folder.
  const bool Absolute = !B.empty() && (B[0] == Rules.Sep || (B.size() > 2 && B[1] == ':'));
  if (!Absolute) return {};
  while (Pos <= B.size()) {
    std::size_t End = B.find(Rules.Sep, Pos);
    if (End == std::string::npos) End = B.size();
    if (End > Pos) Parts.push_back(B.substr(Pos, End - Pos));
    if (Parts.size() && (Parts.back() == "." || Parts.back() == "..")) return {};
    Pos = End + 1;
  }
  for (std::size_t First = Parts.empty() ? 0 : 1; First < Parts.size(); ++First) {
    std::string Tail;
    for (std::size_t I = First; I < Parts.size(); ++I)
      Tail = Tail.empty() ? Parts[I] : JoinPath(Tail, Parts[I]);
    std::string Candidate = Dir.empty() ? Tail : JoinPath(Dir, Tail);
    if (Candidate != Backup && Fs.FileExists(Candidate)) return Candidate;
  }
  return {};
}

// Note [side files]
// A file is replaced by copying its new content beside it, under SideName, and renaming that
// over it (a rewritten file on the original's volume is renamed over it directly). A run
// killed between the two leaves the side file behind; it holds converted text, never anything
// of the user's. The next copy to that name truncates and rewrites it (the copy
// replaces a regular file whole), so a new conversion starts from a clean side file, and a
// restore removes the one beside every file it restores before it copies anything. A link of
// that name is neither written through nor removed: the copy would write wherever the link
// points and the rename would put the link in place of the file, so the replacement fails.

// The name beside Target under which its new content is prepared.
std::string SideName(const std::string& Target) {
  return ExtractFilePath(Target) + "." + ExtractFileName(Target) + ".vkrnew~";
}

// Writes Text to Path by a file beside it renamed over it: the file it replaces (an undo file,
// the only record of the backups) is never left half written. Raises EFCreateError.
void WriteWhole(TFileSystem& Fs, const std::string& Path, const std::string& Text,
                const char* FailFormat) {
  std::string Tmp = SideName(Path), Err;
  if (!Fs.WriteFile(Tmp, Text, &Err) || !Fs.RenameFile(Tmp, Path, &Err)) {
    if (Fs.Stat(Tmp) != TFileKind::None) Fs.RemoveFile(Tmp);
    throw EFCreateError(Format(FailFormat, Path.c_str(), Err.c_str()));
  }
}

// The sums file beside the undo file U.
std::string SumsFileOf(const std::string& U) {
  return JoinPath(ExtractFileDir(U), res::SSumsFileName);
}

// The sums of the file FileName now; false when it cannot be read (gone, or no file).
bool CurrentSum(TFileSystem& Fs, const std::string& FileName, TContentSum& Sum) {
  std::string Bytes;
  if (!Fs.ReadFile(FileName, Bytes)) return false;
  Sum = SumOf(Bytes);
  return true;
}

// Whether Sum is one of the sums of a line "size:hash,size:hash" of the sums file.
bool SumListed(const std::string& Listed, const TContentSum& Sum) {
  std::size_t Pos = 0;
  while (Pos <= Listed.size()) {
    std::size_t End = Listed.find(',', Pos);
    if (End == std::string::npos) End = Listed.size();
    TContentSum S;
    if (TContentSum::Parse(std::string_view(Listed).substr(Pos, End - Pos), S) && S == Sum)
      return true;
    Pos = End + 1;
  }
  return false;
}

// The name under which a retired backup B is kept for the undo file RExpert-<N>.reu:
// "Unit1.~pas" becomes "Unit1-<N>.~pas" (no unit name holds a "-").
std::string RetiredName(const std::string& B, int N) {
  std::string Ext = ExtractFileExt(B);
  return B.substr(0, B.size() - Ext.size()) + "-" + std::to_string(N) + Ext;
}

}  // namespace

std::string RelativeFolderOf(const TReplaceOptions& Options, const std::string& FileName) {
  const TPathRules& Rules = NativePathRules();
  std::string Base;
  if (Options.Dest == sdFolder) {
    Base = Options.Directory;
  } else {
    std::string Project = TIDEUtils::GetProjectFileName();
    if (Project.empty()) return {};
    Base = ExtractFileDir(Project);
  }
  if (ExtractFileDir(FileName).empty() || Base.empty()) return {};
  std::string Rel = ExtractRelativePath(IncludeTrailingPathDelimiter(Base), FileName);
  std::string Dir = ExtractFileDir(Rel);
  if (Dir.empty()) return {};
  // See note [mirrored outputs].
  std::string Out;
  std::size_t Pos = 0;
  bool Rooted = Dir.front() == Rules.Sep || (Rules.Drives && Dir.find(':') != std::string::npos);
  if (Rooted) Out = "@root";
  while (Pos <= Dir.size()) {
    std::size_t End = Dir.find(Rules.Sep, Pos);
    if (End == std::string::npos) End = Dir.size();
    std::string Part = Dir.substr(Pos, End - Pos);
    Pos = End + 1;
    if (Part.empty() || Part == ".") continue;
    if (Part == "..") Part = "@up";
    if (Rules.Drives && !Part.empty() && Part.back() == ':') Part.pop_back();
    Out = Out.empty() ? Part : JoinPath(Out, Part);
  }
  return Out;
}

void TBackupStore::ReadUndoFile(const std::string& FileName, TStringList& Lines) {
  std::string Data, Err;
  if (!FileSystem().ReadFile(FileName, Data, &Err))
    throw EFOpenError(Format(res::SUndoFileUnreadable, FileName.c_str(), Err.c_str()));
  Lines.SetText(UndoFileText(Data));
  for (int I = 0; I < Lines.Count(); ++I) {
    const std::string& L = Lines[I];
    std::size_t Eq = L.find('=');
    if (Eq == std::string::npos || Eq == 0 || Eq + 1 == L.size()) {
      Lines.Clear();
      throw EUndoFileError(Format(res::SUndoFileBadLine, FileName.c_str(), I + 1));
    }
  }
}

TBackupStore::TBackupStore(TReplaceOptions& Options, TLogWriter& Log, TRunLocks& Locks,
                           std::set<std::string>& MadeDirs)
    : FOptions(Options),
      FLog(Log),
      FLocks(Locks),
      FMadeDirs(MadeDirs),
      FSumLane(kQueuedSumBytes, TLaneUrgency::Background) {}

void TBackupStore::NoteInputBytes(const std::string& FileName, std::string_view Bytes) {
  FSumLane.PostText(
      Bytes, [this, FileName](std::string_view Copy) { FInputSums[FileName] = SumOf(Copy); });
}

void TBackupStore::BeginRun(bool KeepSums) {
  FSumLane.Drain();
  FKeepSums = KeepSums;
  FLinked.clear();
  FUndoList.Clear();
  FUndoFilePath.clear();
  FInputSums.clear();
  FOutputSums.clear();
  FRunCopies.clear();
  FNewDirs.clear();
  FRetiredUndo.clear();
  FUndoBefore.clear();
  FRetiredBackups.clear();
}

void TBackupStore::CreateBackupFolder(TFileSystem& Fs, bool DryRun,
                                      std::vector<std::string>& Warnings) {
  FPreviousUndo.Clear();
  FKeptSums.clear();
  if (!FOptions.MakeBackup || DryRun) return;
  FLog.WriteLine(res::SLogCreatingBackupFolder);
  std::string Err = res::SNoBackupDir;
  if (!FOptions.BackupDir.empty()) NoteNewFolders(Fs, FOptions.BackupDir);
  if (FOptions.BackupDir.empty() || !ForceDir(FOptions.BackupDir, FMadeDirs, Err))
    throw EFCreateError(Format(res::SFailedCreateDirNamed, Err.c_str()));
  FLocks.Lock(FOptions.BackupDir);
  // An undo file we cannot read stops the run here, before any file is read or changed, since
  // going on could overwrite the only copies of the originals.
  std::string U = JoinPath(FOptions.BackupDir, UndoFileName);
  if (Fs.Stat(U) == TFileKind::None) return;
  TStringList Retired;
  ReadEarlierUndo(Fs, U, Retired);
  if (Retired.Count() > 0) Warnings.push_back(RetireEntries(Fs, U, Retired));
}

void TBackupStore::ReadEarlierUndo(TFileSystem& Fs, const std::string& U, TStringList& Retired) {
  TStringList Earlier;
  ReadUndoFile(U, Earlier);
  TStringList Sums;
  std::string SumsText;
  if (Fs.ReadFile(SumsFileOf(U), SumsText)) Sums.SetText(SumsText);
  // See note [backups across runs].
  for (int I = 0; I < Earlier.Count(); ++I) {
    const std::string Name = Earlier.Names(I);
    TContentSum Now;
    const int At = Sums.IndexOfName(Name);
    if (CurrentSum(Fs, Name, Now) && At >= 0 && SumListed(Sums.ValueFromIndex(At), Now)) {
      FPreviousUndo.Add(Earlier[I]);
      FKeptSums[Name] = Now;
    } else {
      Retired.Add(Earlier[I]);
    }
  }
}

std::string TBackupStore::RetireEntries(TFileSystem& Fs, const std::string& U,
                                        const TStringList& Entries) {
  const std::string Dir = ExtractFileDir(U);
  // The first number free for the undo file and for every renamed backup.
  int N = 1;
  for (;; ++N) {
    bool Free = Fs.Stat(JoinPath(Dir, Format(res::SRetiredUndoFormat, N))) == TFileKind::None;
    for (int I = 0; Free && I < Entries.Count(); ++I)
      Free = Fs.Stat(RetiredName(Entries.ValueFromIndex(I), N)) == TFileKind::None;
    if (Free) break;
  }
  const std::string Old = JoinPath(Dir, Format(res::SRetiredUndoFormat, N));
  if (!Fs.ReadFile(U, FUndoBefore)) FUndoBefore.clear();
  FRetiredUndo = Old;
  TStringList Lines;
  for (int I = 0; I < Entries.Count(); ++I) {
    const std::string B = Entries.ValueFromIndex(I);
    // A backup the user removed has nothing left to keep; its line would only fail a restore.
    if (Fs.FileExists(B)) Lines.Add(Entries.Names(I) + "=" + RetiredName(B, N));
  }
  WriteWhole(Fs, Old, Lines.Text(), res::SFailedWriteUndo);
  for (int I = 0; I < Entries.Count(); ++I) {
    const std::string B = Entries.ValueFromIndex(I);
    std::string Err;
    if (Fs.FileExists(B) && !Fs.RenameFile(B, RetiredName(B, N), &Err))
      throw EFCreateError(
          Format(res::SFailedBackupCopy, B.c_str(), RetiredName(B, N).c_str(), Err.c_str()));
    FRetiredBackups.emplace_back(RetiredName(B, N), B);
  }
  WriteWhole(Fs, U, FPreviousUndo.Text(), res::SFailedWriteUndo);
  const std::string Entry = Format(res::SLogRetiredBackups, Entries.Count(), Old.c_str());
  FLog.WriteLine(Entry);
  return Entry;
}

std::string TBackupStore::BackupNameOf(const std::string& FileName) const {
  std::string Dir = FOptions.BackupDir;
  std::string Rel = RelativeFolderOf(FOptions, FileName);
  if (!Rel.empty()) Dir = JoinPath(Dir, Rel);
  return JoinPath(Dir, ExtractFileName(GetBackupFileName(FileName)));
}

void TBackupStore::BackupFile(TFileSystem& Fs, const std::string& FileName) {
  int Prev = FPreviousUndo.IndexOfName(FileName);
  if (Prev >= 0) {  // see note [backups across runs]
    FUndoList.SetValue(FileName, FPreviousUndo.ValueFromIndex(Prev));
    return;
  }
  // The undo file ends a line's original at its first "=": such a name could never be
  // restored, so the run stops here, before any original is replaced.
  if (FileName.find('=') != std::string::npos)
    throw EUndoFileError(Format(res::SUndoNameWithEquals, FileName.c_str()));
  std::string B = BackupNameOf(FileName);
  // A form listed twice is linked once: the backup already is the original's file.
  if (auto L = FLinked.find(FileName); L != FLinked.end() && L->second == B) return;
  TFaultStepScope Step(TFaultStep::BackupCopy);
  NoteNewFolders(Fs, ExtractFileDir(B));
  ForceDir(ExtractFileDir(B), FMadeDirs);
  // A failed copy stops the run: the original is replaced at the end of the run, and without
  // its copy there would be nothing to restore it from.
  std::string Err;
  // See note [linked backups].
  const TLinkResult Link = Fs.HardLink(FileName, B, &Err);
  if (Link == TLinkResult::Linked) {
    FLinked[FileName] = B;
  } else if (Link == TLinkResult::Failed || !Fs.CopyFile(FileName, B, &Err)) {
    throw EFCreateError(Format(res::SFailedBackupCopy, FileName.c_str(), B.c_str(), Err.c_str()));
  }
  FRunCopies.push_back(B);
  FUndoList.SetValue(FileName, B);
}

void TBackupStore::PartLinks(TFileSystem& Fs, std::vector<std::string>& Warnings) {
  // See note [linked backups]: a copy beside the backup, renamed over it.
  TFaultStepScope Step(TFaultStep::BackupCopy);
  for (const auto& [Original, B] : FLinked) {
    const std::string Tmp = SideName(B);
    std::string Err;
    if (Fs.CopyFile(B, Tmp, &Err) && Fs.RenameFile(Tmp, B, &Err)) continue;
    if (Fs.Stat(Tmp) != TFileKind::None) Fs.RemoveFile(Tmp);
    Warnings.push_back(
        Format(res::SLogBackupStillLinked, B.c_str(), Original.c_str(), Err.c_str()));
    FLog.WriteLine(Warnings.back());
  }
  FLinked.clear();
}

void TBackupStore::NoteNewFolders(TFileSystem& Fs, const std::string& Dir) {
  // Asked once per folder: ForceDir remembers the folders it has seen.
  for (std::string D = Dir; !D.empty() && !FMadeDirs.count(D) && !Fs.DirExists(D);) {
    FNewDirs.push_back(D);
    std::string Up = ExtractFileDir(D);
    if (Up == D) break;
    D = std::move(Up);
  }
}

void TBackupStore::DiscardRun(TFileSystem& Fs) {
  for (const std::string& B : FRunCopies) Fs.RemoveFile(B);
  FRunCopies.clear();
  FLinked.clear();  // the linked backups went with the others
  FUndoList.Clear();
  if (FRetiredUndo.empty()) return;
  for (const auto& [Retired, B] : FRetiredBackups) Fs.RenameFile(Retired, B);
  if (!FUndoBefore.empty())
    WriteWhole(Fs, JoinPath(FOptions.BackupDir, UndoFileName), FUndoBefore, res::SFailedWriteUndo);
  Fs.RemoveFile(FRetiredUndo);
  FRetiredUndo.clear();
  FRetiredBackups.clear();
}

void TBackupStore::RemoveNewFolders(TFileSystem& Fs) {
  // Deepest first; a folder that holds anything (a file the user put there) stays.
  std::sort(FNewDirs.begin(), FNewDirs.end(),
            [](const std::string& A, const std::string& B) { return A.size() > B.size(); });
  for (const std::string& D : FNewDirs) Fs.RemoveDir(D);
  FNewDirs.clear();
}

void TBackupStore::WriteUndoFile(TFileSystem& Fs) {
  std::string U = JoinPath(FOptions.BackupDir, UndoFileName);
  TStringList All = FPreviousUndo;
  for (int I = 0; I < FUndoList.Count(); ++I) {
    std::string Name = FUndoList.Names(I);
    if (All.IndexOfName(Name) < 0) All.Add(FUndoList[I]);
  }
  FSumLane.Drain();
  // See note [backups across runs]: what each listed file holds when this run leaves it.
  TStringList Sums;
  for (int I = 0; I < All.Count(); ++I) {
    const std::string Name = All.Names(I);
    std::string Listed;
    // This run's sums are kept under its own spelling of the name, which may differ in case
    // from an earlier line's.
    const int Mine = FUndoList.IndexOfName(Name);
    const std::string Spelt = Mine >= 0 ? FUndoList.Names(Mine) : Name;
    auto In = FInputSums.find(Spelt);
    auto Out = FOutputSums.find(Spelt);
    if (In != FInputSums.end() && Out != FOutputSums.end()) {
      Listed = In->second.ToString() + "," + Out->second.ToString();
    } else if (auto Kept = FKeptSums.find(Name); Kept != FKeptSums.end()) {
      Listed = Kept->second.ToString();
    } else {
      TContentSum Now;
      if (CurrentSum(Fs, Name, Now)) Listed = Now.ToString();
    }
    if (!Listed.empty()) Sums.Add(Name + "=" + Listed);
  }
  TFaultStepScope Step(TFaultStep::WriteUndo);
  // The sums go first: an undo file never lists a file whose sums are older than its line.
  WriteWhole(Fs, SumsFileOf(U), Sums.Text(), res::SFailedWriteUndo);
  WriteWhole(Fs, U, All.Text(), res::SFailedWriteUndo);
  FUndoFilePath = U;
}

bool TBackupStore::ReplaceFileAtomic(const std::string& Source, const std::string& TargetName,
                                     std::string* Err, bool MoveSource,
                                     std::map<std::string, bool>* Folders) {
  auto& Fs = FileSystem();
  // A link keeps being a link: the file it leads to gets the new content, in its own folder.
  std::string Target = TargetName;
  if (Fs.IsLink(TargetName) && !Fs.ResolveLink(TargetName, Target)) {
    if (Err) *Err = Format(res::SLinkLeadsNowhere, TargetName.c_str());
    return false;
  }
  // A rename within one volume is atomic by itself: no copy, no side file. Either way the
  // target keeps its permissions.
  const std::string Dir = ExtractFileDir(Target).empty() ? "." : ExtractFileDir(Target);
  bool Rename = false;
  if (MoveSource) {
    auto Known = Folders ? Folders->find(Dir) : std::map<std::string, bool>::iterator();
    if (Folders && Known != Folders->end()) {
      Rename = Known->second;
    } else {
      Rename = Fs.OnOneVolume(Source, Dir);
      if (Folders) (*Folders)[Dir] = Rename;
    }
  }
  if (Rename) return Fs.ReplaceFile(Source, Target, Err);
  std::string Tmp = SideName(Target);
  if (Fs.IsLink(Tmp)) {  // see note [side files]
    if (Err) *Err = Format(res::SSideNameIsLink, Tmp.c_str());
    return false;
  }
  if (!Fs.CopyFile(Source, Tmp, Err) || !Fs.ReplaceFile(Tmp, Target, Err)) {
    if (Fs.Stat(Tmp) != TFileKind::None) Fs.RemoveFile(Tmp);
    return false;
  }
  return true;
}

bool TBackupStore::Restore(TFileSystem& Fs, const std::string& UndoFile) {
  FRestoreNotes.clear();
  FRestoreFailures.clear();
  TRunLocks Locks;
  // The folder of the undo file is the backup folder a run into it would lock.
  const std::string UndoDir = ExtractFileDir(UndoFile).empty() ? "." : ExtractFileDir(UndoFile);
  if (Fs.DirExists(UndoDir)) Locks.Lock(UndoDir);
  std::string Data, Err;
  if (!Fs.ReadFile(UndoFile, Data, &Err))
    throw EFOpenError(Format(res::SUndoFileUnreadable, UndoFile.c_str(), Err.c_str()));
  TStringList Lines;
  Lines.SetText(UndoFileText(Data));
  std::vector<std::string> Backups;
  if (!CheckRestore(Fs, UndoFile, Lines, Backups)) return false;
  for (int I = 0; I < Lines.Count(); ++I) {
    const std::string Dir = ExtractFileDir(Lines.Names(I));
    if (!Dir.empty() && Fs.DirExists(Dir)) Locks.Lock(Dir);
  }
  RemoveSideFiles(Fs, Lines);
  // Every file is restored that can be: one that cannot does not keep the others converted,
  // and each failure is named with its reason.
  TFaultStepScope Step(TFaultStep::RestoreCopy);
  for (int I = 0; I < Lines.Count(); ++I) {
    const std::string Name = Lines.Names(I);
    std::string CopyErr;
    if (!ReplaceFileAtomic(Backups[static_cast<std::size_t>(I)], Name, &CopyErr)) {
      FRestoreFailures.emplace_back(Name, CopyErr);
      FLog.WriteLine(Format(res::SLogRestoreFailedFile, Name.c_str(), CopyErr.c_str()));
    }
  }
  return Lines.Count() > 0 && FRestoreFailures.empty();
}

bool TBackupStore::CheckRestore(TFileSystem& Fs, const std::string& UndoFile,
                                const TStringList& Lines, std::vector<std::string>& Backups) {
  // Every backup must be there before anything is copied.
  for (int I = 0; I < Lines.Count(); ++I) {
    const std::string Name = Lines.Names(I);
    std::string Backup = Lines.Values(Name);
    if (Backup.empty()) {
      FRestoreFailures.emplace_back(Name, res::SUndoNoBackup);
    } else if (!Fs.FileExists(Backup)) {
      std::string Moved = FindMovedBackup(Fs, UndoFile, Backup);
      if (Moved.empty())
        FRestoreFailures.emplace_back(Name, Format(res::SBackupMissing, Backup.c_str()));
      Backup = Moved;
    }
    Backups.push_back(Backup);
  }
  if (!FRestoreFailures.empty()) return false;
  if (FForceRestore) return true;
  for (int I = 0; I < Lines.Count(); ++I) {  // see note [restore targets]
    const std::string Name = Lines.Names(I);
    // A run records full names; a relative one would land wherever the restore was started.
    if (!IsSourceFile(Name) || !IsFullName(Name))
      throw EUndoFileError(
          Format(res::SUndoTargetNotSource, UndoFile.c_str(), I + 1, Name.c_str()));
    if (!InUndoFolder(UndoFile, Backups[static_cast<std::size_t>(I)]))
      throw EUndoFileError(Format(res::SUndoBackupOutside, UndoFile.c_str(), I + 1,
                                  Backups[static_cast<std::size_t>(I)].c_str()));
  }
  return true;
}

void TBackupStore::RemoveSideFiles(TFileSystem& Fs, const TStringList& Lines) {
  // See note [side files]: what a killed run left beside the files goes before they are
  // restored. A side file that stays is noted; the copy over it decides the file's restore.
  for (int I = 0; I < Lines.Count(); ++I) {
    std::string Side = SideName(Lines.Names(I)), SideErr;
    if (Fs.Stat(Side) != TFileKind::File || Fs.IsLink(Side)) continue;
    if (!Fs.RemoveFile(Side, &SideErr)) {
      FRestoreNotes.push_back(Format(res::SLogSideFileNotRemoved, Side.c_str(), SideErr.c_str()));
      FLog.WriteLine(FRestoreNotes.back());
    }
  }
}

}  // namespace vkr
