#pragma once
// The Velkora conversions: the BDE and the IBX class maps, the units a converted uses clause
// gets, the replacer that adds a transaction field to a converted TDatabase declaration, and
// the one owner of the shared options and both replacers.

#include <array>
#include <memory>
#include <span>
#include <string>

#include "replace/ReplaceOptions.h"
#include "replace/Replacer.h"

namespace vkr {

/// One pair of a class map: a source class, the target class it becomes, and whether the
/// target class is entered into the class registry.
struct TClassPair {
  /// The source class ("TQuery").
  const char* OldName;
  /// The target class ("TVKRQuery").
  const char* NewName;
  /// The target class has a published-property table and is registered.
  bool Registered;
};

/// The BDE class map, in the order the pairs are added.
extern const std::array<TClassPair, 10> BDEClassMap;
/// The IBX class map, in the order the pairs are added.
extern const std::array<TClassPair, 10> IBXClassMap;

/// The uses-clause unit after which the target units are added (both modes).
inline constexpr const char* VKRUsesUnitName = "DBTables";
/// What a BDE conversion appends behind that unit.
inline constexpr const char* BDEUsesAddition = ", Pellwick, VKR, Tarnix, VKRError";
/// What an IBX conversion appends behind that unit.
inline constexpr const char* IBXUsesAddition = ", Pellwick, VKR, VKRScript, Tarnix, VKRError";

/// What the complete conversion knows of BDE sources: the units declaring the target classes,
/// the units going with them, and where they are inserted.
TCompletionRules BDECompletionRules();
/// The same for IBX sources, with the IBX field classes that become their base classes.
TCompletionRules IBXCompletionRules();

/// A conversion to the Velkora components: a converted TDatabase declaration gets a
/// transaction field on the next line.
class TVKRComponentReplacer : public TComponentReplacer {
 public:
  /// Takes the base constructor: form parser class, uses-clause unit, uses addition, options.
  using TComponentReplacer::TComponentReplacer;

  /// NewName, and for exactly "TDatabase" -> "TVKRConnection" also ";", a line break and
  /// "    Transaction: TVKRTransaction" (the source's own ";" then ends that line).
  void GetReplacementText(const std::string& OldName, const std::string& NewName,
                          std::string& Text) override;
};

/// Adds the pairs of Map to Replacer in table order and registers each registered target
/// class right after its pair.
void AddClassMap(TComponentReplacer& Replacer, std::span<const TClassPair> Map);

/// The shared objects of the Velkora conversions: the options, the BDE replacer (mode 0) and
/// the IBX replacer (mode 1). Create it once before the expert and destroy it after the expert
/// has let go of the replacers.
class TVKRReplacers {
 public:
  /// Creates ReplaceOptions ("BDE/IBX"), then the BDE replacer with its map, then the IBX
  /// replacer with its map, registering the target classes.
  TVKRReplacers();
  /// Frees the BDE replacer, then the IBX replacer, then the options.
  ~TVKRReplacers();
  TVKRReplacers(const TVKRReplacers&) = delete;
  TVKRReplacers& operator=(const TVKRReplacers&) = delete;

  /// The options shared by both replacers and the wizard.
  TReplaceOptions& ReplaceOptions() const { return *FReplaceOptions; }
  /// The BDE conversion (the expert's mode 0).
  TVKRComponentReplacer& BDEReplacer() const { return *FBDEReplacer; }
  /// The IBX conversion (the expert's mode 1).
  TVKRComponentReplacer& IBXReplacer() const { return *FIBXReplacer; }

 private:
  std::unique_ptr<TReplaceOptions> FReplaceOptions;
  std::unique_ptr<TVKRComponentReplacer> FBDEReplacer;
  std::unique_ptr<TVKRComponentReplacer> FIBXReplacer;
};

}  // namespace vkr
