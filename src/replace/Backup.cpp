// Backup copies, the undo file and the restore from it.
//
// Note [oldest backup wins]
// The wizard proposes the same backup folder on every run, and an application that uses both
// source families is converted twice. A later run must not copy an already converted file
// over the backup of the true original, so a backup that the undo file already in the folder
// lists for an original is kept, and the undo file written at the end keeps the earlier
// entries in their order and appends only originals it did not list yet.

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

#include <sys/stat.h>

#include "host/IDEUtils.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// Note [restore targets]
// An undo file is plain text that anyone can edit, and a restore overwrites whatever it names,
// so a line is restored only when it is a pair the run could have written. Its backup lies
// below the undo file's folder. Below that folder the backup repeats the original's folder
// relative to the run's base folder (note [mirrored outputs]), so taking that relative folder
// off the original's folder gives the base; every line must give the same base, the one of
// the first line. A backup below an "@up" or "@root" folder stands for a file outside the
// base: its original must end with the folders after that marker and carry the file name the
// backup was made from. Anything else (a line added by hand that names a file elsewhere, an
// undo file moved away from its backups, runs with different bases sharing one folder) is
// refused before anything is copied; the command line's --force restores it all the same.

// Whether Original=Backup of the undo file UndoFile is such a pair; Base is the base found so
// far (empty before the first line) and is set by the first line that tells it.
bool IsPairOfRun(const std::string& UndoFile, const std::string& Original,
                 const std::string& Backup, std::string& Base) {
  namespace fs = std::filesystem;
  std::error_code Ec;
  fs::path O = fs::path(Original);
  if (!O.is_absolute()) return false;
  O = O.lexically_normal();
  fs::path Dir = fs::absolute(fs::path(UndoFile), Ec).lexically_normal().parent_path();
  fs::path B = fs::absolute(fs::path(Backup), Ec).lexically_normal();
  if (Ec) return false;
  fs::path Rel = B.lexically_relative(Dir);
  if (Rel.empty() || *Rel.begin() == "..") return false;
  std::vector<std::string> Folders;
  for (const auto& Part : Rel.parent_path()) Folders.push_back(Part.string());
  auto Marker = std::find_if(Folders.rbegin(), Folders.rend(),
                             [](const std::string& F) { return F == "@up" || F == "@root"; });
  const bool Outside = Marker != Folders.rend();
  if (Outside) Folders.erase(Folders.begin(), Marker.base());
  fs::path Up = O.parent_path();
  for (auto It = Folders.rbegin(); It != Folders.rend(); ++It) {
    if (Up.filename() != *It) return false;
    Up = Up.parent_path();
  }
  if (Outside)
    return ExtractFileName(GetBackupFileName(O.filename().string())) == B.filename().string();
  if (Base.empty()) Base = Up.string();
  return Up.string() == Base;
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

// Whether Source and the folder of Target lie on one volume of the disk, so that a rename
// from one to the other is possible (never for paths held only in memory).
bool OnOneVolume(const std::string& Source, const std::string& Target) {
  struct stat A {}, B {};
  const std::string Dir = ExtractFileDir(Target);
  return ::stat(Source.c_str(), &A) == 0 && ::stat(Dir.empty() ? "." : Dir.c_str(), &B) == 0 &&
         A.st_dev == B.st_dev;
}

// The name beside Target under which its new content is prepared.
std::string SideName(const std::string& Target) {
  return ExtractFilePath(Target) + "." + ExtractFileName(Target) + ".vkrnew~";
}

// Whether Path is a symbolic link on the disk (never for a path held only in memory).
bool IsLinkOnDisk(const std::string& Path) {
  std::error_code Ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(Path, Ec));
}

}  // namespace

std::string TComponentReplacer::RelativeFolderOf(const std::string& FileName) const {
  const TPathRules& Rules = NativePathRules();
  std::string Base;
  if (FOptions->Dest == sdFolder) {
    Base = FOptions->Directory;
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

void TComponentReplacer::ReadUndoFile(const std::string& FileName, TStringList& Lines) {
  std::string Data, Err;
  if (!FileSystem().ReadFile(FileName, Data, &Err))
    throw EFOpenError(Format(res::SUndoFileUnreadable, FileName.c_str(), Err.c_str()));
  Lines.SetText(Data);
  for (int I = 0; I < Lines.Count(); ++I) {
    const std::string& L = Lines[I];
    std::size_t Eq = L.find('=');
    if (Eq == std::string::npos || Eq == 0 || Eq + 1 == L.size()) {
      Lines.Clear();
      throw EUndoFileError(Format(res::SUndoFileBadLine, FileName.c_str(), I + 1));
    }
  }
}

void TComponentReplacer::CreateBackupFolder() {
  FPreviousUndo.Clear();
  if (!FOptions->MakeBackup || FDryRun) return;
  FLog.WriteLine(res::SLogCreatingBackupFolder);
  if (FOptions->BackupDir.empty() || !ForceDir(FOptions->BackupDir, FMadeDirs))
    throw EFCreateError(res::SFailedCreateDir);
  // See note [oldest backup wins]: an undo file we cannot read stops the run here, before any
  // file is read or changed, since going on could overwrite the only copies of the originals.
  std::string U = JoinPath(FOptions->BackupDir, UndoFileName);
  if (FileSystem().Stat(U) != TFileKind::None) ReadUndoFile(U, FPreviousUndo);
}

std::string TComponentReplacer::BackupNameOf(const std::string& FileName) const {
  std::string Dir = FOptions->BackupDir;
  std::string Rel = RelativeFolderOf(FileName);
  if (!Rel.empty()) Dir = JoinPath(Dir, Rel);
  return JoinPath(Dir, ExtractFileName(GetBackupFileName(FileName)));
}

void TComponentReplacer::BackupFile(const std::string& FileName) {
  int Prev = FPreviousUndo.IndexOfName(FileName);
  if (Prev >= 0) {  // see note [oldest backup wins]
    FUndoList.SetValue(FileName, FPreviousUndo.ValueFromIndex(Prev));
    return;
  }
  // The undo file ends a line's original at its first "=": such a name could never be
  // restored, so the run stops here, before any original is replaced.
  if (FileName.find('=') != std::string::npos)
    throw EUndoFileError(Format(res::SUndoNameWithEquals, FileName.c_str()));
  std::string B = BackupNameOf(FileName);
  TFaultStepScope Step(TFaultStep::BackupCopy);
  ForceDir(ExtractFileDir(B), FMadeDirs);
  // A failed copy stops the run: the original is replaced at the end of the run, and without
  // its copy there would be nothing to restore it from.
  std::string Err;
  if (!FileSystem().CopyFile(FileName, B, &Err))
    throw EFCreateError(Format(res::SFailedBackupCopy, FileName.c_str(), B.c_str(), Err.c_str()));
  FUndoList.SetValue(FileName, B);
}

void TComponentReplacer::WriteUndoFile() {
  std::string U = JoinPath(FOptions->BackupDir, UndoFileName);
  TStringList All = FPreviousUndo;
  for (int I = 0; I < FUndoList.Count(); ++I) {
    std::string Name = FUndoList.Names(I);
    if (All.IndexOfName(Name) < 0) All.Add(FUndoList[I]);
  }
  // Written beside and renamed over: the old undo file may be the only record of the
  // originals' copies, so it is never left half written.
  std::string Tmp = SideName(U), Err;
  auto& Fs = FileSystem();
  TFaultStepScope Step(TFaultStep::WriteUndo);
  if (!Fs.WriteFile(Tmp, All.Text(), &Err) || !Fs.RenameFile(Tmp, U, &Err)) {
    if (Fs.Stat(Tmp) != TFileKind::None) Fs.RemoveFile(Tmp);
    throw EFCreateError(Format(res::SFailedWriteUndo, U.c_str(), Err.c_str()));
  }
  FUndoFilePath = U;
}

bool TComponentReplacer::ReplaceFileAtomic(const std::string& Source, const std::string& Target,
                                           std::string* Err, bool MoveSource) {
  auto& Fs = FileSystem();
  // The permissions are metadata the file-system interface does not carry; they are taken
  // from the disk when the target is there (a best effort: a failure changes nothing else).
  std::error_code Ec;
  auto Status = std::filesystem::status(Target, Ec);
  bool KeepPerms = !Ec && std::filesystem::is_regular_file(Status);
  // A rename within one volume is atomic by itself: no copy, no side file.
  if (MoveSource && OnOneVolume(Source, Target)) {
    if (!Fs.RenameFile(Source, Target, Err)) return false;
    if (KeepPerms) std::filesystem::permissions(Target, Status.permissions(), Ec);
    return true;
  }
  std::string Tmp = SideName(Target);
  if (IsLinkOnDisk(Tmp)) {  // see note [side files]
    if (Err) *Err = Format(res::SSideNameIsLink, Tmp.c_str());
    return false;
  }
  if (!Fs.CopyFile(Source, Tmp, Err) || !Fs.RenameFile(Tmp, Target, Err)) {
    if (Fs.Stat(Tmp) != TFileKind::None) Fs.RemoveFile(Tmp);
    return false;
  }
  if (KeepPerms) std::filesystem::permissions(Target, Status.permissions(), Ec);
  return true;
}

bool TComponentReplacer::Restore(const std::string& UndoFile) {
  std::string Data, Err;
  if (!FileSystem().ReadFile(UndoFile, Data, &Err))
    throw EFOpenError(Format(res::SUndoFileUnreadable, UndoFile.c_str(), Err.c_str()));
  FFiles.SetText(Data);
  struct Clear {
    TStringList& L;
    ~Clear() { L.Clear(); }
  } ClearFiles{FFiles};
  // Check pass: every backup must be there before anything is copied.
  for (int I = 0; I < FFiles.Count(); ++I) {
    std::string Backup = FFiles.Values(FFiles.Names(I));
    if (Backup.empty() || !FileSystem().FileExists(Backup)) return false;
  }
  if (!FForceRestore) {  // see note [restore targets]
    std::string Base;
    for (int I = 0; I < FFiles.Count(); ++I) {
      std::string Name = FFiles.Names(I);
      if (!IsPairOfRun(UndoFile, Name, FFiles.Values(Name), Base))
        throw EUndoFileError(Format(res::SUndoTargetOutside, UndoFile.c_str(), I + 1, Name.c_str()));
    }
  }
  // See note [side files]: what a killed run left beside the files goes before they are
  // restored. A side file that stays is noted; the copy over it decides the file's restore.
  FRestoreNotes.clear();
  for (int I = 0; I < FFiles.Count(); ++I) {
    std::string Side = SideName(FFiles.Names(I)), Err;
    if (FileSystem().Stat(Side) != TFileKind::File || IsLinkOnDisk(Side)) continue;
    if (!FileSystem().RemoveFile(Side, &Err)) {
      FRestoreNotes.push_back(Format(res::SLogSideFileNotRemoved, Side.c_str(), Err.c_str()));
      FLog.WriteLine(FRestoreNotes.back());
    }
  }
  TFaultStepScope Step(TFaultStep::RestoreCopy);
  bool Result = false;
  for (int I = 0; I < FFiles.Count(); ++I) {
    std::string Name = FFiles.Names(I);
    Result = ReplaceFileAtomic(FFiles.Values(Name), Name);
    if (!Result) return false;
  }
  return Result;
}

}  // namespace vkr
