/*
 * Wraps the few POSIX and Windows calls that tests make directly: a fresh temporary folder,
 * setting and removing environment variables, and making symbolic links.
 */
#include "support/TestPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vkr::test {

std::string MakeTempDir(const std::string& Prefix) {
#ifdef _WIN32
  // The folder's name is ASCII, so that the narrow path std::filesystem gives back is exact.
  std::random_device Rd;
  const std::filesystem::path Base = std::filesystem::temp_directory_path();
  // Draws random names until create_directory reports that it made a new folder; false means the
  // name was already taken.
  for (;;) {
    std::filesystem::path P = Base / (Prefix + std::to_string(Rd() % 100000000));
    if (std::filesystem::create_directory(P)) return P.string();
  }
#else
  std::string Tmpl = "/tmp/" + Prefix + "XXXXXX";
  // mkdtemp rewrites the six X's inside Tmpl's buffer, so the returned pointer points into Tmpl.
  // It is copied into the result before Tmpl goes away.
  return ::mkdtemp(Tmpl.data());
#endif
}

void SetEnvVar(const std::string& Name, const std::string& Value) {
#ifdef _WIN32
  ::_putenv_s(Name.c_str(), Value.c_str());
#else
  ::setenv(Name.c_str(), Value.c_str(), 1);
#endif
}

void UnsetEnvVar(const std::string& Name) {
#ifdef _WIN32
  ::_putenv_s(Name.c_str(), "");
#else
  ::unsetenv(Name.c_str());
#endif
}

bool MakeSymlink(const std::string& Target, const std::string& Link) {
#ifdef _WIN32
  (void)Target;
  (void)Link;
  // Always false here, so tests that need a link skip on Windows.
  return false;
#else
  return ::symlink(Target.c_str(), Link.c_str()) == 0;
#endif
}

}  // namespace vkr::test
