#pragma once
// The impact scan: what a conversion of a project or folder will do, found by a dry run of the
// conversion itself, and what it cannot do, which the user must finish by hand (calls into the
// BDE API, sessions, table methods the target lacks, engine error lists, batch moves, aliases
// with no TDatabase, objects the form grammar cannot read), and what the converted tree would
// still lack to build and load (Verifier.h). Nothing of the user's is changed.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "replace/VerifyFacts.h"

namespace vkr {

class TComponentReplacer;
struct TVerifyFinding;

/// One place that needs work by hand.
struct TScanFinding {
  /// The file's full name.
  std::string FileName;
  /// Line in the file (form files: in their text form), 1-based.
  int Line = 0;
  /// What kind of thing it is ("bde-api", "bde-unit", "session", "table-method",
  /// "engine-errors", "batch-move", "alias", "unparsed-object", "missing-unit", "manual-work";
  /// what the converted tree would keep: the kinds of TVerifyFinding).
  std::string Kind;
  /// The text found (an identifier, an object name and class, an alias).
  std::string Text;
  /// What to do about it.
  std::string Advice;
};

/// What the dry run did to one file, in the numbers a scan shows.
struct TScanFile {
  std::string FileName;  ///< full name
  bool IsForm = false;   ///< a form file (else a unit or project file)
  bool IsBinary = false;
  bool Changed = false;                                      ///< the conversion will change it
  int Replacements = 0, UsesAdditions = 0;                   ///< of a unit
  int Objects = 0, NotConverted = 0, DroppedProperties = 0;  ///< of a form
};

class TScanReport;

/// Scans a project or folder with a replacer whose options name it (project or folder mode).
/// Only counts and findings are kept, never what the dry run did to each line or object, so
/// that a huge file costs its findings only.
class TImpactScan {
 public:
  /// Scans with Replacer; BDE tells whether the BDE findings apply (they do not in IBX mode).
  TImpactScan(TComponentReplacer& Replacer, bool BDE);
  ~TImpactScan();
  TImpactScan(const TImpactScan&) = delete;
  TImpactScan& operator=(const TImpactScan&) = delete;

  /// Runs the conversion dry, then looks through every file of its work list.
  void Run();
  /// Looks through the Pascal source Text of FileName for calls the conversion cannot carry.
  void ScanUnit(const std::string& FileName, const std::string& Text);
  /// Looks through the form text Text of FileName for objects the conversion cannot carry.
  void ScanForm(const std::string& FileName, const std::string& Text);

  /// The conversion scanned ("BDE" or "IBX").
  const std::string& Mode() const { return FMode; }
  /// What the dry run did, file by file in processing order.
  const std::vector<TScanFile>& Files() const { return FFiles; }
  /// Number of places that need work by hand.
  size_t FindingCount() const { return FFindings.size(); }
  /// Place I of those that need work by hand, by file in work-list order, then by line.
  TScanFinding Finding(size_t I) const;
  /// Some place needs work by hand.
  bool NeedsManualWork() const { return !FFindings.empty(); }

 private:
  // A finding as kept: its file by number, its kind and advice fixed texts, its text stored.
  struct TFindingEntry {
    uint32_t File = 0;
    int Line = 0;
    const char* Kind = "";
    const char* Advice = "";
    std::string_view Text;
  };
  void Add(const std::string& FileName, int Line, const char* Kind, std::string_view Text,
           const char* Advice);
  uint32_t FileNumber(const std::string& FileName);
  void CountFiles();
  void CheckAliases();
  bool IsApiUnit(const std::string& Name) const;
  void AddLeftBehind(const std::vector<TVerifyFinding>& Found);
  void SortFindings();

  TComponentReplacer& FReplacer;
  bool FBDE;
  std::string FMode;
  std::unique_ptr<TScanReport> FReport;
  std::vector<TScanFile> FFiles;
  std::vector<std::string> FNames;  // file names by number: the work list's first, in order
  std::unordered_map<std::string, uint32_t> FNumbers;
  uint32_t FListed = 0;  // the numbers below are the work list's files
  TTextStore FTexts;
  std::vector<TFindingEntry> FFindings;
};

/// Writes the scan as plain text for a terminal; file names relative to Base when they lie in
/// it.
void WriteScanText(std::ostream& Out, const TImpactScan& Scan, const std::string& Base);
/// Writes the scan as a JSON document; file names relative to Base when they lie in it.
void WriteScanJson(std::ostream& Out, const TImpactScan& Scan, const std::string& Base);

}  // namespace vkr
