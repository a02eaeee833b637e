/*
 * Implements the host's project group, project, unit modules and editors over the files on disk
 * rather than edit buffers. OpenProjectUnits puts the group, the project and one module per unit
 * into FModules in that order, and indexes the units by their exact and upper-cased names for
 * ReloadFile. A module finds its form file when it is built and again on each reload. A folder
 * listing cache is shared during one open and kept across reloads until ForgetListings. The group
 * keeps a raw pointer back to the host, and CloseAll clears that pointer before it drops the
 * modules.
 */
#include "host/HostIDE.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "host/ProjectFile.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "util/StringUtils.h"

namespace vkr {

namespace fs = std::filesystem;

namespace {

// The form file beside a unit (same base name, ".dfm" or ".nfm", any letter case); empty if none.
// Listings, when given, keeps each folder's listing for the next units of the same folder.
std::string FindFormFile(const std::string& UnitFile, TFolderListings* Listings) {
  // For example, "src/Main.pas" tries Main.dfm, Main.DFM, Main.nfm and Main.NFM in that order.
  TFileSystem& Fs = FileSystem();
  fs::path P = U8Path(UnitFile);
  // The usual spellings first: most forms are found without a folder listing.
  for (const char* Ext : {".dfm", ".DFM", ".nfm", ".NFM"}) {
    fs::path Exact = P.parent_path() / U8Path(P.stem().string() + Ext);
    if (Fs.FileExists(Exact.string())) return Exact.string();
  }
  const std::string Dir = P.parent_path().string();
  TFolderListings Once;
  // Without a caller's cache, the listing goes into a local map and is dropped on return.
  TFolderListings& Known = Listings ? *Listings : Once;
  auto At = Known.find(Dir);
  // A folder is listed at most once per cache; a failed listing is stored as an empty map and is
  // not retried.
  if (At == Known.end()) {
    std::vector<TDirEntry> Entries;
    std::unordered_map<std::string, std::string> Names;
    if (Fs.ListDir(Dir, Entries))
      for (const TDirEntry& E : Entries)
        if (!E.IsDir) Names.emplace(UpperCase(E.Name), E.Name);
    At = Known.emplace(Dir, std::move(Names)).first;
  }
  // Catches spellings such as "Main.Dfm" through the key "MAIN.DFM"; .DFM is checked before .NFM.
  for (const char* Ext : {".DFM", ".NFM"}) {
    auto Name = At->second.find(UpperCase(P.stem().string() + Ext));
    if (Name == At->second.end()) continue;
    // A kept listing may be older than the folder: the file must still be there.
    const std::string Found = (P.parent_path() / U8Path(Name->second)).string();
    if (Fs.FileExists(Found)) return Found;
  }
  return {};
}

}  // namespace

// ---- THostEditor

THostEditor::THostEditor(std::string FileName, bool IsSource, std::weak_ptr<THostModule> Module)
    : FFileName(std::move(FileName)), FIsSource(IsSource), FModule(std::move(Module)) {}

void* THostEditor::QueryInterface(const TGUID& IID) {
  // Only a source editor also answers IOTASourceEditor; a form editor does not.
  if (IID == IUnknown::IID || IID == IOTAEditor::IID) return static_cast<IOTAEditor*>(this);
  if (FIsSource && IID == IOTASourceEditor::IID) return static_cast<IOTASourceEditor*>(this);
  return nullptr;
}

void THostEditor::Show() {
  ++FShowCount;
}

std::shared_ptr<IOTAModule> THostEditor::GetModule() {
  // A weak link, so editors never keep their module alive; it is empty once the module is gone,
  // and always empty for the project's editor.
  return FModule.lock();
}

// Reads the file on each call; a file that cannot be read counts as 0 lines. For example, "a\nb"
// gives 1 break + 1 = 2, "a\n" gives 1 and "" gives 0.
int THostEditor::GetLinesInBuffer() {
  std::string Text;
  if (!FileSystem().ReadFile(FFileName, Text)) return 0;
  // Every line break ends a line; text after the last one is a line of its own.
  int Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
  if (!Text.empty() && Text.back() != '\n') ++Lines;
  return Lines;
}

// ---- THostModule

THostModule::THostModule(std::string FileName, std::vector<std::weak_ptr<THostProject>> Owners,
                         TFolderListings* Listings)
    : FFileName(std::move(FileName)),
      FFormFile(FindFormFile(FFileName, Listings)),
      FOwners(std::move(Owners)) {}

void* THostModule::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAModule::IID) return static_cast<IOTAModule*>(this);
  return nullptr;
}

// Both flags are ignored; the result is true while the unit file still exists.
bool THostModule::Save(bool, bool) {
  // The host holds no edited buffers: the files on disk are the module's content.
  return FileSystem().Stat(FFileName) != TFileKind::None;
}

int THostModule::GetModuleFileCount() {
  return FFormFile.empty() ? 1 : 2;
}

const std::vector<std::shared_ptr<THostEditor>>& THostModule::Editors() {
  // Built on first use; weak_from_this needs the module to be owned by a shared_ptr, otherwise the
  // editors get an empty module link.
  if (FEditors.empty()) {
    FEditors.push_back(std::make_shared<THostEditor>(FFileName, true, weak_from_this()));
    if (!FFormFile.empty())
      FEditors.push_back(std::make_shared<THostEditor>(FFormFile, false, weak_from_this()));
  }
  return FEditors;
}

std::shared_ptr<IOTAEditor> THostModule::GetModuleFileEditor(int Index) {
  const auto& E = Editors();
  // An out-of-range index yields nullptr instead of throwing.
  if (Index < 0 || Index >= int(E.size())) return nullptr;
  return E[std::size_t(Index)];
}

int THostModule::GetOwnerCount() {
  return int(FOwners.size());
}

std::shared_ptr<IOTAProject> THostModule::GetOwner(int Index) {
  if (Index < 0 || Index >= int(FOwners.size())) return nullptr;
  return FOwners[std::size_t(Index)].lock();
}

bool THostModule::Reload(TFolderListings* Listings) {
  // Counted even when the file has gone missing.
  ++FReloadCount;
  FFormFile = FindFormFile(FFileName, Listings);
  // The next Editors call rebuilds the editors with the new form file; editors handed out earlier
  // keep the old names.
  FEditors.clear();
  return FileSystem().Stat(FFileName) != TFileKind::None;
}

// ---- THostModuleInfo

void* THostModuleInfo::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAModuleInfo::IID) return static_cast<IOTAModuleInfo*>(this);
  return nullptr;
}

// ---- THostProject

THostProject::THostProject(std::string FileName,
                           std::vector<std::shared_ptr<THostModuleInfo>> Modules)
    : FFileName(std::move(FileName)), FModules(std::move(Modules)) {}

void* THostProject::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAModule::IID) return static_cast<IOTAModule*>(this);
  if (IID == IOTAProject::IID) return static_cast<IOTAProject*>(this);
  return nullptr;
}

// Writes nothing; it counts the call and reports the result set by SetSaveResult.
bool THostProject::Save(bool, bool) {
  ++FSaveCount;
  return FSaveResult;
}

std::shared_ptr<IOTAEditor> THostProject::GetModuleFileEditor(int Index) {
  // Only index 0 exists; the editor is made once and has no module behind it.
  if (Index != 0) return nullptr;
  if (!FEditor)
    FEditor = std::make_shared<THostEditor>(FFileName, true, std::weak_ptr<THostModule>());
  return FEditor;
}

std::shared_ptr<IOTAModuleInfo> THostProject::GetModule(int Index) {
  if (Index < 0 || Index >= int(FModules.size())) return nullptr;
  return FModules[std::size_t(Index)];
}

// ---- THostProjectGroup

THostProjectGroup::THostProjectGroup(std::shared_ptr<THostProject> Project)
    : FProject(std::move(Project)) {}

void* THostProjectGroup::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAModule::IID) return static_cast<IOTAModule*>(this);
  if (IID == IOTAProjectGroup::IID) return static_cast<IOTAProjectGroup*>(this);
  return nullptr;
}

std::string THostProjectGroup::GetFileName() {
  if (!FProject) return {};
  // For example, "C:\p\App.dpr" gives "C:\p\App.groupproj"; a group with no project has no name.
  return U8Path(FProject->GetFileName()).replace_extension(".groupproj").string();
}

bool THostProjectGroup::Close() {
  // Clearing FHost first makes a second Close a no-op; after GroupClosed no member is touched,
  // because CloseAll may drop the host's reference to this group.
  if (FHost) {
    THostIDE* Host = FHost;
    FHost = nullptr;
    Host->GroupClosed();
  }
  return true;
}

std::shared_ptr<IOTAProject> THostProjectGroup::GetProject(int Index) {
  return Index == 0 ? FProject : nullptr;
}

// ---- THostIDE

std::shared_ptr<THostIDE> THostIDE::Create() {
  // The constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<THostIDE>(new THostIDE());
}

std::shared_ptr<IUnknown> THostIDE::AsServices() {
  auto Self = shared_from_this();
  // The aliasing constructor shares the host's ownership while pointing at the IOTAModuleServices
  // base.
  return std::shared_ptr<IUnknown>(Self, static_cast<IOTAModuleServices*>(Self.get()));
}

void* THostIDE::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAModuleServices::IID)
    return static_cast<IOTAModuleServices*>(this);
  if (IID == IOTAActionServices::IID) return static_cast<IOTAActionServices*>(this);
  return nullptr;
}

std::shared_ptr<IOTAModule> THostIDE::GetModule(int Index) {
  if (Index < 0 || Index >= int(FModules.size())) return nullptr;
  return FModules[std::size_t(Index)];
}

void THostIDE::CloseAll() {
  // Detaches each group first, so a group closed later through a reference kept elsewhere cannot
  // call back into this host.
  for (auto& M : FModules)
    if (auto G = Supports<IOTAProjectGroup>(M))
      static_cast<THostProjectGroup*>(G.get())->SetOnClose(nullptr);
  FModules.clear();
  FUnits.clear();
  FUnitsByName.clear();
  FUnitsByUpperName.clear();
  // The listings belong to the project being closed.
  FListings.clear();
  FProject.reset();
}

void THostIDE::GroupClosed() {
  ++FCloseCount;
  CloseAll();
}

bool THostIDE::OpenProject(const std::string& ProjName, bool NewProjGroup) {
  FOpened.push_back(ProjName);
  if (NewProjGroup) CloseAll();
  // With an empty name, NewProjGroup has already closed the open group; without it, the open
  // project stays.
  if (ProjName.empty()) return false;
  std::vector<TProjectUnit> Units;
  try {
    // A project file that cannot be read or parsed reports false and opens nothing new.
    Units = ReadProjectUnits(ProjName);
  } catch (const std::exception&) {
    return false;
  }
  OpenProjectUnits(ProjName, Units);
  return true;
}

void THostIDE::OpenProjectUnits(const std::string& ProjName,
                                const std::vector<TProjectUnit>& Units) {
  CloseAll();  // the host keeps one project at a time
  // For example, a relative "sub/../App.dpr" becomes a full path without "..". Unit file names are
  // stored as given.
  std::string FullName = fs::absolute(U8Path(ProjName)).lexically_normal().string();
  std::vector<std::shared_ptr<THostModuleInfo>> Infos;
  for (const auto& U : Units)
    Infos.push_back(std::make_shared<THostModuleInfo>(U.Name, U.FileName));
  FProject = std::make_shared<THostProject>(FullName, std::move(Infos));
  auto Group = std::make_shared<THostProjectGroup>(FProject);
  // Lets the group tell this host when it is closed.
  Group->SetOnClose(this);
  FModules.push_back(Group);
  FModules.push_back(FProject);
  for (const auto& U : Units) {
    auto M = std::make_shared<THostModule>(
        U.FileName, std::vector<std::weak_ptr<THostProject>>{FProject}, &FListings);
    FUnits.push_back(M);
    FModules.push_back(M);
    // The first module of a name answers for it, as the search in project order did.
    FUnitsByName.emplace(U.FileName, M.get());
    // The upper-cased index serves lookups that differ from the project's spelling only in case.
    FUnitsByUpperName.emplace(UpperCase(U.FileName), M.get());
  }
  // Cleared after the open, so the first reloads list folders afresh.
  FListings.clear();
}

THostModule* THostIDE::FindUnit(const std::string& FileName) {
  // By name first: a reload after a run names every unit of the project, and comparing each
  // with every module through the file system made that quadratic.
  if (auto At = FUnitsByName.find(FileName); At != FUnitsByName.end()) return At->second;
  if (auto At = FUnitsByUpperName.find(UpperCase(FileName)); At != FUnitsByUpperName.end())
    return At->second;
  // Last resort: a linear scan that asks the file system, for example for a path spelled absolute
  // where the project spelled it relative.
  for (auto& M : FUnits)
    if (FileSystem().SameFile(M->GetFileName(), FileName)) return M.get();
  return nullptr;
}

void THostIDE::ForgetListings() {
  FListings.clear();
}

bool THostIDE::ReloadFile(const std::string& FileName) {
  // Recorded before the lookup, so names that match no unit are listed too.
  FReloaded.push_back(FileName);
  THostModule* M = FindUnit(FileName);
  // False when no unit matches or its file is gone; any listing taken stays in FListings until
  // ForgetListings.
  return M && M->Reload(&FListings);
}

}  // namespace vkr
