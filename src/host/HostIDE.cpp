#include "host/HostIDE.h"

#include <algorithm>
#include <filesystem>

#include "host/ProjectFile.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "util/StringUtils.h"

namespace vkr {

namespace fs = std::filesystem;

namespace {

// The form file beside a unit (same base name, ".dfm" or ".nfm", any letter case); empty if none.
std::string FindFormFile(const std::string& UnitFile) {
  TFileSystem& Fs = FileSystem();
  fs::path P = U8Path(UnitFile);
  // The usual spellings first: a folder listing per unit is slow in large projects.
  for (const char* Ext : {".dfm", ".DFM", ".nfm", ".NFM"}) {
    fs::path Exact = P.parent_path() / U8Path(P.stem().string() + Ext);
    if (Fs.FileExists(Exact.string())) return Exact.string();
  }
  std::vector<TDirEntry> Entries;
  if (!Fs.ListDir(P.parent_path().string(), Entries)) return {};
  for (const char* Ext : {".dfm", ".nfm"}) {
    std::string Want = P.stem().string() + Ext;
    for (const TDirEntry& E : Entries) {
      if (!SameText(E.Name, Want)) continue;
      const std::string Found = (P.parent_path() / U8Path(E.Name)).string();
      if (Fs.FileExists(Found)) return Found;
    }
  }
  return {};
}

bool SameFile(const std::string& A, const std::string& B) {
  if (A == B || SameText(A, B)) return true;
  return FileSystem().SameFile(A, B);
}

}  // namespace

// ---- THostEditor

THostEditor::THostEditor(std::string FileName, bool IsSource, std::weak_ptr<THostModule> Module)
    : FFileName(std::move(FileName)), FIsSource(IsSource), FModule(std::move(Module)) {}

void* THostEditor::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAEditor::IID) return static_cast<IOTAEditor*>(this);
  if (FIsSource && IID == IOTASourceEditor::IID) return static_cast<IOTASourceEditor*>(this);
  return nullptr;
}

void THostEditor::Show() {
  ++FShowCount;
}

std::shared_ptr<IOTAModule> THostEditor::GetModule() {
  return FModule.lock();
}

int THostEditor::GetLinesInBuffer() {
  std::string Text;
  if (!FileSystem().ReadFile(FFileName, Text)) return 0;
  // Every line break ends a line; text after the last one is a line of its own.
  int Lines = static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
  if (!Text.empty() && Text.back() != '\n') ++Lines;
  return Lines;
}

// ---- THostModule

THostModule::THostModule(std::string FileName, std::vector<std::weak_ptr<THostProject>> Owners)
    : FFileName(std::move(FileName)),
      FFormFile(FindFormFile(FFileName)),
      FOwners(std::move(Owners)) {}

void* THostModule::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTAModule::IID) return static_cast<IOTAModule*>(this);
  return nullptr;
}

bool THostModule::Save(bool, bool) {
  // The host holds no edited buffers: the files on disk are the module's content.
  return FileSystem().Stat(FFileName) != TFileKind::None;
}

int THostModule::GetModuleFileCount() {
  return FFormFile.empty() ? 1 : 2;
}

const std::vector<std::shared_ptr<THostEditor>>& THostModule::Editors() {
  if (FEditors.empty()) {
    FEditors.push_back(std::make_shared<THostEditor>(FFileName, true, weak_from_this()));
    if (!FFormFile.empty())
      FEditors.push_back(std::make_shared<THostEditor>(FFormFile, false, weak_from_this()));
  }
  return FEditors;
}

std::shared_ptr<IOTAEditor> THostModule::GetModuleFileEditor(int Index) {
  const auto& E = Editors();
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

bool THostModule::Reload() {
  ++FReloadCount;
  FFormFile = FindFormFile(FFileName);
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

bool THostProject::Save(bool, bool) {
  ++FSaveCount;
  return FSaveResult;
}

std::shared_ptr<IOTAEditor> THostProject::GetModuleFileEditor(int Index) {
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
  return U8Path(FProject->GetFileName()).replace_extension(".groupproj").string();
}

bool THostProjectGroup::Close() {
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
  return std::shared_ptr<THostIDE>(new THostIDE());
}

std::shared_ptr<IUnknown> THostIDE::AsServices() {
  auto Self = shared_from_this();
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
  for (auto& M : FModules)
    if (auto G = Supports<IOTAProjectGroup>(M))
      static_cast<THostProjectGroup*>(G.get())->SetOnClose(nullptr);
  FModules.clear();
  FUnits.clear();
  FProject.reset();
}

void THostIDE::GroupClosed() {
  ++FCloseCount;
  CloseAll();
}

bool THostIDE::OpenProject(const std::string& ProjName, bool NewProjGroup) {
  FOpened.push_back(ProjName);
  if (NewProjGroup) CloseAll();
  if (ProjName.empty()) return false;
  std::vector<TProjectUnit> Units;
  try {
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
  std::string FullName = fs::absolute(U8Path(ProjName)).lexically_normal().string();
  std::vector<std::shared_ptr<THostModuleInfo>> Infos;
  for (const auto& U : Units)
    Infos.push_back(std::make_shared<THostModuleInfo>(U.Name, U.FileName));
  FProject = std::make_shared<THostProject>(FullName, std::move(Infos));
  auto Group = std::make_shared<THostProjectGroup>(FProject);
  Group->SetOnClose(this);
  FModules.push_back(Group);
  FModules.push_back(FProject);
  for (const auto& U : Units) {
    auto M = std::make_shared<THostModule>(U.FileName,
                                           std::vector<std::weak_ptr<THostProject>>{FProject});
    FUnits.push_back(M);
    FModules.push_back(M);
  }
}

bool THostIDE::ReloadFile(const std::string& FileName) {
  FReloaded.push_back(FileName);
  for (auto& M : FUnits)
    if (SameFile(M->GetFileName(), FileName)) return M->Reload();
  return false;
}

}  // namespace vkr
