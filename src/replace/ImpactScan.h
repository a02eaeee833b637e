#pragma once
// The impact scan: what a conversion of a project or folder will do, found by a dry run of the
// conversion itself, and what it cannot do, which the user must finish by hand (calls into the
// BDE API, sessions, table methods the target lacks, engine error lists, batch moves, aliases
// with no TDatabase, objects the form grammar cannot read), and what the converted tree would
// still lack to build and load (Verifier.h). Nothing of the user's is changed.

#include <string>
#include <vector>

#include "replace/ConversionReport.h"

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

/// Scans a project or folder with a replacer whose options name it (project or folder mode).
class TImpactScan {
 public:
  /// Scans with Replacer; BDE tells whether the BDE findings apply (they do not in IBX mode).
  TImpactScan(TComponentReplacer& Replacer, bool BDE);

  /// Runs the conversion dry, then looks through every file of its work list.
  void Run();
  /// Looks through the Pascal source Text of FileName for calls the conversion cannot carry.
  void ScanUnit(const std::string& FileName, const std::string& Text);
  /// Looks through the form text Text of FileName for objects the conversion cannot carry.
  void ScanForm(const std::string& FileName, const std::string& Text);

  /// What the dry run did, file by file.
  const TConversionReport& Report() const { return FReport; }
  /// Places that need work by hand, by file in work-list order, then by line.
  const std::vector<TScanFinding>& Findings() const { return FFindings; }
  /// Some place needs work by hand.
  bool NeedsManualWork() const { return !FFindings.empty(); }

 private:
  void Add(const std::string& FileName, int Line, const char* Kind, const std::string& Text,
           const char* Advice);
  void CheckAliases();
  bool IsApiUnit(const std::string& Name) const;
  void AddLeftBehind(const std::vector<TVerifyFinding>& Found);

  TComponentReplacer& FReplacer;
  bool FBDE;
  TConversionReport FReport;
  std::vector<TScanFinding> FFindings;
};

/// The scan as plain text for a terminal; file names relative to Base when they lie in it.
std::string ScanToText(const TImpactScan& Scan, const std::string& Base);
/// The scan as a JSON document; file names relative to Base when they lie in it.
std::string ScanToJson(const TImpactScan& Scan, const std::string& Base);

}  // namespace vkr
