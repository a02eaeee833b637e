#pragma once
// The component replacer: one conversion mode (BDE or IBX) with its class map, the uses-clause
// rule, its form parser and its log. The rewriting of units and form files, backup, restore and
// the replace run are methods of this class, implemented in their own source files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/FormParser.h"
#include "platform/Encoding.h"
#include "replace/ReplaceOptions.h"
#include "util/LogWriter.h"
#include "util/StringList.h"

namespace vkr {

/// The resource header of a binary form file.
struct TRCData {
  /// Resource name read from the header; written back unchanged.
  std::string Name;
  /// Data size read from the header; computed anew when writing.
  std::int32_t Size = 0;
};

/// What the token walk over a form text knows about the object it is in.
struct TFormObject {
  /// The object's name (the identifier after OBJECT).
  std::string Name;
  /// The object's class name (the identifier after the name).
  std::string TypeName;
  /// The last identifier read (the current property name of the database pre-scan).
  std::string PropName;
  /// An OBJECT keyword was read; the next identifier is the object's name.
  bool NameExpected = false;
  /// The name was read; the next identifier is the class name.
  bool TypeExpected = false;
};

/// One conversion mode: which classes become which, which uses-clause unit gets the target
/// units, which form parser rewrites form objects, and where a run writes its log.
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
  void AddClass(const std::string& OldName, const std::string& NewName);
  /// Looks Name up without regard to case; on a hit NewName is the new name as it was added.
  bool FindClass(const std::string& Name, std::string& NewName) const;
  /// The text written in place of a mapped identifier OldName; the base gives NewName.
  virtual void GetReplacementText(const std::string& OldName, const std::string& NewName,
                                  std::string& Text);
  /// The form parser's database lookup: the object named for the DatabaseName Value, or "".
  void GetDatabaseComponent(const std::string& PropName, const std::string& Value,
                            std::string& Component);

  /// Runs a complete conversion with the shared options; true when it completes.
  bool Replace();
  /// Copies every backup named in UndoFile over its original; true when all were copied.
  bool Restore(const std::string& UndoFile);

  /// The options of the runs (shared, not owned).
  TReplaceOptions& Options() const { return *FOptions; }
  /// The uses-clause unit name, upper-cased ("DBTABLES").
  const std::string& UnitName() const { return FUnitName; }
  /// The text inserted after that unit in a uses clause.
  const std::string& UsesAddition() const { return FUsesAddition; }
  /// The work list of the current run.
  TStringList& Files() { return FFiles; }
  /// Undo entries of the last run: original=backup.
  TStringList& UndoList() { return FUndoList; }
  /// DatabaseName values of the last run: value=Root.Object.
  TStringList& Databases() { return FDatabases; }
  /// Files the current (or last) run rewrote with a difference.
  std::int32_t ChangedFiles() const { return FChangedFiles; }
  /// The run's log.
  TLogWriter& Log() { return FLog; }
  /// The form parser that rewrites form objects.
  TFormParser& FormParser() { return *FFormParser; }
  /// Number of old class names in the class map.
  int ClassCount() const { return static_cast<int>(FOldClasses.size()); }
  /// Number of new names added (duplicates of ignored pairs included).
  int NewClassCount() const { return static_cast<int>(FNewClasses.size()); }

  // Pascal unit rewriting

  /// Reads Bytes (the rest of a file) as text: the encoding comes from the byte-order mark, the
  /// text is held as 8-bit text (UTF-16LE as UTF-8) without the mark.
  static void ReadText(std::string_view Bytes, Encoding& Enc, std::string& Text);
  /// Rewrites the Pascal source Text of FileName into OutName in Enc: mapped class names
  /// replaced, the uses addition made, form files of resource directives appended to FFiles.
  /// Logs the count; OutName is kept (and counted in FChangedFiles) only when it differs.
  void RewriteUnit(const std::string& Text, const std::string& FileName, Encoding Enc,
                   const std::string& OutName);
  /// The comment step of RewriteUnit: finds the form file of a resource directive, or replaces
  /// mapped class names inside any other comment Token (adding them to Changes).
  void ProcessComment(std::string& Token, const std::string& FileName, int& Changes);

  // Form file rewriting

  // Backup, undo file and restore

  // Replace run

 protected:
  /// An old class name of the class map with the index of its new name in FNewClasses.
  struct TClassEntry {
    std::string OldName;  ///< as added
    int NewIndex = 0;     ///< index into FNewClasses
  };

  /// Old class names, sorted without regard to case, each unique in that sense.
  std::vector<TClassEntry> FOldClasses;
  /// New class names in the order the pairs were added; duplicates kept.
  std::vector<std::string> FNewClasses;
  /// The work list: full file names, units first, form files appended as found.
  TStringList FFiles;
  /// The run's log.
  TLogWriter FLog;
  /// Files the current run rewrote with a difference.
  std::int32_t FChangedFiles = 0;
  /// Undo entries of the current run: original=backup.
  TStringList FUndoList;
  /// DatabaseName value = Root.DatabaseObject.
  TStringList FDatabases;
  /// Rewrites the form objects of mapped classes.
  std::unique_ptr<TFormParser> FFormParser;
  /// The uses-clause unit name, upper-cased.
  std::string FUnitName;
  /// Inserted after FUnitName in a uses clause, as given.
  std::string FUsesAddition;
  /// The shared options (not owned).
  TReplaceOptions* FOptions;
};

}  // namespace vkr
