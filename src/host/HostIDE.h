#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/ProjectFile.h"
#include "host/ToolsAPI.h"

namespace vkr {

class THostProject;
class THostModule;

/// Folder listings by folder, each as its file names by their upper-cased spelling.
using TFolderListings =
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;

/// An editor of the in-process host; counts how often it was brought to the front.
class THostEditor : public IOTASourceEditor {
 public:
  /// An editor of FileName in Module; IsSource makes it answer for IOTASourceEditor.
  THostEditor(std::string FileName, bool IsSource, std::weak_ptr<THostModule> Module);
  void* QueryInterface(const TGUID& IID) override;
  std::string GetFileName() override { return FFileName; }
  void Show() override;
  std::shared_ptr<IOTAModule> GetModule() override;
  int GetLinesInBuffer() override;
  /// How often Show was called.
  int ShowCount() const { return FShowCount; }

 private:
  std::string FFileName;
  bool FIsSource;
  std::weak_ptr<THostModule> FModule;
  int FShowCount = 0;
};

/// An open unit module: its source file and, when one lies beside it, its form file.
class THostModule : public IOTAModule, public std::enable_shared_from_this<THostModule> {
 public:
  /// A module for the unit file FileName, owned by the projects Owners; Listings (may be
  /// nullptr) keeps the folder listings taken to find forms for the next modules.
  THostModule(std::string FileName, std::vector<std::weak_ptr<THostProject>> Owners,
              TFolderListings* Listings = nullptr);
  void* QueryInterface(const TGUID& IID) override;
  std::string GetFileName() override { return FFileName; }
  bool Save(bool ChangeName, bool ForceSave) override;
  bool Close() override { return true; }
  int GetModuleFileCount() override;
  std::shared_ptr<IOTAEditor> GetModuleFileEditor(int Index) override;
  int GetOwnerCount() override;
  std::shared_ptr<IOTAProject> GetOwner(int Index) override;
  /// The editors, source first; made on first use.
  const std::vector<std::shared_ptr<THostEditor>>& Editors();
  /// How often the module was reread from disk.
  int ReloadCount() const { return FReloadCount; }
  /// Rereads the files from disk (the host keeps no buffers, so this counts and checks);
  /// Listings as in the constructor.
  bool Reload(TFolderListings* Listings = nullptr);

 private:
  std::string FFileName;
  std::string FFormFile;
  std::vector<std::weak_ptr<THostProject>> FOwners;
  std::vector<std::shared_ptr<THostEditor>> FEditors;
  int FReloadCount = 0;
};

/// One module entry of a project.
class THostModuleInfo : public IOTAModuleInfo {
 public:
  /// The entry for unit Name in FileName.
  THostModuleInfo(std::string Name, std::string FileName)
      : FName(std::move(Name)), FFileName(std::move(FileName)) {}
  void* QueryInterface(const TGUID& IID) override;
  std::string GetFileName() override { return FFileName; }
  std::string GetName() override { return FName; }

 private:
  std::string FName;
  std::string FFileName;
};

/// A project opened from a `.dpr` file: its modules are the units its uses clause names with
/// `in '...'` paths, in clause order.
class THostProject : public IOTAProject {
 public:
  /// The project of FileName with the module entries Modules.
  THostProject(std::string FileName, std::vector<std::shared_ptr<THostModuleInfo>> Modules);
  void* QueryInterface(const TGUID& IID) override;
  std::string GetFileName() override { return FFileName; }
  bool Save(bool ChangeName, bool ForceSave) override;
  bool Close() override { return true; }
  int GetModuleFileCount() override { return 1; }
  std::shared_ptr<IOTAEditor> GetModuleFileEditor(int Index) override;
  int GetOwnerCount() override { return 0; }
  std::shared_ptr<IOTAProject> GetOwner(int) override { return nullptr; }
  int GetModuleCount() override { return int(FModules.size()); }
  std::shared_ptr<IOTAModuleInfo> GetModule(int Index) override;
  /// How often the project was saved.
  int SaveCount() const { return FSaveCount; }
  /// Makes the next saves report Result (true by default).
  void SetSaveResult(bool Result) { FSaveResult = Result; }

 private:
  std::string FFileName;
  std::vector<std::shared_ptr<THostModuleInfo>> FModules;
  std::shared_ptr<THostEditor> FEditor;
  int FSaveCount = 0;
  bool FSaveResult = true;
};

/// The project group: here always one project, which is active.
class THostProjectGroup : public IOTAProjectGroup {
 public:
  /// A group holding Project.
  explicit THostProjectGroup(std::shared_ptr<THostProject> Project);
  void* QueryInterface(const TGUID& IID) override;
  std::string GetFileName() override;
  bool Save(bool, bool) override { return true; }
  bool Close() override;
  int GetModuleFileCount() override { return 0; }
  std::shared_ptr<IOTAEditor> GetModuleFileEditor(int) override { return nullptr; }
  int GetOwnerCount() override { return 0; }
  std::shared_ptr<IOTAProject> GetOwner(int) override { return nullptr; }
  std::shared_ptr<IOTAProject> GetActiveProject() override { return FProject; }
  int GetProjectCount() override { return FProject ? 1 : 0; }
  std::shared_ptr<IOTAProject> GetProject(int Index) override;
  /// The host whose group this is; set by the host.
  void SetOnClose(class THostIDE* Host) { FHost = Host; }

 private:
  std::shared_ptr<THostProject> FProject;
  THostIDE* FHost = nullptr;
};

/// The in-process IDE: module and action services over a project group opened from a
/// `.dpr` file. Open modules are the group, the project, then one module per unit, in the
/// order of the project's uses clause.
class THostIDE : public IOTAModuleServices,
                 public IOTAActionServices,
                 public std::enable_shared_from_this<THostIDE> {
 public:
  /// Makes a host; Create() is the way, as the services are shared.
  static std::shared_ptr<THostIDE> Create();
  /// The host as the IDE's services object (what BorlandIDEServices holds).
  std::shared_ptr<IUnknown> AsServices();

  void* QueryInterface(const TGUID& IID) override;
  int GetModuleCount() override { return int(FModules.size()); }
  std::shared_ptr<IOTAModule> GetModule(int Index) override;
  /// Opens ProjName (a `.dpr`); NewProjGroup closes the open group first. An empty or
  /// unreadable name opens nothing and reports false.
  bool OpenProject(const std::string& ProjName, bool NewProjGroup) override;
  /// Opens the project ProjName with the units Units, as if read from its uses clause (a
  /// project that exists only in memory, or one read elsewhere); closes the open one first.
  void OpenProjectUnits(const std::string& ProjName, const std::vector<TProjectUnit>& Units);
  /// Rereads FileName in the module holding it (found by its name as the project spells it,
  /// then without regard to case, then as the same file on disk); false when no module holds
  /// it. A form with an unusual spelling is found through a folder listing, which is kept for
  /// the next reloads until ForgetListings.
  bool ReloadFile(const std::string& FileName) override;
  /// Drops the folder listings the reloads kept (the desktop host calls it once it is idle
  /// again, so that a form added later is seen).
  void ForgetListings();

  /// Closes every open module.
  void CloseAll();
  /// The open project, or nullptr.
  std::shared_ptr<THostProject> Project() const { return FProject; }
  /// The open unit modules, in project order.
  const std::vector<std::shared_ptr<THostModule>>& UnitModules() const { return FUnits; }
  /// Every file name passed to ReloadFile, in call order.
  const std::vector<std::string>& ReloadedFiles() const { return FReloaded; }
  /// Every project name passed to OpenProject, in call order.
  const std::vector<std::string>& OpenedProjects() const { return FOpened; }
  /// How often the project group was closed.
  int CloseCount() const { return FCloseCount; }
  /// Counts a close of the group (called by the group).
  void GroupClosed();

 private:
  THostIDE() = default;
  THostModule* FindUnit(const std::string& FileName);
  std::vector<std::shared_ptr<IOTAModule>> FModules;
  std::vector<std::shared_ptr<THostModule>> FUnits;
  std::unordered_map<std::string, THostModule*> FUnitsByName;
  std::unordered_map<std::string, THostModule*> FUnitsByUpperName;
  TFolderListings FListings;
  std::shared_ptr<THostProject> FProject;
  std::vector<std::string> FReloaded;
  std::vector<std::string> FOpened;
  int FCloseCount = 0;
};

}  // namespace vkr
