#include "target/VKRReplacer.h"

#include "target/VKRClasses.h"
#include "target/VKRFormParser.h"

namespace vkr {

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

void TVKRComponentReplacer::GetReplacementText(const std::string& OldName,
                                               const std::string& NewName, std::string& Text) {
  if (OldName == "TDatabase" && NewName == "TVKRConnection") {
    Text = NewName + ";\r\n    Transaction: TVKRTransaction";
    return;
  }
  TComponentReplacer::GetReplacementText(OldName, NewName, Text);
}

void AddClassMap(TComponentReplacer& Replacer, std::span<const TClassPair> Map) {
  for (const TClassPair& Pair : Map) {
    Replacer.AddClass(Pair.OldName, Pair.NewName);
    if (Pair.Registered) RegisterVKRClass(Pair.NewName);
  }
}

TVKRReplacers::TVKRReplacers() {
  FReplaceOptions = std::make_unique<TReplaceOptions>("BDE/IBX");
  FBDEReplacer = std::make_unique<TVKRComponentReplacer>(VKRFormParserClass(), VKRUsesUnitName,
                                                         BDEUsesAddition, *FReplaceOptions);
  AddClassMap(*FBDEReplacer, BDEClassMap);
  FIBXReplacer = std::make_unique<TVKRComponentReplacer>(VKRFormParserClass(), VKRUsesUnitName,
                                                         IBXUsesAddition, *FReplaceOptions);
  AddClassMap(*FIBXReplacer, IBXClassMap);
}

TVKRReplacers::~TVKRReplacers() {
  // Both replacers refer to the options, so they go first, BDE before IBX.
  FBDEReplacer.reset();
  FIBXReplacer.reset();
  FReplaceOptions.reset();
}

}  // namespace vkr
