#include "target/VKRFormParser.h"

#include <initializer_list>

#include "parsing/FormParserUtils.h"
#include "util/StringUtils.h"

namespace vkr {

const std::array<TIBXRename, 5> IBXRenames = {{
    {"SelectSQL", "SQL"},
    {"RefreshSQL", "SQLRefresh"},
    {"InsertSQL", "SQLInsert"},
    {"ModifySQL", "SQLUpdate"},
    {"DeleteSQL", "SQLDelete"},
}};

const std::array<const char*, 12> AutoCommitTypes = {
    "tquery",   "ttable",   "tstoredproc",   "twwquery",   "twwtable",  "twwstoredproc",
    "tibquery", "tibtable", "tibstoredproc", "tibdataset", "tibscript", "tibsql"};

namespace {

// A quoted alias without its quotes (the first and the last character).
std::string Unquote(const std::string& Value) {
  return Value.size() <= 2 ? std::string() : Value.substr(1, Value.size() - 2);
}

bool IsAutoCommitType(const std::string& ObjType) {
  // Only A to Z fold: type names are 8-bit text.
  const std::string Lower = LowerCase(ObjType);
  for (const char* T : AutoCommitTypes)
    if (Lower == T) return true;
  return false;
}

}  // namespace

TVKRFormParser::TVKRFormParser(TParseStateClass StateClass) : TFormParser(std::move(StateClass)) {}

void TVKRFormParser::BeforeParse() {
  TFormParser::BeforeParse();
  FAutoCommitAdded = false;
}

namespace {

// A property written under another name, for objects of the listed classes (none: any class).
struct TPropertyRename {
  const char* PropName;
  std::initializer_list<const char*> ObjTypes;
  const char* Target;
};

// The renames of ConvertProperty. No two apply to the same property of the same class, so their
// order among themselves and against the special cases there does not matter.
const TPropertyRename kRenames[] = {
    {"Database", {}, "Connection"},
    {"DefaultDatabase", {}, "DefaultConnection"},
    {"DatabaseName", {"TIBDatabase"}, "Database"},
    {"DefaultAction", {"TIBTransaction"}, "DefaultCloseAction"},
    {"Script.Strings", {"TIBScript"}, "SQL.Strings"},
    {"Terminator", {"TIBScript"}, "Delimiter"},
    {"DataSource", {"TIBQuery", "TIBDataSet"}, "MasterSource"},
    {"IndexFieldNames", {"TIBDataSet", "TTable", "TIBTable", "TIBQuery"}, "DetailFields"},
};

// The rename of PropName for an object of ObjType, or null.
const char* RenameOf(const std::string& PropName, const std::string& ObjType) {
  for (const TPropertyRename& R : kRenames) {
    if (PropName != R.PropName) continue;
    if (R.ObjTypes.size() == 0) return R.Target;
    for (const char* T : R.ObjTypes)
      if (ObjType == T) return R.Target;
  }
  return nullptr;
}

}  // namespace

void TVKRFormParser::ConvertProperty(const std::string& PropName, const std::string& Value) {
  const std::string ObjType = State().ObjType;
  if (const char* Target = RenameOf(PropName, ObjType)) {
    AddProperty(Target, Value);
    return;
  }
  if (PropName == "Params.Strings" && ObjType == "TIBDatabase") {
    NoteProperty(TPropertyNote::ParamsSplit);
    // Only the login is carried over; the other parameters have no target property. The
    // list is read as the form writes it (quoted pieces, #n characters, items joined with
    // "+"), so a password with "=", quotes or special characters comes out intact.
    static const std::pair<const char*, const char*> kLogin[] = {{"USER_NAME", "Username"},
                                                                 {"PASSWORD", "Password"}};
    for (const auto& [Param, Target] : kLogin) {
      const std::string Quoted = TFormParserUtils::ListValue(Value, Param);
      if (!Quoted.empty()) AddProperty(Target, Quoted);
    }
    return;
  }
  if (ObjType == "TIBDataSet") {
    for (const TIBXRename& R : IBXRenames) {
      if (PropName == std::string(R.IBXName) + ".Strings") {
        AddProperty(std::string(R.TargetName) + ".Strings", Value);
        return;
      }
    }
  }
  if (PropName == "DatabaseName" && ObjType == "TDatabase") {
    NoteProperty(TPropertyNote::OwnAlias);
    return;
  }
  if (PropName == "DatabaseName") {
    std::string Component;
    if (OnGetDatabaseComponent) OnGetDatabaseComponent(PropName, Unquote(Value), Component);
    if (!Component.empty()) {
      AddProperty("Connection", Component);
      return;
    }
  }
  TFormParser::ConvertProperty(PropName, Value);
}

void TVKRFormParser::WriteObject(int Level, std::string& Text) {
  // The test is on the source class: a TwwQuery becomes a TVKRQuery and still gets the line.
  // Appended last, after every converted property. An inherited object has the line from its
  // ancestor's object already.
  const TFormParseState& S = State();
  if (!FAutoCommitAdded && !S.Keyword.empty() && !S.ObjName.empty() &&
      !SameText(S.Keyword, "inherited") && IsAutoCommitType(S.ObjType)) {
    AddProperty("AutoCommit", "True");
    FAutoCommitAdded = true;
  }
  TFormParser::WriteObject(Level, Text);
}

TFormParserClass VKRFormParserClass() {
  return MakeFormParserClass<TVKRFormParser>();
}

}  // namespace vkr
