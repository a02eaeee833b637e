// The expert library as the IDE sees it: loaded with dlopen, its entry point looked up by name
// and called with the host's services and register procedure.
#ifndef _WIN32  // the expert library is built for Linux only
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExpertTestUtil.h"
#include "host/ExpertEntry.h"
#include "host/HostIDE.h"
#include "host/ProductMenu.h"
#include "platform/Exception.h"
#include "platform/UserRegistry.h"
#include "support/ScriptedUIServices.h"

namespace vkr::testing {
namespace {

using TKind = TScriptedUIServices::TEvent::TKind;

std::vector<std::shared_ptr<IOTAWizard>> g_registered;

bool RegisterWizard(const std::shared_ptr<IOTAWizard>& Wizard) {
  g_registered.push_back(Wizard);
  return true;
}

void NeverCalled() {}

/// A host as the IDE offers it to an expert library: the in-process project host plus the
/// host application (product menu, dialogs, settings store).
class TestHost : public IKSHostApplication {
 public:
  TestHost() {
    // The services object answers for the host's interfaces and for the host application.
    struct Services : IUnknown {
      std::shared_ptr<THostIDE> ide;
      TestHost* app;
      void* QueryInterface(const TGUID& iid) override {
        if (iid == IKSHostApplication::IID) return static_cast<IKSHostApplication*>(app);
        return ide->QueryInterface(iid);
      }
    };
    auto s = std::make_shared<Services>();
    s->ide = ide;
    s->app = this;
    services = s;
  }
  void* QueryInterface(const TGUID& iid) override {
    return iid == IKSHostApplication::IID ? static_cast<IKSHostApplication*>(this) : nullptr;
  }
  TKSProductMenu* GetProductMenu() override { return &menu; }
  TUIServices* GetUIServices() override { return &ui; }
  TUserRegistryOpener GetRegistryOpener() override {
    return [this](const std::string&) { return std::make_unique<TRegIniFileRef>(store); };
  }
  TBusyIndicator* GetBusyIndicator() override { return nullptr; }

  std::shared_ptr<THostIDE> ide = THostIDE::Create();
  std::shared_ptr<IUnknown> services;
  TKSProductMenu menu{"&Velkora"};
  TScriptedUIServices ui;
  TMemIniFile store;
};

/// The library loaded for one test and unloaded at its end, after the wizards were released.
class EntryPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_registered.clear();
    handle = dlopen(VKR_EXPERT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    init = reinterpret_cast<TInitWizardProc>(dlsym(handle, WizardEntryPointName));
    ASSERT_NE(init, nullptr) << dlerror();
  }
  void TearDown() override {
    g_registered.clear();  // the IDE releases the expert before it unloads the library
    if (handle) dlclose(handle);
  }

  // Hosts outlive the wizards, which TearDown releases first.
  TestHost host, second;
  void* handle = nullptr;
  TInitWizardProc init = nullptr;
};

TEST_F(EntryPointTest, ExportsOnlyTheEntryPoint) {
  // The engine inside is the library's own; none of it may bind to a host's copy.
  EXPECT_EQ(dlsym(handle, "_ZN3vkr18BorlandIDEServicesE"), nullptr);
  EXPECT_EQ(dlsym(handle, "_ZN3vkr10UIServicesEv"), nullptr);
}

TEST_F(EntryPointTest, RegistersOneWizardAndItsMenuItem) {
  TWizardTerminateProc terminate = &NeverCalled;
  EXPECT_TRUE(init(host.services, &RegisterWizard, &terminate));
  EXPECT_EQ(terminate, &NeverCalled);

  ASSERT_EQ(g_registered.size(), 1u);
  EXPECT_EQ(g_registered[0]->GetIDString(), "Quarnel.BDE/IBXMigrationWizard.Velkora");
  EXPECT_EQ(g_registered[0]->GetName(), "BDE/IBX Migration Wizard");
  const auto& items = host.menu.GetSubMenu().Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Caption, "&Migration Wizard");
  EXPECT_EQ(items[0].Name, "RExpertItemBDE_IBXVelkora");
  EXPECT_TRUE(host.ui.Events().empty());

  // The item runs the library's wizard through the host's dialogs and settings store.
  std::string modes;
  host.ui.OnModal([&](TForm& form) {
    for (const char* name : {"rbModeReplace", "rbModeReplaceIBX", "rbModeRestore"})
      if (form.FindControl(name)) modes += name + std::string(" ");
    form.CloseBox();
  });
  ASSERT_TRUE(host.menu.GetSubMenu().Click("RExpertItemBDE_IBXVelkora"));
  ASSERT_EQ(host.ui.EventsOf(TKind::Modal).size(), 1u);
  EXPECT_EQ(host.ui.EventsOf(TKind::Modal)[0].Text, "TVKRWizardForm");
  EXPECT_EQ(modes, "rbModeReplace rbModeReplaceIBX rbModeRestore ");
  EXPECT_TRUE(host.store.Values().empty());

  // Released by the IDE, the expert takes its item with it.
  g_registered.clear();
  EXPECT_TRUE(host.menu.GetSubMenu().Items().empty());
}

TEST_F(EntryPointTest, KeepsTheServicesItWasFirstGiven) {
  TestHost& first = host;
  TWizardTerminateProc terminate = nullptr;
  ASSERT_TRUE(init(first.services, &RegisterWizard, &terminate));
  // The second call works against the first host: its menu already holds the item, so the new
  // expert cannot add it; the error is shown through the first host and nothing registers.
  EXPECT_TRUE(init(second.services, &RegisterWizard, &terminate));
  EXPECT_EQ(g_registered.size(), 1u);
  EXPECT_TRUE(second.menu.GetSubMenu().Items().empty());
  EXPECT_TRUE(second.ui.Events().empty());
  EXPECT_EQ(first.menu.GetSubMenu().Items().size(), 1u);
  ASSERT_EQ(first.ui.EventsOf(TKind::Exception).size(), 1u);
  EXPECT_EQ(first.ui.EventsOf(TKind::Exception)[0].Text,
            "A menu item named RExpertItemBDE_IBXVelkora already exists.");
}

TEST_F(EntryPointTest, ErrorInTheConstructorIsShownAndNothingRegisters) {
  host.menu.GetSubMenu().OnChange = [] { throw Exception("The menu bar is locked."); };
  TWizardTerminateProc terminate = nullptr;
  EXPECT_TRUE(init(host.services, &RegisterWizard, &terminate));
  EXPECT_TRUE(g_registered.empty());
  EXPECT_TRUE(host.menu.GetSubMenu().Items().empty());
  ASSERT_EQ(host.ui.EventsOf(TKind::Exception).size(), 1u);
  EXPECT_EQ(host.ui.EventsOf(TKind::Exception)[0].Text, "The menu bar is locked.");
}

TEST_F(EntryPointTest, HostWithoutAProductMenuGetsTheErrorShown) {
  struct NoMenu : IUnknown {
    TestHost* host;
    void* QueryInterface(const TGUID& iid) override {
      if (iid == IKSHostApplication::IID) return nullptr;
      return host->ide->QueryInterface(iid);
    }
  };
  auto services = std::make_shared<NoMenu>();
  services->host = &host;
  TWizardTerminateProc terminate = nullptr;
  // Without the host application the library has no dialogs: the error goes to stderr.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(init(services, &RegisterWizard, &terminate));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_registered.empty());
  EXPECT_NE(err.find("The host offers no Velkora product menu."), std::string::npos) << err;
}

}  // namespace
}  // namespace vkr::testing

#endif  // _WIN32
