#pragma once
// The IDE's services object of the desktop host: the in-process project host, the file
// actions with a notice to the window, and the host application an expert library takes its
// menu, dialogs and settings store from.

#include <functional>
#include <memory>
#include <string>

#include "host/HostIDE.h"
#include "host/ProductMenu.h"
#include "platform/BusyIndicator.h"

namespace vkr::ide {

/// BorlandIDEServices of the desktop host.
class TIdeServices : public IOTAActionServices, public IKSHostApplication {
 public:
  /// Services over Host, offering Menu, UI and Busy (not owned; they outlive the services).
  TIdeServices(std::shared_ptr<THostIDE> Host, TKSProductMenu& Menu, TUIServices& UI,
               TBusyIndicator& Busy);

  /// Answers for the host application and the file actions itself, for the rest through the host.
  void* QueryInterface(const TGUID& IID) override;
  /// Opens the project through the host, then tells the window.
  bool OpenProject(const std::string& ProjName, bool NewProjGroup) override;
  /// Rereads the file through the host, then tells the window.
  bool ReloadFile(const std::string& FileName) override;
  TKSProductMenu* GetProductMenu() override { return &FMenu; }
  TUIServices* GetUIServices() override { return &FUI; }
  TUserRegistryOpener GetRegistryOpener() override;
  TBusyIndicator* GetBusyIndicator() override { return &FBusy; }

  /// The project host.
  THostIDE& Host() const { return *FHost; }
  /// Called after a project was opened (or the attempt failed).
  std::function<void()> OnProjectOpened;
  /// Called after a file was reread from disk, with its name.
  std::function<void(const std::string&)> OnFileReloaded;

 private:
  std::shared_ptr<THostIDE> FHost;
  TKSProductMenu& FMenu;
  TUIServices& FUI;
  TBusyIndicator& FBusy;
};

}  // namespace vkr::ide
