#include "target/VKRClasses.h"

#include <initializer_list>

#include "platform/ClassRegistry.h"
#include "platform/Exception.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// The published properties, as groups that several classes share and then per class.
// A BDE or IBX property that has no counterpart here (SessionName, RequestLive, TableType,
// Exclusive, UpdateMode, AliasName, DriverName, SQLDialect, ...) is dropped on conversion, so
// a name belongs here only when the target class really has it: a name listed wrongly makes
// the converted form fail to load, a name missing loses the user's setting.
// Everything here is constant-initialised, so the tables are ready whenever a static object of
// another file registers the classes.
using TNames = std::initializer_list<const char*>;

constexpr TNames kComponent = {"Name", "Tag"};

constexpr TNames kDataSet = {"Active",        "AutoCalcFields", "Filter",     "Filtered",
                             "FilterOptions", "ObjectView",     "Constraints"};

constexpr TNames kDataSetEvents = {
    "BeforeOpen",    "AfterOpen",      "BeforeClose",  "AfterClose",   "BeforeInsert",
    "AfterInsert",   "BeforeEdit",     "AfterEdit",    "BeforePost",   "AfterPost",
    "BeforeCancel",  "AfterCancel",    "BeforeDelete", "AfterDelete",  "BeforeScroll",
    "AfterScroll",   "BeforeRefresh",  "AfterRefresh", "OnCalcFields", "OnDeleteError",
    "OnEditError",   "OnFilterRecord", "OnNewRecord",  "OnPostError",  "OnUpdateError",
    "OnUpdateRecord"};

// What every dataset of the library adds to the dataset: where it runs, how it writes back.
constexpr TNames kVKRDataSet = {
    "Connection", "Transaction", "UpdateTransaction", "SQLInsert",      "SQLUpdate",
    "SQLDelete",  "SQLRefresh",  "SQLLock",           "CachedUpdates",  "UpdateObject",
    "ReadOnly",   "AutoCommit",  "KeyFields",         "IndexFieldNames"};

struct TClassTable {
  const char* ClassName;
  std::initializer_list<const TNames*> Groups;
  TNames Own;
};

constexpr TClassTable kClassTables[] = {
    {"TVKRConnection",
     {&kComponent},
     {"Connected", "Database", "Server", "Port", "Username", "Password", "LoginPrompt",
      "DefaultTransaction", "BeforeConnect", "AfterConnect", "BeforeDisconnect", "AfterDisconnect",
      "OnLogin", "OnError", "OnConnectionLost"}},
    {"TVKRTransaction",
     {&kComponent},
     {"Active", "DefaultConnection", "DefaultCloseAction", "IsolationLevel"}},
    {"TVKRQuery",
     {&kComponent, &kDataSet, &kDataSetEvents, &kVKRDataSet},
     {"SQL", "MasterSource", "MasterFields", "DetailFields", "Params", "ParamData", "ParamCheck",
      "UniDirectional"}},
    {"TVKRSQL",
     {&kComponent},
     {"Connection", "Transaction", "SQL", "Params", "ParamData", "ParamCheck", "AutoCommit"}},
    {"TVKRScript",
     {&kComponent},
     {"Connection", "Transaction", "SQL", "Delimiter", "AutoCommit", "BeforeExecute",
      "AfterExecute", "OnError"}},
    {"TVKRTable",
     {&kComponent, &kDataSet, &kDataSetEvents, &kVKRDataSet},
     {"TableName", "OrderFields", "MasterSource", "MasterFields", "DetailFields", "FieldDefs"}},
    {"TVKRStoredProc",
     {&kComponent, &kDataSet, &kDataSetEvents, &kVKRDataSet},
     {"StoredProcName", "Params", "ParamData", "ParamCheck", "UniDirectional"}},
    {"TVKRUpdateSQL",
     {&kComponent},
     {"InsertSQL", "ModifySQL", "DeleteSQL", "RefreshSQL", "LockSQL", "FetchRowSQL"}},
};

// The field classes IBX field objects become. An IBX field class adds to its base class only
// what IBX needs (EmptyAsNull), so a property the base class publishes in any version of the
// platform (the old Calculated and Lookup, still read for old forms, included) is kept.
constexpr TNames kField = {"Alignment",        "AutoGenerateValue",
                           "Calculated",       "ConstraintErrorMessage",
                           "CustomConstraint", "DefaultExpression",
                           "DisplayLabel",     "DisplayWidth",
                           "FieldKind",        "FieldName",
                           "HasConstraints",   "ImportedConstraint",
                           "KeyFields",        "Lookup",
                           "LookupCache",      "LookupDataSet",
                           "LookupKeyFields",  "LookupResultField",
                           "Origin",           "ProviderFlags",
                           "ReadOnly",         "Required",
                           "Visible",          "OnChange",
                           "OnGetText",        "OnSetText",
                           "OnValidate"};

constexpr TClassTable kFieldTables[] = {
    {"TStringField", {&kComponent, &kField}, {"EditMask", "FixedChar", "Size", "Transliterate"}},
    {"TBCDField",
     {&kComponent, &kField},
     {"DisplayFormat", "EditFormat", "Currency", "MaxValue", "MinValue", "Precision", "Size"}},
};

template <size_t Count>
std::vector<TVKRClassInfo> BuildClasses(const TClassTable (&Tables)[Count]) {
  std::vector<TVKRClassInfo> Classes;
  for (const TClassTable& Table : Tables) {
    TVKRClassInfo Info{Table.ClassName, {}};
    auto Add = [&Info](const TNames& Names) {
      for (const char* N : Names) {
        bool Known = false;
        for (const std::string& P : Info.Properties) Known = Known || SameText(P, N);
        if (Known) throw Exception(Info.ClassName + " lists the property " + N + " twice");
        Info.Properties.emplace_back(N);
      }
    };
    for (const TNames* Group : Table.Groups) Add(*Group);
    Add(Table.Own);
    Classes.push_back(std::move(Info));
  }
  return Classes;
}

}  // namespace

const std::vector<TVKRClassInfo>& VKRClasses() {
  static const std::vector<TVKRClassInfo> Classes = BuildClasses(kClassTables);
  return Classes;
}

const std::vector<TVKRClassInfo>& VKRFieldClasses() {
  static const std::vector<TVKRClassInfo> Classes = BuildClasses(kFieldTables);
  return Classes;
}

const TVKRClassInfo* FindVKRClass(const std::string& ClassName) {
  for (const auto* List : {&VKRClasses(), &VKRFieldClasses()})
    for (const TVKRClassInfo& Info : *List)
      if (SameText(Info.ClassName, ClassName)) return &Info;
  return nullptr;
}

void RegisterVKRClass(const std::string& ClassName) {
  const TVKRClassInfo* Info = FindVKRClass(ClassName);
  if (!Info) throw Exception("No published properties are known for the class " + ClassName);
  TClassRegistry& Registry = TClassRegistry::Instance();
  if (Registry.IsRegistered(Info->ClassName)) return;
  Registry.RegisterClass(Info->ClassName, Info->Properties);
}

void RegisterVKRClasses() {
  for (const TVKRClassInfo& Info : VKRClasses()) RegisterVKRClass(Info.ClassName);
}

}  // namespace vkr
