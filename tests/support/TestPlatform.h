#pragma once
// The few calls tests make outside the engine's file system, for POSIX and Windows alike.

#include <string>

namespace vkr::test {

/// The environment variable that names the temporary folder.
#ifdef _WIN32
inline constexpr char kTempDirVar[] = "TMP";
#else
inline constexpr char kTempDirVar[] = "TMPDIR";
#endif

/// A new folder under the system's temporary folder whose name starts with Prefix.
std::string MakeTempDir(const std::string& Prefix);
/// Sets the environment variable Name for this process.
void SetEnvVar(const std::string& Name, const std::string& Value);
/// Removes the environment variable Name from this process.
void UnsetEnvVar(const std::string& Name);
/// Makes Link a symbolic link to Target; false where the platform does not let a test do so
/// (Windows without the privilege), so that the test can skip.
bool MakeSymlink(const std::string& Target, const std::string& Link);

}  // namespace vkr::test
