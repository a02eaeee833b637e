#pragma once
// The replace run: the work list, the rewriting of every file into a temporary folder, the
// backups, and the replacement of the originals at the very end.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "replace/FormRewriter.h"
#include "util/WorkLane.h"

namespace vkr {

/// The user stopped the run before any original was replaced; nothing of theirs changed.
class ERunCancelled : public Exception {
 public:
  using Exception::Exception;
};

class TComponentReplacer;

/// Progress in phases of fixed totals, each begun once.
class TPhaseProgress {
 public:
  /// Reports Done of Total in Phase, beginning Phase (with Total) when it is new.
  void Step(const char* Phase, std::size_t Total, std::size_t Done, const std::string& Entry);
  /// Reports the last phase begun as complete.
  void Finish();

 private:
  const char* FPhase = nullptr;
  std::size_t FTotal = 0;
};

/// One run of a replacer over the file system Fs; the replacer keeps what the run found.
class TReplaceRun {
 public:
  /// A run of Replacer's conversion on Fs.
  TReplaceRun(TComponentReplacer& Replacer, TFileSystem& Fs);

  /// Runs the whole conversion; true when every changed file was put in place.
  bool Run();
  /// Fills the work list with the chosen project units or the files of the folder.
  void InitUnitList();
  /// Appends the .PAS and .DPR files of Dir (with Recurse, of its subfolders too).
  void ScanFolder(const std::string& Dir, bool Recurse);
  /// Rewrites one work-list file into OutDir; Read is a form the pre-scan read already.
  void ProcessFile(const std::string& FileName, const std::string& OutDir,
                   const TFormText* Read = nullptr, const std::exception_ptr& ReadError = {});
  /// Puts every changed file of the temporary folder T in place of its original.
  void ReplaceOriginals(const std::string& T);
  /// Stops the run, naming each, when another program holds originals open (Windows).
  void CheckOriginalsFree(const std::string& T);

 private:
  void Begin();
  void LockBase();
  void OpenLog();
  bool Pipeline();
  std::string MakeTempFolder();
  void RemoveTempFolder(const std::string& T);
  void RewriteUnits(const std::string& T);
  void ScanForms();
  // Reads the object tree of a form into Tree (Read: it has one), on this thread or the
  // learning one; Form's text is taken unless Kept.
  void ReadTree(const std::string& Entry, TFormText& Form, bool Kept,
                TFormAncestry::TFormInfo& Tree, char& Read);
  void RewriteForms(const std::string& T);
  void RewriteEntry(const std::string& Entry, const std::string& T, const TFormText* Read,
                    const char* Phase, std::size_t Total, std::size_t Done,
                    const std::exception_ptr& ReadError = {});
  // A form read before its turn and turned into text on the learning lane; what failed in
  // either step is raised at the form's turn, as if it had been read then.
  struct TReadAhead {
    TFormText Form;
    std::exception_ptr Error;
  };
  std::shared_ptr<TReadAhead> ReadAhead(const std::string& Entry);
  void Finish(bool Ok);
  // Learns the classes of a unit's Text for the descendant forms, beside the run.
  void LearnUnit(const std::string& Text);
  // Stops the run (ERunCancelled) when the user asked to; only before the originals change.
  void CheckCancel();
  // Takes back the backups of a cancelled run and says so in the log.
  void Cancelled();

  TComponentReplacer& FR;
  TFileSystem& FFs;
  bool FBackups = false;  // the run backs up what it changes and writes an undo file
  int FUnitCount = 0;     // the units at the head of the work list; the forms follow
  TPhaseProgress FProgress;
  // See note [forms read once] in ReplaceRun.cpp: the forms the pre-scan read, by position
  // after the units.
  std::vector<TFormText> FKept;
  std::vector<bool> FKeptAt;
  std::vector<std::size_t> FTextSizes;  // the text size of each form the pre-scan read
  // Learns the object trees of the units and forms (TFormAncestry) beside the run; drained at
  // the end of each phase, since nothing reads them sooner. Last: its jobs read the members
  // above.
  TWorkLane FLearning;
};

}  // namespace vkr
