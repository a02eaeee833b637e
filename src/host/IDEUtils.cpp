/*
 * Static helpers that reach the IDE through BorlandIDEServices and query each needed interface
 * anew with Supports on every call, keeping no state. The project helpers start from
 * GetProjectGroup, which scans the open modules for the first group. Each returns an empty, zero
 * or false value where a link in that chain is missing. Reload and open throw their results away
 * and do nothing without action services.
 */
#include "host/IDEUtils.h"

namespace vkr {

std::shared_ptr<IOTAProjectGroup> TIDEUtils::GetProjectGroup() {
  auto Services = Supports<IOTAModuleServices>(BorlandIDEServices);
  if (!Services) return nullptr;
  for (int I = 0, N = Services->GetModuleCount(); I < N; ++I) {
    // The first group in module order wins; later groups are never seen.
    if (auto Group = Supports<IOTAProjectGroup>(Services->GetModule(I))) return Group;
  }
  return nullptr;
}

std::shared_ptr<IOTAProject> TIDEUtils::GetCurrentProject() {
  auto Group = GetProjectGroup();
  return Group ? Group->GetActiveProject() : nullptr;
}

std::string TIDEUtils::GetProjectFileName() {
  auto Project = GetCurrentProject();
  return Project ? Project->GetFileName() : std::string();
}

bool TIDEUtils::SaveProject() {
  auto Project = GetCurrentProject();
  // Keeps the name and forces the save; no project counts as failure.
  return Project && Project->Save(false, true);
}

bool TIDEUtils::CloseProjectGroup() {
  auto Group = GetProjectGroup();
  // No group means nothing to close, which counts as success.
  return !Group || Group->Close();
}

int TIDEUtils::GetProjectModuleCount() {
  auto Project = GetCurrentProject();
  return Project ? Project->GetModuleCount() : 0;
}

std::string TIDEUtils::GetProjectModuleFileName(int Index) {
  auto Project = GetCurrentProject();
  if (!Project) return {};
  auto Info = Project->GetModule(Index);
  // An index outside the project's modules yields an empty name when the project returns no entry.
  return Info ? Info->GetFileName() : std::string();
}

void TIDEUtils::ReloadFile(const std::string& FileName) {
  if (auto Actions = Supports<IOTAActionServices>(BorlandIDEServices))
    Actions->ReloadFile(FileName);
}

void TIDEUtils::OpenProject(const std::string& FileName) {
  if (auto Actions = Supports<IOTAActionServices>(BorlandIDEServices))
    Actions->OpenProject(FileName, true);
}

}  // namespace vkr
