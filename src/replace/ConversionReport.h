#pragma once
// The conversion report: what a replace run did, file by file, collected by the rewriting
// itself at the points where it decides (a replaced identifier, a uses addition, a converted
// form object and the fate of each of its properties, an object that could not be converted).
// The run's log is not touched; the report is an extra product of the same run.

#include <string>
#include <utility>
#include <vector>

#include "parsing/FormParser.h"

namespace vkr {

/// One identifier of a unit written anew (a class name, also inside a comment).
struct TReportReplacement {
  /// Line in the original file (1-based).
  int Line = 0;
  /// The text as it stood.
  std::string OldText;
  /// The text written in its place (may span lines: a TDatabase declaration gains a field).
  std::string NewText;
};

/// A uses clause extended with the target units.
struct TReportUsesAddition {
  /// Line of the clause's unit after which the units were added (1-based).
  int Line = 0;
  /// That unit as written ("DBTables").
  std::string After;
  /// The units added, in the order written.
  std::vector<std::string> Units;
};

/// What happened to one property of a converted form object.
enum class TPropertyAction {
  Kept,       ///< written unchanged
  Renamed,    ///< written once under another name or with another value
  Converted,  ///< taken apart into several properties
  Dropped,    ///< not written
};

/// One property of a converted form object and its fate.
struct TReportProperty {
  /// The property name as written in the old form.
  std::string Name;
  /// Its value text as written in the old form.
  std::string Value;
  /// What the conversion did with it.
  TPropertyAction Action = TPropertyAction::Kept;
  /// The output properties it became (name, value text), in order.
  std::vector<std::pair<std::string, std::string>> Outputs;
  /// Why it was dropped or taken apart (empty when kept or renamed).
  std::string Reason;
};

/// One form object of a mapped class.
struct TReportObject {
  /// Line of its OBJECT keyword in the form's text (binary forms: in their text form).
  int Line = 0;
  /// The object's name.
  std::string Name;
  /// Its class in the old form.
  std::string OldClass;
  /// The class it became.
  std::string NewClass;
  /// False when the form grammar could not read the object: only its class name was changed.
  bool Converted = true;
  /// Every property of the object itself, in the order written.
  std::vector<TReportProperty> Properties;
  /// Properties the conversion added that no old property gave (name, value text).
  std::vector<std::pair<std::string, std::string>> Added;
};

/// Everything the run did to one file of its work list.
struct TReportFile {
  /// The file's full name.
  std::string FileName;
  /// A form file (else a unit or project file).
  bool IsForm = false;
  /// A binary form file.
  bool IsBinary = false;
  /// The rewriting produced a different file.
  bool Changed = false;
  /// Identifiers replaced, in text order.
  std::vector<TReportReplacement> Replacements;
  /// Uses clauses extended, in text order.
  std::vector<TReportUsesAddition> UsesAdditions;
  /// Form objects of mapped classes, in text order.
  std::vector<TReportObject> Objects;
};

/// Collects the report of a replace run; the replacer feeds it while it rewrites.
class TConversionReport {
 public:
  TConversionReport() = default;
  virtual ~TConversionReport() = default;
  TConversionReport(const TConversionReport&) = delete;
  TConversionReport& operator=(const TConversionReport&) = delete;

  /// Starts a new run: forgets every file; Mode names the conversion ("BDE" or "IBX").
  void BeginRun(const std::string& Mode);
  /// Starts the entry of the work-list file FileName.
  void BeginFile(const std::string& FileName);
  /// Ends the current file; Changed tells whether its rewriting differs from it.
  void EndFile(bool Changed);
  /// Marks the current file as a form file, binary or text.
  void FormFile(bool IsBinary);
  /// An identifier replaced at Line.
  virtual void Replacement(int Line, const std::string& OldText, const std::string& NewText);
  /// Units added after the clause unit After at Line.
  virtual void UsesAddition(int Line, const std::string& After,
                            const std::vector<std::string>& Units);
  /// A form object converted by Parser (after its WriteObject): its properties' fates and the
  /// properties added.
  virtual void ObjectConverted(int Line, const std::string& Name, const std::string& OldClass,
                               const std::string& NewClass, const TFormParser& Parser);
  /// A form object of a mapped class that the form grammar could not read.
  virtual void ObjectNotConverted(int Line, const std::string& Name, const std::string& OldClass,
                                  const std::string& NewClass);
  /// A chosen unit that was not on disk and was skipped.
  void SkippedFile(const std::string& FileName) { FSkipped.push_back(FileName); }

  /// The conversion of the run ("BDE" or "IBX").
  const std::string& Mode() const { return FMode; }
  /// The files of the run in processing order.
  const std::vector<TReportFile>& Files() const { return FFiles; }
  /// The chosen units the run skipped as not on disk.
  const std::vector<std::string>& Skipped() const { return FSkipped; }

 protected:
  /// The file being reported.
  TReportFile* Current();

 private:
  std::string FMode;
  std::vector<TReportFile> FFiles;
  std::vector<std::string> FSkipped;
};

/// The reason text a report gives for a property note of the form conversion.
std::string PropertyNoteText(TPropertyNote Note, const std::string& PropName,
                             const std::string& Value, const std::string& NewClass);
/// The name of a property action as the report writes it ("kept", "renamed", ...).
const char* PropertyActionName(TPropertyAction Action);

}  // namespace vkr
