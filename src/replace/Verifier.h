#pragma once
// The checks of a converted tree: what would keep the application from building or loading.
// The verifier gathers the facts of each file it is given (VerifyFacts.h) and checks them all
// together at the end, since a form's classes are declared in units and an inherited object's
// properties live in its ancestor's form. It is a rewrite sink too, so that a run (convert,
// scan) checks its own output without reading the tree again.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "replace/LineMap.h"
#include "replace/ReplaceResult.h"
#include "replace/VerifyFacts.h"
#include "util/WorkLane.h"

namespace vkr {

class TComponentReplacer;

/// One place that would keep the application from building or loading.
struct TVerifyFinding {
  std::string FileName;  ///< full name
  int Line = 0;          ///< 1-based (form files: of their text form)
  /// "missing-uses", "source-class", "class-mismatch", "no-connection" or "unreached-form".
  std::string Kind;
  std::string Text;  ///< what is wrong, one line
};

/// Checks the files of a converted tree for one conversion mode.
class TVerifier : public TRewriteSink {
 public:
  /// Checks for the mode of Mode (its class map and completion rules; not owned).
  explicit TVerifier(const TComponentReplacer& Mode);

  /// Takes the Pascal source Text of the unit or project file FileName.
  void AddUnit(const std::string& FileName, std::string_view Text);
  /// Takes the form text Text of FileName (a binary form as text).
  void AddForm(const std::string& FileName, std::string_view Text);
  /// Takes the text a run leaves for FileName. Its facts are read on a second thread while the
  /// run goes on (TWorkLane), from a copy of the texts; a text too large to copy is read at once.
  void Rewritten(const std::string& FileName, bool IsForm, std::string_view Before,
                 std::string_view After) override;
  /// Only for the lines of UseLinesBefore.
  bool ReadsBefore() const override { return FLinesBefore; }

  /// Findings in files taken through Rewritten get the lines of the text before the rewriting
  /// (a scan shows the files as they are), from the next file on.
  void UseLinesBefore(bool Use) { FLinesBefore = Use; }

  /// Checks everything taken so far; the findings by file in the order taken, then by line.
  std::vector<TVerifyFinding> Evaluate() const;
  /// Number of files taken.
  size_t FileCount() const { return FOrder.size(); }
  /// The units taken, in order.
  const std::vector<TUnitFacts>& Units() const;

 private:
  void Take(const std::string& FileName, bool IsForm, bool Lines, std::string_view Before,
            std::string_view After);

  const TComponentReplacer& FMode;
  std::vector<TUnitFacts> FUnits;
  std::vector<TFormFacts> FForms;
  std::vector<std::string> FOrder;  // file names in the order taken
  bool FLinesBefore = false;
  std::map<std::string, TLineMap> FLineMaps;  // by file name, with UseLinesBefore
  // Reads the facts of Rewritten; the members above it fills are read only after a Drain.
  mutable TWorkLane FLane;
};

/// Adds a rewrite sink to a replacer for the life of the scope.
class TRewriteSinkScope {
 public:
  /// Adds Sink to Replacer's sinks.
  TRewriteSinkScope(TComponentReplacer& Replacer, TRewriteSink& Sink);
  /// Drops it again.
  ~TRewriteSinkScope();
  TRewriteSinkScope(const TRewriteSinkScope&) = delete;
  TRewriteSinkScope& operator=(const TRewriteSinkScope&) = delete;

 private:
  TComponentReplacer& FReplacer;
  TRewriteSink& FSink;
};

/// The one line a conversion's summary ends with.
std::string VerifySummaryLine(const std::vector<TVerifyFinding>& Findings);
/// The findings as plain text for a terminal; file names relative to Base when they lie in it.
std::string VerifyToText(const std::vector<TVerifyFinding>& Findings, const std::string& Base);
/// The findings as a JSON document with the mode ("BDE", "IBX") and the number of files checked.
std::string VerifyToJson(const std::vector<TVerifyFinding>& Findings, const std::string& Mode,
                         size_t FileCount, const std::string& Base);

}  // namespace vkr
