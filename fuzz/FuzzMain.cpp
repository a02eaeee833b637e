// One libFuzzer program per target of FuzzTargets.h; VKR_FUZZ_TARGET names the target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzTargets.h"

namespace {

const vkr::fuzz::TFuzzTarget& Target() {
  static const vkr::fuzz::TFuzzTarget* Found = [] {
    for (const auto& T : vkr::fuzz::kFuzzTargets)
      if (std::string_view(T.Name) == VKR_FUZZ_TARGET) return &T;
    std::fprintf(stderr, "no fuzz target named %s\n", VKR_FUZZ_TARGET);
    std::abort();
  }();
  return *Found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  // An exception escaping here (a broken property, a foreign error) aborts: that is a finding.
  Target().Run(std::string_view(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
