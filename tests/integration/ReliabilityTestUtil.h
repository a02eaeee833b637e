#pragma once
// Helpers of the reliability tests: file trees as maps, and vkrmig run as a child process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace vkr::test {

namespace fs = std::filesystem;

/// A file tree: path relative to its root -> bytes.
using TTree = std::map<std::string, std::string>;

/// The bytes of a file (empty when it cannot be read).
inline std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

/// Every file below Root.
inline TTree Snapshot(const fs::path& Root) {
  TTree T;
  std::error_code Ec;
  if (!fs::exists(Root, Ec)) return T;
  for (const auto& E : fs::recursive_directory_iterator(Root))
    if (E.is_regular_file()) T[fs::relative(E.path(), Root).string()] = ReadAll(E.path());
  return T;
}

/// The vkrmig program of this build.
inline fs::path VkrmigPath() {
  return fs::path(VKR_BINARY_DIR) / "app" / "vkrmig" / "vkrmig";
}

/// Starts vkrmig with Args (VKR_FAULT set to Fault, or unset when empty), its standard error
/// into ErrFile and its output dropped; the child's process id.
inline pid_t StartVkrmig(const std::vector<std::string>& Args, const std::string& Fault,
                         const fs::path& ErrFile) {
  fs::path Exe = VkrmigPath();
  // The child must not write out what the test has buffered.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t Pid = ::fork();
  if (Pid == 0) {
    if (Fault.empty())
      ::unsetenv("VKR_FAULT");
    else
      ::setenv("VKR_FAULT", Fault.c_str(), 1);
    if (!std::freopen(ErrFile.c_str(), "w", stderr)) ::_exit(126);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    std::vector<char*> Argv{const_cast<char*>(Exe.c_str())};
    for (const auto& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    ::execv(Exe.c_str(), Argv.data());
    ::_exit(127);
  }
  return Pid;
}

/// The outcome of a finished vkrmig.
struct TCliResult {
  int Code = -1;    ///< the exit code; -1 when it was ended by a signal
  std::string Err;  ///< what it wrote to its standard error
};

/// Waits for the child Pid and collects its outcome.
inline TCliResult WaitVkrmig(pid_t Pid, const fs::path& ErrFile) {
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  TCliResult R;
  R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  R.Err = ReadAll(ErrFile);
  return R;
}

/// Runs vkrmig to its end.
inline TCliResult RunVkrmig(const std::vector<std::string>& Args, const std::string& Fault,
                            const fs::path& ErrFile) {
  return WaitVkrmig(StartVkrmig(Args, Fault, ErrFile), ErrFile);
}

}  // namespace vkr::test
