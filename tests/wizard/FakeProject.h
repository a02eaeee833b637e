/*
 * Lets wizard tests choose which project the IDE shows. FakeIDE puts a FakeServices into the
 * global BorlandIDEServices for as long as it lives and puts the previous value back when it is
 * destroyed. When a project file is given, the services hold one FakeGroup whose active and only
 * project is a FakeProject, and that project lists one FakeModuleInfo per module name, in the
 * order given. Each fake answers QueryInterface only for the interface IDs it names and returns
 * null for any other. Module names are passed on exactly as given, including empty ones.
 */
#pragma once
// A project open in a stand-in IDE whose module file names a test chooses freely (empty
// names, any extension and letter case), for the wizard's unit list.
#include <memory>
#include <string>
#include <vector>

#include "host/ToolsAPI.h"

namespace vkr::testing {

// Reports the same string as both its file name and its name, so a test's module name reaches the
// wizard unchanged by either route.
class FakeModuleInfo : public IOTAModuleInfo {
 public:
  explicit FakeModuleInfo(std::string FileName) : fileName_(std::move(FileName)) {}
  // Any IID other than IOTAModuleInfo or IUnknown returns null, so a query for a richer module
  // interface fails as it would for a module the IDE has not opened.
  void* QueryInterface(const TGUID& IID) override {
    if (IID == IOTAModuleInfo::IID || IID == IUnknown::IID)
      return static_cast<IOTAModuleInfo*>(this);
    return nullptr;
  }
  std::string GetFileName() override { return fileName_; }
  std::string GetName() override { return fileName_; }

 private:
  std::string fileName_;
};

// A project answers to its own IID and to IOTAModule, since the IDE hands it out wherever a module
// is asked for.
class FakeProject : public IOTAProject {
 public:
  FakeProject(std::string FileName, std::vector<std::string> Modules)
      : fileName_(std::move(FileName)) {
    // One FakeModuleInfo per name, in the order given; the order of the wizard's unit list follows
    // this vector.
    for (auto& module : Modules) modules_.push_back(std::make_shared<FakeModuleInfo>(module));
  }
  void* QueryInterface(const TGUID& IID) override {
    if (IID == IOTAProject::IID || IID == IOTAModule::IID || IID == IUnknown::IID)
      return static_cast<IOTAProject*>(this);
    return nullptr;
  }
  std::string GetFileName() override { return fileName_; }
  bool Save(bool, bool) override { return true; }
  bool Close() override { return true; }
  // Always reports one module file, but the editor for that file is null.
  int GetModuleFileCount() override { return 1; }
  std::shared_ptr<IOTAEditor> GetModuleFileEditor(int) override { return nullptr; }
  int GetOwnerCount() override { return 0; }
  std::shared_ptr<IOTAProject> GetOwner(int) override { return nullptr; }
  int GetModuleCount() override { return int(modules_.size()); }
  // at() throws std::out_of_range for an index past the module list instead of reading past its
  // end.
  std::shared_ptr<IOTAModuleInfo> GetModule(int Index) override {
    return modules_.at(std::size_t(Index));
  }

 private:
  std::string fileName_;
  std::vector<std::shared_ptr<IOTAModuleInfo>> modules_;
};

// A group that has exactly one project, which is both the active project and project 0 for any
// index.
class FakeGroup : public IOTAProjectGroup {
 public:
  explicit FakeGroup(std::shared_ptr<IOTAProject> Project) : project_(std::move(Project)) {}
  void* QueryInterface(const TGUID& IID) override {
    if (IID == IOTAProjectGroup::IID || IID == IOTAModule::IID || IID == IUnknown::IID)
      return static_cast<IOTAProjectGroup*>(this);
    return nullptr;
  }
  // A fixed group file name, unrelated to the project's own name.
  std::string GetFileName() override { return "ProjectGroup1.bpg"; }
  bool Save(bool, bool) override { return true; }
  bool Close() override { return true; }
  int GetModuleFileCount() override { return 0; }
  std::shared_ptr<IOTAEditor> GetModuleFileEditor(int) override { return nullptr; }
  int GetOwnerCount() override { return 0; }
  std::shared_ptr<IOTAProject> GetOwner(int) override { return nullptr; }
  std::shared_ptr<IOTAProject> GetActiveProject() override { return project_; }
  int GetProjectCount() override { return 1; }
  std::shared_ptr<IOTAProject> GetProject(int) override { return project_; }

 private:
  std::shared_ptr<IOTAProject> project_;
};

// The top-level services. modules is public so that FakeIDE can fill it after construction.
class FakeServices : public IOTAModuleServices {
 public:
  void* QueryInterface(const TGUID& IID) override {
    if (IID == IOTAModuleServices::IID || IID == IUnknown::IID)
      return static_cast<IOTAModuleServices*>(this);
    return nullptr;
  }
  // With no project, modules stays empty and this returns 0.
  int GetModuleCount() override { return int(modules.size()); }
  std::shared_ptr<IOTAModule> GetModule(int Index) override {
    return modules.at(std::size_t(Index));
  }
  std::vector<std::shared_ptr<IOTAModule>> modules;
};

/// Makes BorlandIDEServices show a project ProjectFile with Modules (none when ProjectFile is
/// empty) for the life of the object.
class FakeIDE {
 public:
  // previous_ is copied from the global in the initializer list, before the constructor body
  // replaces it, so the destructor can restore it.
  FakeIDE(const std::string& ProjectFile, std::vector<std::string> Modules)
      : services_(std::make_shared<FakeServices>()), previous_(BorlandIDEServices) {
    // With an empty ProjectFile no group is added, and Modules is dropped unused.
    if (!ProjectFile.empty())
      services_->modules.push_back(std::make_shared<FakeGroup>(
          std::make_shared<FakeProject>(ProjectFile, std::move(Modules))));
    BorlandIDEServices = services_;
  }
  // Restores whatever was installed before, which allows FakeIDE objects to nest when each is
  // destroyed in reverse order.
  ~FakeIDE() { BorlandIDEServices = previous_; }
  // Copying is deleted because two copies would each restore previous_, and the first one
  // destroyed would pull the services out from under the other.
  FakeIDE(const FakeIDE&) = delete;
  FakeIDE& operator=(const FakeIDE&) = delete;

 private:
  std::shared_ptr<FakeServices> services_;
  std::shared_ptr<IUnknown> previous_;
};

}  // namespace vkr::testing
