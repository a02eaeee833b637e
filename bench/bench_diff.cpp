// The line diff behind "convert --diff": a converted unit (a few lines changed in many) and a
// file rewritten beyond recognition (where the exact search is cut short).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "util/UnifiedDiff.h"

namespace {

using namespace vkr;

// A unit of Lines CR LF lines and the same unit with every Every-th line changed (a class
// renamed), or, with Every 0, its lines in random order.
std::pair<std::string, std::string> Texts(int Lines, int Every) {
  std::mt19937 Rng(5);
  std::string A, B;
  for (int I = 0; I < Lines; ++I) {
    const std::string L = "    qry" + std::to_string(I % 700) + ": TQuery;  // line\r\n";
    A += L;
    if (Every == 0)
      B += "    qry" + std::to_string(Rng() % 700) + ": TQuery;  // line\r\n";
    else
      B += I % Every == 0 ? "    qry" + std::to_string(I % 700) + ": TVKRQuery;  // line\r\n" : L;
  }
  return {A, B};
}

void BM_DiffConvertedUnit(benchmark::State& State) {
  const auto [A, B] = Texts(static_cast<int>(State.range(0)), 50);
  for (auto _ : State) benchmark::DoNotOptimize(UnifiedHunks(A, B));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(A.size() + B.size()));
}
BENCHMARK(BM_DiffConvertedUnit)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DiffRewrittenFile(benchmark::State& State) {
  const auto [A, B] = Texts(static_cast<int>(State.range(0)), 0);
  for (auto _ : State) benchmark::DoNotOptimize(UnifiedHunks(A, B));
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(A.size() + B.size()));
}
BENCHMARK(BM_DiffRewrittenFile)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
