/*
 * Implements the desktop host's services object. Queries for the host application and the file
 * actions are answered by this object, and all others by the wrapped project host. Opening a
 * project and rereading a file go through the host and then fire the window's callbacks. The
 * settings store hands out Qt-backed registry files.
 */
#include "HostServices.h"

#include "platform/UserRegistry.h"
#include "ui/qt/QtRegIniFile.h"

namespace vkr::ide {

TIdeServices::TIdeServices(std::shared_ptr<THostIDE> Host, TKSProductMenu& Menu, TUIServices& UI,
                           TBusyIndicator& Busy)
    : FHost(std::move(Host)), FMenu(Menu), FUI(UI), FBusy(Busy) {}

void* TIdeServices::QueryInterface(const TGUID& IID) {
  if (IID == IKSHostApplication::IID) return static_cast<IKSHostApplication*>(this);
  if (IID == IOTAActionServices::IID) return static_cast<IOTAActionServices*>(this);
  // The IUnknown identity is the IOTAActionServices base, the same pointer the window installs as
  // BorlandIDEServices.
  if (IID == IUnknown::IID) return static_cast<IOTAActionServices*>(this);
  return FHost->QueryInterface(IID);
}

bool TIdeServices::OpenProject(const std::string& ProjName, bool NewProjGroup) {
  const bool Opened = FHost->OpenProject(ProjName, NewProjGroup);
  // The callback runs whether or not the open succeeded, so the window refreshes either way.
  if (OnProjectOpened) OnProjectOpened();
  return Opened;
}

bool TIdeServices::ReloadFile(const std::string& FileName) {
  const bool Reloaded = FHost->ReloadFile(FileName);
  if (OnFileReloaded) OnFileReloaded(FileName);
  return Reloaded;
}

TUserRegistryOpener TIdeServices::GetRegistryOpener() {
  // The library's settings go where the host's go: the desktop's per-user store.
  return [](const std::string& Key) -> std::unique_ptr<TRegIniFile> {
    return std::make_unique<qt::TQtRegIniFile>(Key);
  };
}

}  // namespace vkr::ide
