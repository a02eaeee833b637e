// What the IDE waits for when it loads the expert library: dlopen (which builds the shared
// options and both replacers), the entry point, and the release and unload at the end.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <memory>
#include <vector>

#include "host/ExpertEntry.h"
#include "host/HostIDE.h"
#include "host/ProductMenu.h"
#include "support/ScriptedUIServices.h"

namespace {

std::vector<std::shared_ptr<vkr::IOTAWizard>> g_wizards;

bool Register(const std::shared_ptr<vkr::IOTAWizard>& Wizard) {
  g_wizards.push_back(Wizard);
  return true;
}

// The services object of a host with a product menu and scripted dialogs.
class BenchHost : public vkr::IKSHostApplication {
 public:
  void* QueryInterface(const vkr::TGUID& iid) override {
    if (iid == vkr::IKSHostApplication::IID) return static_cast<vkr::IKSHostApplication*>(this);
    return ide->QueryInterface(iid);
  }
  vkr::TKSProductMenu* GetProductMenu() override { return &menu; }
  vkr::TUIServices* GetUIServices() override { return &ui; }
  vkr::TUserRegistryOpener GetRegistryOpener() override { return {}; }
  vkr::TBusyIndicator* GetBusyIndicator() override { return nullptr; }

  std::shared_ptr<vkr::THostIDE> ide = vkr::THostIDE::Create();
  vkr::TKSProductMenu menu{"&Velkora"};
  vkr::TScriptedUIServices ui;
};

void BM_LoadInitUnload(benchmark::State& state) {
  auto host = std::make_shared<BenchHost>();
  std::shared_ptr<vkr::IUnknown> services(host, static_cast<vkr::IUnknown*>(host.get()));
  for (auto _ : state) {
    void* lib = dlopen(VKR_EXPERT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      state.SkipWithError(dlerror());
      return;
    }
    auto init = reinterpret_cast<vkr::TInitWizardProc>(dlsym(lib, vkr::WizardEntryPointName));
    vkr::TWizardTerminateProc terminate = nullptr;
    init(services, &Register, &terminate);
    benchmark::DoNotOptimize(g_wizards.size());
    g_wizards.clear();
    dlclose(lib);
  }
}
BENCHMARK(BM_LoadInitUnload)->Unit(benchmark::kMillisecond);

}  // namespace
