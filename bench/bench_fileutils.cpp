// Folder copy and removal over the file-system interface, and class-map look-ups.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/FileSystem.h"
#include "replace/ReplaceOptions.h"
#include "replace/Replacer.h"
#include "util/FileUtils.h"

namespace {

using namespace vkr;

// A tree of Folders folders with Files files of 8 KiB each, under a fresh temporary folder.
std::string MakeTree(int Folders, int Files) {
  std::string Root = CreateTempDir("vkb", 1);
  std::string Data(8192, 'x');
  for (int D = 0; D < Folders; ++D) {
    std::string Dir = JoinPath(Root, "Sub" + std::to_string(D));
    ForceDir(Dir);
    for (int F = 0; F < Files; ++F) {
      FileSystem().WriteFile(JoinPath(Dir, "Unit" + std::to_string(F) + ".pas"), Data);
    }
  }
  return Root;
}

void BM_CopyDir(benchmark::State& State) {
  // The source tree is built once, outside the timing: 10 folders of range(0) files each, so
  // Arg(100) gives 1000 files of 8 KiB.
  std::string Src = MakeTree(10, static_cast<int>(State.range(0)));
  for (auto _ : State) {
    // Making the empty destination and deleting the copy are both paused, so only CopyDir is timed
    // and each iteration copies into a fresh folder.
    State.PauseTiming();
    std::string Dst = CreateTempDir("vkc", 1);
    State.ResumeTiming();
    benchmark::DoNotOptimize(CopyDir(Src, Dst));
    State.PauseTiming();
    DeleteDir(Dst);
    State.ResumeTiming();
  }
  // Items are files copied: 10 folders times range(0) files per iteration.
  State.SetItemsProcessed(State.iterations() * 10 * State.range(0));
  DeleteDir(Src);
}
BENCHMARK(BM_CopyDir)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DeleteDir(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    // DeleteDir consumes the tree, so a new one is built, untimed, before every timed removal.
    std::string Root = MakeTree(10, static_cast<int>(State.range(0)));
    State.ResumeTiming();
    benchmark::DoNotOptimize(DeleteDir(Root));
  }
  State.SetItemsProcessed(State.iterations() * 10 * State.range(0));
}
BENCHMARK(BM_DeleteDir)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FindClass(benchmark::State& State) {
  // Ten old names are mapped, all to the same new name, to give FindClass a map of realistic size.
  TReplaceOptions Options("BDE/IBX");
  TComponentReplacer R(FormParserClass(), "DBTables", ", VKR", Options);
  for (const char* Old : {"TDatabase", "TQuery", "TwwQuery", "TTable", "TwwTable", "TStoredProc",
                          "TwwStoredProc", "TUpdateSQL", "EDBEngineError", "TBatchMove"}) {
    R.AddClass(Old, "TNew");
  }
  // Mostly misses, as in real code where few identifiers are class names.
  const std::string Names[] = {"Query1", "TQuery", "Result", "tquery",
                               "Inc",    "TForm",  "Sender", "TwwTable"};
  std::string New;
  size_t I = 0;
  for (auto _ : State) {
    // I++ % 8 cycles through the eight names in turn, so each name is looked up equally often.
    benchmark::DoNotOptimize(R.FindClass(Names[I++ % 8], New));
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindClass);

}  // namespace
