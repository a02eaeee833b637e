/*
 * Converts full Windows paths to and from the extended-length form as plain string operations,
 * with no system calls.
 */
#include "platform/WinPath.h"

#include <algorithm>

namespace vkr {

namespace {

bool IsDriveAbsolute(std::string_view P) {
  const auto Letter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
  return P.size() >= 3 && Letter(P[0]) && P[1] == ':' && P[2] == '\\';
}

}  // namespace

std::string ExtendedLengthPath(std::string_view FullPath) {
  std::string P(FullPath);
  std::replace(P.begin(), P.end(), '/', '\\');
  if (P.starts_with("\\\\?\\") || P.starts_with("\\\\.\\")) return P;
  if (IsDriveAbsolute(P)) return "\\\\?\\" + P;
  // "\\server\share...": a server name must follow the two separators.
  if (P.size() > 2 && P.starts_with("\\\\") && P[2] != '\\') return "\\\\?\\UNC\\" + P.substr(2);
  return P;
}

std::string StripExtendedLengthPrefix(std::string_view Path) {
  // After \\?\, only a drive-absolute path loses the prefix; any other extended path is returned
  // whole.
  if (Path.starts_with("\\\\?\\UNC\\")) return "\\\\" + std::string(Path.substr(8));
  if (Path.starts_with("\\\\?\\") && IsDriveAbsolute(Path.substr(4)))
    return std::string(Path.substr(4));
  return std::string(Path);
}

}  // namespace vkr
