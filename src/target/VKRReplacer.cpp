/*
 * Builds the two Velkora conversions from fixed tables. Each class map is fed pair by pair into
 * its replacer, which also registers the target classes that have property tables. Each replacer
 * then gets completion rules that differ only in the uses addition, the source-class units and,
 * for IBX, the field classes. TVKRReplacers creates the shared options before both replacers,
 * because each replacer is constructed with a reference to them. TVKRComponentReplacer changes the
 * replacement text of one pair and leaves every other pair to the base class.
 */
#include "target/VKRReplacer.h"

#include "target/VKRClasses.h"
#include "target/VKRFormParser.h"

namespace vkr {

// Only the pairs marked true are registered. EVKRError and TQVBatchMove are renamed but get no
// registry entry.
const std::array<TClassPair, 10> BDEClassMap = {{
    {"TDatabase", "TVKRConnection", true},
    {"TQuery", "TVKRQuery", true},
    {"TwwQuery", "TVKRQuery", true},
    {"TTable", "TVKRTable", true},
    {"TwwTable", "TVKRTable", true},
    {"TStoredProc", "TVKRStoredProc", true},
    {"TwwStoredProc", "TVKRStoredProc", true},
    {"TUpdateSQL", "TVKRUpdateSQL", true},
    {"EDBEngineError", "EVKRError", false},
    {"TBatchMove", "TQVBatchMove", false},
}};

// "TIBDataset" is how the map spells it; the lookup ignores case, so "TIBDataSet" matches.
const std::array<TClassPair, 10> IBXClassMap = {{
    {"TIBDatabase", "TVKRConnection", true},
    {"TIBTransaction", "TVKRTransaction", true},
    {"TIBQuery", "TVKRQuery", true},
    {"TIBSQL", "TVKRSQL", true},
    {"TIBScript", "TVKRScript", true},
    {"TIBDataset", "TVKRQuery", true},
    {"TIBTable", "TVKRTable", true},
    {"TIBStoredProc", "TVKRStoredProc", true},
    {"TIBUpdateSQL", "TVKRUpdateSQL", true},
    {"EDBEngineError", "EVKRError", false},
}};

namespace {

// What both modes share; Addition is the mode's uses addition.
TCompletionRules CommonRules(const char* Addition) {
  // Fills everything except SourceClassUnits and FieldClasses, which BDECompletionRules and
  // IBXCompletionRules set on the returned copy.
  TCompletionRules R;
  R.DeclaringUnits = {
      {"TVKRConnection", "VKR"}, {"TVKRTransaction", "VKR"},  {"TVKRQuery", "VKR"},
      {"TVKRSQL", "VKR"},        {"TVKRTable", "VKR"},        {"TVKRStoredProc", "VKR"},
      {"TVKRUpdateSQL", "VKR"},  {"TVKRScript", "VKRScript"}, {"EVKRError", "VKRError"}};
  // AdditionUnits holds the unit names split from the mode's uses addition, so the two modes
  // differ here only in VKRScript.
  for (const std::string& U : SplitUnitList(Addition)) R.AdditionUnits.push_back(U);
  R.CompanionUnits = {"Pellwick", "Tarnix"};
  R.SourceUnits = {"DBTables", "Bde.DBTables"};
  // TQVBatchMove has no entry in DeclaringUnits, so it is listed here as a class without a unit.
  R.UnitlessClasses = {"TQVBatchMove"};
  R.ApiUnits = {"BDE", "DbiProcs", "DbiTypes", "DbiErrs"};
  // Only query-like classes are datasets; TVKRConnection, TVKRTransaction and TVKRUpdateSQL are
  // left out.
  R.DatasetClasses = {"TVKRQuery", "TVKRTable", "TVKRStoredProc", "TVKRSQL", "TVKRScript"};
  return R;
}

}  // namespace

TCompletionRules BDECompletionRules() {
  TCompletionRules R = CommonRules(BDEUsesAddition);
  // The units of the Tww classes come from the grid and dataset package they belong to.
  R.SourceClassUnits = {"DBTables", "Wwtable", "Wwquery", "Wwstrdpr"};
  return R;
}

TCompletionRules IBXCompletionRules() {
  TCompletionRules R = CommonRules(IBXUsesAddition);
  R.SourceClassUnits = {"IBDatabase",   "IBCustomDataSet", "IBQuery", "IBTable",
                        "IBStoredProc", "IBUpdateSQL",     "IBSQL",   "IBScript"};
  // Each IBX field class maps to its base class. The constructor registers the right-hand names,
  // so only the base classes' published properties survive.
  R.FieldClasses = {{"TIBStringField", "TStringField"}, {"TIBBCDField", "TBCDField"}};
  return R;
}

void TVKRComponentReplacer::GetReplacementText(const std::string& OldName,
                                               const std::string& NewName, std::string& Text) {
  // Both names are compared with letter case, so any other spelling of either name falls through
  // to the base text.
  if (OldName == "TDatabase" && NewName == "TVKRConnection") {
    Text = NewName + ";\r\n    Transaction: TVKRTransaction";
    return;
  }
  TComponentReplacer::GetReplacementText(OldName, NewName, Text);
}

void AddClassMap(TComponentReplacer& Replacer, std::span<const TClassPair> Map) {
  for (const TClassPair& Pair : Map) {
    // A target that repeats (TVKRQuery for TQuery and TwwQuery, TVKRConnection in both maps) is
    // registered on its first pair. Later registrations leave that entry as it is.
    Replacer.AddClass(Pair.OldName, Pair.NewName);
    if (Pair.Registered) RegisterVKRClass(Pair.NewName);
  }
}

TVKRReplacers::TVKRReplacers() {
  // Created first: both replacer constructors below take *FReplaceOptions.
  FReplaceOptions = std::make_unique<TReplaceOptions>("BDE/IBX");
  FBDEReplacer = std::make_unique<TVKRComponentReplacer>(VKRFormParserClass(), VKRUsesUnitName,
                                                         BDEUsesAddition, *FReplaceOptions);
  AddClassMap(*FBDEReplacer, BDEClassMap);
  FBDEReplacer->SetCompletionRules(BDECompletionRules());
  FIBXReplacer = std::make_unique<TVKRComponentReplacer>(VKRFormParserClass(), VKRUsesUnitName,
                                                         IBXUsesAddition, *FReplaceOptions);
  AddClassMap(*FIBXReplacer, IBXClassMap);
  // The field classes are read back from the rules just set, so they are registered only after
  // SetCompletionRules.
  FIBXReplacer->SetCompletionRules(IBXCompletionRules());
  // Field objects become their base classes, which do not publish what IBX adds.
  for (const auto& [OldName, NewName] : FIBXReplacer->CompletionRules().FieldClasses)
    RegisterVKRClass(NewName);
}

TVKRReplacers::~TVKRReplacers() {
  // Both replacers refer to the options, so they go first, BDE before IBX.
  FBDEReplacer.reset();
  FIBXReplacer.reset();
  FReplaceOptions.reset();
}

}  // namespace vkr
