// What the IDE does after a replace in a large project: the expert rereads every unit of the
// project (TIDEUtils::ReloadFile for each ".pas" module), on a generated project of 2,000 units
// (bench/gen, fixed seed) in which every second unit has no form, as plain units have none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "host/ToolsAPI.h"

namespace {

namespace fs = std::filesystem;
using namespace vkr;

// The generated project's .dpr, made once per program; empty when bench/gen cannot run.
const std::string& Project(int Units) {
  static const std::string Dpr = [Units] {
    const fs::path Dir = fs::temp_directory_path() / "vkr-bench-host";
    fs::remove_all(Dir);
    const std::string Cmd = "python3 '" VKR_SOURCE_DIR "/bench/gen' '" + Dir.string() +
                            "' --units " + std::to_string(Units) + " --seed 3 2>/dev/null";
    if (std::system(Cmd.c_str()) != 0) return std::string();
    int I = 0;
    for (const auto& E : fs::recursive_directory_iterator(Dir))
      if (E.path().extension() == ".dfm" && (I++ % 2)) fs::remove(E.path());
    for (const auto& E : fs::directory_iterator(Dir))
      if (E.path().extension() == ".dpr") return E.path().string();
    return std::string();
  }();
  return Dpr;
}

void BM_ReloadAllUnits(benchmark::State& State) {
  const std::string& Dpr = Project(static_cast<int>(State.range(0)));
  if (Dpr.empty()) {
    State.SkipWithError("bench/gen did not run (python3 missing?)");
    return;
  }
  auto Host = THostIDE::Create();
  std::shared_ptr<IUnknown> Previous = BorlandIDEServices;
  BorlandIDEServices = Host->AsServices();
  Host->OpenProject(Dpr, true);
  const int Count = TIDEUtils::GetProjectModuleCount();
  for (auto _ : State) {
    // The expert's loop after a run (ReplaceExpert.cpp, RunReplace).
    for (int I = 0; I < Count; ++I) TIDEUtils::ReloadFile(TIDEUtils::GetProjectModuleFileName(I));
    benchmark::DoNotOptimize(Host->ReloadedFiles().size());
  }
  State.counters["units"] = Count;
  BorlandIDEServices = Previous;
}
BENCHMARK(BM_ReloadAllUnits)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
