#pragma once

namespace vkr::cli {

/// Exit codes of vkrmig.
enum class ExitCode : int {
  Ok = 0,          ///< the command did its work
  Failed = 1,      ///< the work failed (a conversion error, a file that cannot be read or written)
  Usage = 2,       ///< the command line is wrong
  ManualWork = 3,  ///< scan: places to finish by hand; verify: problems found
};

}  // namespace vkr::cli
