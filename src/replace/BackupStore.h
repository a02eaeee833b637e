#pragma once
// Backup copies, the undo file with the sums beside it, retired entries, and the restore.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "replace/ReplaceOptions.h"
#include "replace/RunLock.h"
#include "util/ContentSum.h"
#include "util/LogWriter.h"
#include "util/StringList.h"
#include "util/WorkLane.h"

namespace vkr {

/// The folder below a run's temporary or backup folder into which FileName goes: its folder
/// relative to the base folder of Options (note [mirrored outputs], BackupStore.cpp); empty
/// for a flat file.
std::string RelativeFolderOf(const TReplaceOptions& Options, const std::string& FileName);

/// The backup folder of the runs of one replacer and the restore from its undo files.
class TBackupStore {
 public:
  /// A store for the runs with Options, logging to Log; the backup folder is locked in Locks,
  /// and folders made are noted in MadeDirs. None of them is owned.
  TBackupStore(TReplaceOptions& Options, TLogWriter& Log, TRunLocks& Locks,
               std::set<std::string>& MadeDirs);

  /// Name of the undo file in the backup folder.
  static constexpr const char* UndoFileName = "RExpert.reu";

  /// Starts a run: no undo entries, no sums, no undo file yet; KeepSums says whether the run
  /// keeps the sums of what it reads and writes.
  void BeginRun(bool KeepSums);
  /// Whether the run keeps sums.
  bool KeepSums() const { return FKeepSums; }
  /// Notes the sum of Bytes, FileName as the run read it. The sum is taken on a second thread
  /// from a copy while the run goes on (a file too large to copy is summed at once).
  void NoteInputBytes(const std::string& FileName, std::string_view Bytes);
  /// Notes the sum of the changed output of FileName.
  void NoteOutput(const std::string& FileName, const TContentSum& Sum) {
    FOutputSums[FileName] = Sum;
  }

  /// Creates and locks the backup folder when backups are on (and not DryRun), reads the undo
  /// file in it and retires the entries of files changed since, adding the log's warning to
  /// Warnings. Raises EFCreateError, ERunLocked or EUndoFileError.
  void CreateBackupFolder(TFileSystem& Fs, bool DryRun, std::vector<std::string>& Warnings);
  /// Moves the earlier entries Entries of the undo file U, with their backups renamed, into an
  /// undo file of their own (RExpert-<n>.reu) and rewrites U with the entries kept; the log
  /// line saying so is returned.
  std::string RetireEntries(TFileSystem& Fs, const std::string& U, const TStringList& Entries);
  /// Where the backup of the work-list file FileName goes.
  std::string BackupNameOf(const std::string& FileName) const;
  /// Backs up the still unchanged FileName into the backup folder (a link where it can, a copy
  /// otherwise; note [linked backups]) and notes the pair, or keeps the backup an earlier run
  /// made of it. Raises EFCreateError or EUndoFileError.
  void BackupFile(TFileSystem& Fs, const std::string& FileName);
  /// Notes that FileName was replaced: its linked backup is its only name of the old file now.
  void NoteReplaced(const std::string& FileName) { FLinked.erase(FileName); }
  /// Turns every linked backup whose original was not replaced into a copy of its own, so that
  /// no backup is left another name of a live file; what cannot be parted is logged and added
  /// to Warnings.
  void PartLinks(TFileSystem& Fs, std::vector<std::string>& Warnings);
  /// Writes the sums and the undo file (earlier entries kept first, then this run's).
  void WriteUndoFile(TFileSystem& Fs);
  /// Takes back what a run stopped before any original changed did to the backup folder: the
  /// backups it copied go, retired entries and their backups go back as they were.
  void DiscardRun(TFileSystem& Fs);
  /// Removes the folders the run made for its backups, where empty (after their locks went).
  void RemoveNewFolders(TFileSystem& Fs);
  /// Reads an undo file's lines into Lines; raises EFOpenError or EUndoFileError.
  static void ReadUndoFile(const std::string& FileName, TStringList& Lines);
  /// Puts Source's content in place of Target by a copy beside it renamed over it, keeping
  /// Target's permissions; false with Err when Target was left as it was. With MoveSource and
  /// both on one volume, Source itself is renamed over Target. A link stays a link.
  /// Folders is, when given, what OnOneVolume answered for each target folder so far, kept
  /// across the calls of one run whose sources all lie in one folder tree.
  static bool ReplaceFileAtomic(const std::string& Source, const std::string& Target,
                                std::string* Err = nullptr, bool MoveSource = false,
                                std::map<std::string, bool>* Folders = nullptr);
  /// Copies every backup named in UndoFile over its original; see TComponentReplacer::Restore.
  bool Restore(TFileSystem& Fs, const std::string& UndoFile);

  /// Lets Restore copy lines that are no pair a run made (note [restore targets]).
  void SetForceRestore(bool Force) { FForceRestore = Force; }
  /// Undo entries of the run: original=backup.
  TStringList& UndoList() { return FUndoList; }
  /// The undo file the run wrote; empty without.
  const std::string& UndoFilePath() const { return FUndoFilePath; }
  /// What the last Restore could not tidy up, one line each.
  const std::vector<std::string>& RestoreNotes() const { return FRestoreNotes; }
  /// Each file the last Restore could not restore, with the reason.
  const std::vector<std::pair<std::string, std::string>>& RestoreFailures() const {
    return FRestoreFailures;
  }

 private:
  void ReadEarlierUndo(TFileSystem& Fs, const std::string& U, TStringList& Retired);
  void NoteNewFolders(TFileSystem& Fs, const std::string& Dir);
  bool CheckRestore(TFileSystem& Fs, const std::string& UndoFile, const TStringList& Lines,
                    std::vector<std::string>& Backups);
  void RemoveSideFiles(TFileSystem& Fs, const TStringList& Lines);

  TReplaceOptions& FOptions;
  TLogWriter& FLog;
  TRunLocks& FLocks;
  std::set<std::string>& FMadeDirs;
  bool FForceRestore = false;
  bool FKeepSums = true;
  // Sums of the files of earlier undo entries kept by this run, as found at its start.
  std::map<std::string, TContentSum> FKeptSums;
  // Sums of the work-list files as this run read them, and of its changed outputs.
  // Written by FSumLane's jobs only, in the order noted; read after its Drain.
  std::map<std::string, TContentSum> FInputSums;
  std::map<std::string, TContentSum> FOutputSums;
  // Entries of the undo file found in the backup folder at the start of the run.
  TStringList FPreviousUndo;
  TStringList FUndoList;
  // Backups made as links by this run, by original, until the original is replaced.
  std::map<std::string, std::string> FLinked;
  std::string FUndoFilePath;
  std::vector<std::string> FRestoreNotes;
  std::vector<std::pair<std::string, std::string>> FRestoreFailures;
  // What the run did to the backup folder, for DiscardRun: the backups it copied, the folders
  // it made, and a retirement (the undo file's bytes before, the retired undo file, and each
  // backup renamed, as retired name and name before).
  std::vector<std::string> FRunCopies;
  std::vector<std::string> FNewDirs;
  std::string FRetiredUndo, FUndoBefore;
  std::vector<std::pair<std::string, std::string>> FRetiredBackups;
  // Takes the input sums beside the run; last, so that its jobs end before the maps go.
  TWorkLane FSumLane;
};

}  // namespace vkr
