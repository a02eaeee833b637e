#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vkr::test {

/// A fresh folder under the system's temporary path, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::random_device Rd;
    Path = std::filesystem::temp_directory_path() /
           ("vkrhost-" + std::to_string(Rd()) + std::to_string(Rd()));
    std::filesystem::create_directories(Path);
  }
  ~TempFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
  /// Writes Text to the file Rel below the folder, creating folders; returns its full name.
  std::string Write(const std::string& Rel, const std::string& Text) const {
    auto P = Path / Rel;
    std::filesystem::create_directories(P.parent_path());
    std::ofstream(P, std::ios::binary) << Text;
    return P.string();
  }
  std::string Str(const std::string& Rel = {}) const {
    return Rel.empty() ? Path.string() : (Path / Rel).string();
  }
  std::filesystem::path Path;
};

}  // namespace vkr::test
