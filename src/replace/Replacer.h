#pragma once
// The component replacer: one conversion mode (BDE or IBX) with its class map, the uses-clause
// rule, its form parser and its log. It is the face of the parts that do the work, one class
// each: the class map (ClassMap.h), the unit and form rewriters (UnitRewriter.h,
// FormRewriter.h), the backup store (BackupStore.h) and the run (ReplaceRun.h).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parsing/FormParser.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "replace/BackupStore.h"
#include "replace/ClassMap.h"
#include "replace/CompletionRules.h"
#include "replace/FormAncestry.h"
#include "replace/FormRewriter.h"
#include "replace/ReplaceOptions.h"
#include "replace/ReplaceResult.h"
#include "replace/RunLock.h"
#include "replace/UnitRewriter.h"
#include "util/LogWriter.h"
#include "util/StringList.h"

namespace vkr {

class TBinaryOutputs;
class TConversionReport;

/// An undo file that cannot be used: unreadable, or a line that pairs no original with a backup.
class EUndoFileError : public Exception {
 public:
  /// Creates the error with its full message.
  explicit EUndoFileError(const std::string& message) : Exception(message) {}
};

/// Units the project names that are not on disk; the run stopped before anything changed.
class EUnitsNotFound : public EFOpenError {
 public:
  /// Creates the error with its full message and the missing files.
  EUnitsNotFound(const std::string& message, std::vector<std::string> Files)
      : EFOpenError(message), FFiles(std::move(Files)) {}
  /// The files that were not found, in work-list order.
  const std::vector<std::string>& Files() const { return FFiles; }

 private:
  std::vector<std::string> FFiles;
};

/// One conversion mode: which classes become which, which uses-clause unit gets the target
/// units, which form parser rewrites form objects, and where a run writes its log. Each call
/// hands its part the file system installed at that moment.
class TComponentReplacer {
 public:
  /// Creates the replacer; FormParserClass makes its form parser, UnitName is the uses-clause
  /// unit after which UsesAddition (", Pellwick, VKR, ...") is inserted. Options is not owned.
  TComponentReplacer(const TFormParserClass& FormParserClass, const std::string& UnitName,
                     const std::string& UsesAddition, TReplaceOptions& Options);
  virtual ~TComponentReplacer();
  TComponentReplacer(const TComponentReplacer&) = delete;
  TComponentReplacer& operator=(const TComponentReplacer&) = delete;

  /// Maps OldName to NewName; an OldName already mapped (in any letter case) keeps its first
  /// mapping, though NewName is still appended to the new names.
  void AddClass(const std::string& OldName, const std::string& NewName) {
    FClassMap.AddClass(OldName, NewName);
  }
  /// Looks Name up without regard to case; on a hit NewName is the new name as it was added.
  /// While completing, the mode's field classes are looked up too.
  bool FindClass(std::string_view Name, std::string& NewName) const {
    return FClassMap.FindClass(Name, NewName) ||
           (Completing() && FFieldMap.FindClass(Name, NewName));
  }
  /// The text written in place of a mapped identifier OldName; the base gives NewName.
  virtual void GetReplacementText(const std::string& OldName, const std::string& NewName,
                                  std::string& Text);
  /// The form parser's database lookup: the object named for the DatabaseName Value, or "".
  void GetDatabaseComponent(const std::string& PropName, const std::string& Value,
                            std::string& Component);

  /// Runs a complete conversion with the shared options; true when it completes.
  bool Replace();
  /// Copies every backup named in UndoFile over its original; true when all were copied.
  /// Checks the whole undo file before copying anything: false for a line without a backup or
  /// a backup that is missing; EFOpenError when the file cannot be read; ERunLocked while a run
  /// works there; EUndoFileError, unless ForceRestore, for a line that is no pair a run made
  /// (note [restore targets], BackupStore.cpp). A file that cannot be copied back does not stop
  /// the others; RestoreFailures names each.
  bool Restore(const std::string& UndoFile);
  /// Lets Restore copy lines that are no pair a run made (note [restore targets]).
  void SetForceRestore(bool Force) { FBackups.SetForceRestore(Force); }
  /// What the last Restore could not tidy up (a side file it failed to remove), one line each.
  const std::vector<std::string>& RestoreNotes() const { return FBackups.RestoreNotes(); }
  /// Why the last Restore returned false: each file it could not restore (or whose backup is
  /// missing) with the reason, in undo-file order.
  const std::vector<std::pair<std::string, std::string>>& RestoreFailures() const {
    return FBackups.RestoreFailures();
  }

  /// The options of the runs (shared, not owned).
  TReplaceOptions& Options() const { return *FOptions; }
  /// The uses-clause unit name, upper-cased ("DBTABLES").
  const std::string& UnitName() const { return FUnitName; }
  /// The text inserted after that unit in a uses clause.
  const std::string& UsesAddition() const { return FUsesAddition; }
  /// The work list of the current run.
  TStringList& Files() { return FFiles; }
  /// Undo entries of the last run: original=backup.
  TStringList& UndoList() { return FBackups.UndoList(); }
  /// DatabaseName values of the last run: value=Root.Object.
  TStringList& Databases() { return FDatabases; }
  /// Files the current (or last) run rewrote with a difference.
  std::int32_t ChangedFiles() const { return FChangedFiles; }
  /// The run's log.
  TLogWriter& Log() { return FLog; }
  /// The form parser that rewrites form objects.
  TFormParser& FormParser() { return *FFormParser; }
  /// Number of old class names in the class map.
  int ClassCount() const { return FClassMap.Count(); }
  /// Number of new names added (duplicates of ignored pairs included).
  int NewClassCount() const { return FClassMap.NewCount(); }

  // Pascal unit rewriting

  /// Reads Bytes (the rest of a file) as text: the encoding comes from the byte-order mark, the
  /// text is held as 8-bit text (UTF-16LE as UTF-8) without the mark.
  static void ReadText(std::string_view Bytes, Encoding& Enc, std::string& Text) {
    TUnitRewriter::ReadText(Bytes, Enc, Text);
  }
  /// ReadText over bytes the caller gives up, whose buffer becomes the text where it can.
  static void ReadText(std::string&& Bytes, Encoding& Enc, std::string& Text) {
    TUnitRewriter::ReadText(std::move(Bytes), Enc, Text);
  }
  /// Rewrites the Pascal source Text of FileName into OutName in Enc: mapped class names
  /// replaced, the uses addition made, form files of resource directives appended to Files().
  /// Logs the count; OutName is kept (and counted in ChangedFiles) only when it differs.
  void RewriteUnit(const std::string& Text, const std::string& FileName, Encoding Enc,
                   const std::string& OutName);
  /// The comment step of RewriteUnit: finds the form file of a resource directive, or replaces
  /// mapped class names inside any other comment Token (adding them to Changes).
  void ProcessComment(std::string& Token, const std::string& FileName, int& Changes);

  // Form file rewriting

  /// Reads a form file's bytes: a binary form (FF 0A 00) gives its resource header in RC and
  /// its component stream as ANSI text; any other file is read as text with ReadText. Raises
  /// EStreamError, naming FileName, for a malformed binary form.
  static void ReadForm(std::string_view Bytes, TRCData& RC, std::string& Text, Encoding& Enc,
                       bool& IsBinary, const std::string& FileName = {}) {
    TFormRewriter::ReadForm(Bytes, RC, Text, Enc, IsBinary, FileName);
  }
  /// ReadForm over bytes the caller gives up: released once turned into text.
  static void ReadForm(std::string&& Bytes, TRCData& RC, std::string& Text, Encoding& Enc,
                       bool& IsBinary, const std::string& FileName = {}) {
    TFormRewriter::ReadForm(std::move(Bytes), RC, Text, Enc, IsBinary, FileName);
  }
  /// Reads the form file FileName (a step "read" of the run) into Form with ReadForm; raises
  /// EFOpenError when it cannot be read and EStreamError for a malformed binary form.
  void LoadForm(const std::string& FileName, TFormText& Form);
  /// Rewrites the form text Text (cut at its first NUL) into OutName: every object of a mapped
  /// class is converted by the form parser. Writes OutName (binary with RC's name, or text in
  /// Enc) only when something changed, logs the count and counts the file in ChangedFiles.
  void RewriteForm(const std::string& Text, const std::string& OutName, const TRCData& RC,
                   bool IsBinary, Encoding Enc);
  /// RewriteForm over a text the caller gives up: freed before the output is written.
  void RewriteForm(std::string&& Text, const std::string& OutName, const TRCData& RC, bool IsBinary,
                   Encoding Enc);
  /// Records in Databases(), for every TDatabase object of the form file FileName, its
  /// DatabaseName value = Root.Object. Raises EFOpenError when the file cannot be read.
  void ScanDatabases(const std::string& FileName);
  /// ScanDatabases over a form already read.
  void ScanDatabases(const TFormText& Form) { TFormRewriter::ScanDatabases(Form, FDatabases); }
  /// ScanDatabases over the form FileName already read; while completing, every TDatabase is
  /// kept with its form (those opened with INHERITED too), so that datasets find the one of
  /// their own form when several carry one DatabaseName.
  void ScanDatabases(const TFormText& Form, const std::string& FileName);

  // Backup, undo file and restore

  /// Name of the undo file in the backup folder.
  static constexpr const char* UndoFileName = TBackupStore::UndoFileName;
  /// Creates and locks the backup folder when backups are on and reads the undo file already
  /// in it, retiring the entries of files changed since (note [backups across runs],
  /// BackupStore.cpp); raises EFCreateError ("Failed to create directory." naming the folder),
  /// ERunLocked or EUndoFileError.
  void CreateBackupFolder();
  /// Where the backup of the work-list file FileName goes in the current mode.
  std::string BackupNameOf(const std::string& FileName) const {
    return FBackups.BackupNameOf(FileName);
  }
  /// Copies the still unchanged FileName into the backup folder and notes the pair; a backup
  /// an earlier run's undo file lists for FileName, which is still as that run left it, is
  /// kept. Raises EFCreateError on failure.
  void BackupFile(const std::string& FileName);
  /// Writes the undo file (earlier entries kept first, then this run's) and the sums of what
  /// each listed file holds when the run leaves it; the run logs its name.
  void WriteUndoFile();
  /// Reads an undo file's lines into Lines; raises EFOpenError when it cannot be read and
  /// EUndoFileError when a line has no "=".
  static void ReadUndoFile(const std::string& FileName, TStringList& Lines) {
    TBackupStore::ReadUndoFile(FileName, Lines);
  }
  /// Puts Source's content in place of Target by a copy beside it renamed over it, keeping
  /// Target's permissions; false with Err when Target was left as it was. With MoveSource
  /// (Source is a file of the run's own) and both on one volume, Source itself is renamed
  /// over Target. A link stays a link: the file it leads to is replaced.
  static bool ReplaceFileAtomic(const std::string& Source, const std::string& Target,
                                std::string* Err = nullptr, bool MoveSource = false) {
    return TBackupStore::ReplaceFileAtomic(Source, Target, Err, MoveSource);
  }

  // Replace run

  /// Fills the work list with the chosen project units or the files of the folder. Chosen
  /// units not on disk raise EUnitsNotFound naming each, or with SkipMissing are left out,
  /// logged and kept in SkippedFiles.
  void InitUnitList();
  /// Appends the .PAS and .DPR files of Dir (and, with Recurse, of its subfolders, depth
  /// first) to the work list.
  void ScanFolder(const std::string& Dir, bool Recurse);
  /// Rewrites one work-list file into OutDir (a unit, or a form file by any other extension);
  /// a form file the pre-scan has read already comes as Read and is not read again.
  void ProcessFile(const std::string& FileName, const std::string& OutDir,
                   const TFormText* Read = nullptr);
  /// Puts every changed file of the temporary folder T in place of its original; the files
  /// that could not be put in place are logged and kept in FailedFiles.
  void ReplaceOriginals(const std::string& T);
  /// The folder below T into which FileName is rewritten: its folder relative to Directory
  /// (folder mode) or to the project's folder (project mode); empty for a flat file.
  std::string RelativeFolderOf(const std::string& FileName) const {
    return vkr::RelativeFolderOf(*FOptions, FileName);
  }
  /// A dry run rewrites into the temporary folder only: no backup, nothing of the user's is
  /// replaced, no undo file.
  void SetDryRun(bool DryRun) { FDryRun = DryRun; }
  /// Sends the run's log to FileName instead of "Wiz_Log.txt" (empty: the usual place).
  void SetLogFileName(const std::string& FileName) { FLogFileOverride = FileName; }
  /// What the last run did: files, warnings, failures, skipped units, log and undo file.
  const TReplaceResult& Result() const { return FResult; }
  /// The log file of the last run with a log; empty without.
  const std::string& LogFileName() const { return FResult.LogFile; }
  /// The undo file the last run wrote; empty without.
  const std::string& UndoFilePath() const { return FResult.UndoFile; }
  /// Work-list files of the last run in processing order, with whether each changed.
  std::vector<std::pair<std::string, bool>> ProcessedFiles() const;
  /// Feeds Report (not owned; null: none) with what the rewriting decides, from the next
  /// rewriting on; the log stays as it is.
  void SetReport(TConversionReport* Report);
  /// The report being fed, or null.
  TConversionReport* Report() const { return FReport; }
  /// Adds Sink (not owned) to those that see every file of the next runs as it is rewritten.
  void AddRewriteSink(TRewriteSink* Sink) { FSinks.push_back(Sink); }
  /// Drops Sink from them.
  void RemoveRewriteSink(TRewriteSink* Sink) { std::erase(FSinks, Sink); }
  /// Hands a rewritten file to every sink (see TRewriteSink::Rewritten).
  void NoteRewritten(const std::string& FileName, bool IsForm, std::string_view Before,
                     std::string_view After) {
    for (TRewriteSink* S : FSinks) S->Rewritten(FileName, IsForm, Before, After);
  }
  /// Whether a sink reads the text before a rewriting (TRewriteSink::ReadsBefore).
  bool SinksReadBefore() const {
    return std::any_of(FSinks.begin(), FSinks.end(),
                       [](const TRewriteSink* S) { return S->ReadsBefore(); });
  }
  /// The work-list file being rewritten (empty outside a rewriting of the run).
  const std::string& CurrentFile() const { return FCurrentFile; }
  /// Where a run's binary form outputs are made beside it; null outside the forms' rewriting.
  TBinaryOutputs* BinaryOutputs() const { return FBinaryOutputs; }
  /// Sets BinaryOutputs (not owned).
  void SetBinaryOutputs(TBinaryOutputs* Outputs) { FBinaryOutputs = Outputs; }
  /// Sets what the mode knows for the complete conversion.
  void SetCompletionRules(TCompletionRules Rules);
  /// What the mode knows for the complete conversion.
  const TCompletionRules& CompletionRules() const { return FCompletion; }
  /// The current run completes the conversion (the option is on and the mode has rules).
  bool Completing() const { return FOptions->CompleteConversion && !FCompletion.Empty(); }
  /// What the current run has learnt of form inheritance (complete conversion only).
  TFormAncestry& Ancestry() { return FAncestry; }
  /// Whether objects of ClassName are converted (FindClass finds it).
  bool IsMapped(const std::string& ClassName) const {
    std::string NewName;
    return FindClass(ClassName, NewName);
  }
  /// Learns the object tree of the form FileName, read as Form, for the descendant forms.
  void LearnFormAncestry(const std::string& FileName, const TFormText& Form) {
    FAncestry.LearnForm(FileName, Form.Text, [this](const std::string& C) { return IsMapped(C); });
  }
  /// Changed files of the last run that could not be put in place, with the reason.
  const std::vector<std::pair<std::string, std::string>>& FailedFiles() const {
    return FResult.Failed;
  }
  /// Chosen units of the last run that were not on disk and were skipped (SkipMissing).
  const std::vector<std::string>& SkippedFiles() const { return FResult.Skipped; }

 protected:
  /// Text of forms, at most, that the pre-scan keeps for the rewriting (note [forms read
  /// once] in ReplaceRun.cpp).
  std::size_t FKeptFormBytes = 8u << 20;

 private:
  friend class TReplaceRun;
  // Logs the manual work of the last rewriting and keeps it in the result.
  void NoteManualWork();
  // Takes in what the last form rewriting found: warnings, manual work, a changed file.
  void NoteFormRewrite();

  TClassMap FClassMap;
  // The work list: full file names, units first, form files appended as found.
  TStringList FFiles;
  TLogWriter FLog;
  // Files the current run rewrote with a difference.
  std::int32_t FChangedFiles = 0;
  // DatabaseName value = Root.DatabaseObject.
  TStringList FDatabases;
  std::unique_ptr<TFormParser> FFormParser;
  std::string FUnitName;      // upper-cased
  std::string FUsesAddition;  // as given
  TReplaceOptions* FOptions;  // shared, not owned
  bool FDryRun = false;
  // The folder locks of the current run.
  TRunLocks FLocks;
  // Folders the current run has made or found (temporary and backup trees), so that each is
  // asked for once per run rather than once per file.
  std::set<std::string> FMadeDirs;
  TFormFileLookup FForms;
  TBackupStore FBackups;
  std::string FLogFileOverride;
  TConversionReport* FReport = nullptr;  // not owned
  std::vector<TRewriteSink*> FSinks;     // not owned
  std::string FCurrentFile;
  TBinaryOutputs* FBinaryOutputs = nullptr;  // not owned
  TCompletionRules FCompletion;
  TClassMap FFieldMap;  // the field classes of FCompletion
  // While completing: each TDatabase of the pre-scan as DatabaseName, Root.Object, form file.
  struct TDatabaseOwner {
    std::string Name, Component, Form;
  };
  std::vector<TDatabaseOwner> FDatabaseOwners;
  // Manual work found while a form object is converted, for the rewriting's outcome.
  std::vector<TManualWork> FPendingManual;
  TFormAncestry FAncestry;
  TReplaceResult FResult;
  // What the last rewriting of a file produced.
  TRewriteOutcome FLastRewrite;
};

}  // namespace vkr
