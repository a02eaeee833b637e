/*
 * Checks the target classes against lists of property names. Each class must publish what a
 * converted object carries. No class may list a property that only the source components have.
 * Lookup by class name must ignore case, and the IBX field classes must publish their base
 * classes' properties but not the ones IBX adds. The three dataset classes share kDataSetProps and
 * kDataSetEvents, joined with each class's own names.
 */
#include "target/VKRClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ClassRegistry.h"
#include "target/VKRReplacer.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

using TNames = std::vector<std::string>;

// Properties shared by the query, table and stored-procedure classes.
const TNames kDataSetProps = {
    "Name",          "Tag",        "Active",      "AutoCalcFields", "Filter",        "Filtered",
    "FilterOptions", "ObjectView", "Constraints", "Connection",     "Transaction",   "SQLInsert",
    "SQLUpdate",     "SQLDelete",  "SQLRefresh",  "SQLLock",        "CachedUpdates", "UpdateObject",
    "ReadOnly",      "AutoCommit", "KeyFields",   "IndexFieldNames"};

// Events shared by the same three dataset classes.
const TNames kDataSetEvents = {"BeforeOpen",    "AfterOpen",      "BeforeClose",  "AfterClose",
                               "BeforeInsert",  "AfterInsert",    "BeforeEdit",   "AfterEdit",
                               "BeforePost",    "AfterPost",      "BeforeCancel", "AfterCancel",
                               "BeforeDelete",  "AfterDelete",    "BeforeScroll", "AfterScroll",
                               "BeforeRefresh", "AfterRefresh",   "OnCalcFields", "OnDeleteError",
                               "OnEditError",   "OnFilterRecord", "OnNewRecord",  "OnPostError",
                               "OnUpdateError", "OnUpdateRecord"};

// Concatenates the lists in the order given and keeps duplicates. Duplicates do no harm, since
// each name is only looked up.
TNames Join(std::initializer_list<const TNames*> Lists) {
  TNames All;
  for (const TNames* L : Lists) All.insert(All.end(), L->begin(), L->end());
  return All;
}

// What a converted form must keep: each class with the properties it has to publish.
TEST(VKRClasses, EachClassPublishesWhatAConvertedObjectCarries) {
  const TNames QueryOwn = {"SQL",    "MasterSource", "MasterFields",  "DetailFields",
                           "Params", "ParamData",    "UniDirectional"};
  const TNames TableOwn = {"TableName",    "OrderFields",  "MasterSource",
                           "MasterFields", "DetailFields", "FieldDefs"};
  const TNames ProcOwn = {"StoredProcName", "Params", "ParamData", "UniDirectional"};
  const struct {
    const char* ClassName;
    TNames Required;
  } Cases[] = {
      {"TVKRQuery", Join({&kDataSetProps, &kDataSetEvents, &QueryOwn})},
      {"TVKRTable", Join({&kDataSetProps, &kDataSetEvents, &TableOwn})},
      {"TVKRStoredProc", Join({&kDataSetProps, &kDataSetEvents, &ProcOwn})},
      {"TVKRConnection",
       {"Name", "Tag", "Database", "Server", "Port", "Username", "Password", "LoginPrompt",
        "Connected", "DefaultTransaction", "BeforeConnect", "AfterConnect", "BeforeDisconnect",
        "AfterDisconnect", "OnLogin", "OnError"}},
      {"TVKRTransaction",
       {"Name", "Tag", "DefaultConnection", "DefaultCloseAction", "IsolationLevel"}},
      {"TVKRSQL", {"Name", "Tag", "Connection", "Transaction", "SQL", "Params", "AutoCommit"}},
      {"TVKRScript",
       {"Name", "Tag", "SQL", "Delimiter", "Connection", "Transaction", "AutoCommit"}},
      {"TVKRUpdateSQL",
       {"Name", "Tag", "InsertSQL", "ModifySQL", "DeleteSQL", "RefreshSQL", "LockSQL",
        "FetchRowSQL"}},
  };
  // The count must match the cases, so a class added to VKRClasses fails here until a case is
  // written for it.
  ASSERT_EQ(VKRClasses().size(), std::size(Cases));
  // The properties are then checked through the registry singleton, not through VKRClasses' own
  // lists.
  RegisterVKRClasses();
  const TClassRegistry& Registry = TClassRegistry::Instance();
  for (const auto& C : Cases) {
    // A class that is missing ends the test, instead of failing once for each of its properties.
    ASSERT_NE(FindVKRClass(C.ClassName), nullptr) << C.ClassName;
    for (const std::string& P : C.Required)
      EXPECT_TRUE(Registry.HasPublishedProperty(C.ClassName, P)) << C.ClassName << "." << P;
  }
}

// What the BDE and IBX components have and the target classes have not: a converted form that
// kept one of these would fail to load.
TEST(VKRClasses, SourceOnlyPropertiesArePublishedByNoTargetClass) {
  const char* const SourceOnly[] = {
      "SessionName", "RequestLive",     "TableType",     "Exclusive",      "UpdateMode",
      "AliasName",   "DriverName",      "DatabaseName",  "KeepConnection", "TransIsolation",
      "Constrained", "StoreDefs",       "SQLDialect",    "Terminator",     "Script",
      "SelectSQL",   "DefaultDatabase", "DefaultAction", "BufferChunks",   "GeneratorField",
      "AutoDDL",     "DataSource",      "Mappings",      "BatchMove",      "IndexName"};
  // This test reads each class's Properties list from VKRClasses directly, not from the registry.
  for (const TVKRClassInfo& Info : VKRClasses())
    for (const char* P : SourceOnly)
      for (const std::string& Q : Info.Properties)
        EXPECT_FALSE(SameText(Q, P)) << Info.ClassName << "." << P;
  // The connection takes its login and server from the converted parameter lists, not a list.
  for (const std::string& Q : FindVKRClass("TVKRConnection")->Properties)
    EXPECT_FALSE(SameText(Q, "Params"));
}

TEST(VKRClasses, LookupIgnoresCase) {
  ASSERT_NE(FindVKRClass("tvkrquery"), nullptr);
  EXPECT_EQ(FindVKRClass("tvkrquery")->ClassName, "TVKRQuery");
  // The match is on the whole name, so a suffixed name is not found, and neither is a class
  // outside the list.
  EXPECT_EQ(FindVKRClass("TVKRQuery1"), nullptr);
  EXPECT_EQ(FindVKRClass("TQVBatchMove"), nullptr);
}

// IBX field objects become their base classes: what the base class publishes stays, what IBX
// adds goes. The IBX replacer registers them.
TEST(VKRClasses, FieldClassesPublishTheirBaseClassesPropertiesOnly) {
  // Replacers is never used after it is made; the registry checks below depend on it having been
  // constructed first.
  const TVKRReplacers Replacers;
  const TClassRegistry& Registry = TClassRegistry::Instance();
  const struct {
    const char* ClassName;
    TNames Published;
  } Cases[] = {
      {"TStringField",
       {"Name", "FieldName", "Origin", "DisplayLabel", "DisplayWidth", "Size", "FixedChar",
        "Required", "ProviderFlags", "OnGetText", "EditMask", "Lookup"}},
      {"TBCDField",
       {"Name", "FieldName", "Origin", "Precision", "Size", "Currency", "DisplayFormat", "MaxValue",
        "OnValidate"}},
  };
  for (const auto& C : Cases) {
    ASSERT_TRUE(Registry.IsRegistered(C.ClassName)) << C.ClassName;
    for (const std::string& P : C.Published)
      EXPECT_TRUE(Registry.HasPublishedProperty(C.ClassName, P)) << C.ClassName << "." << P;
    // These four names must be absent from both field classes.
    for (const char* P : {"EmptyAsNull", "Active", "Connection", "SQL"})
      EXPECT_FALSE(Registry.HasPublishedProperty(C.ClassName, P)) << C.ClassName << "." << P;
  }
  // TStringField must publish FixedChar while TBCDField must not, so each field class has its own
  // list.
  EXPECT_FALSE(Registry.HasPublishedProperty("TBCDField", "FixedChar"));
}

}  // namespace
}  // namespace vkr
