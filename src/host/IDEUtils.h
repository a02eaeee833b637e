#pragma once
#include <memory>
#include <string>

#include "host/ToolsAPI.h"

namespace vkr {

/// The IDE operations the system uses, over BorlandIDEServices. No instances, no state.
/// "The project" is the active project of the first open module that is a project group.
class TIDEUtils {
 public:
  TIDEUtils() = delete;

  /// The first open module that is a project group; empty without services or group.
  static std::shared_ptr<IOTAProjectGroup> GetProjectGroup();
  /// The project group's active project; empty without group.
  static std::shared_ptr<IOTAProject> GetCurrentProject();
  /// The project's file name; empty without project.
  static std::string GetProjectFileName();
  /// Saves the project under its name, forced; false without project.
  static bool SaveProject();
  /// Closes the project group; true without group.
  static bool CloseProjectGroup();
  /// Number of the project's modules; 0 without project.
  static int GetProjectModuleCount();
  /// File name of the project's module Index; may be empty (also without project).
  static std::string GetProjectModuleFileName(int Index);
  /// Asks the IDE to reread FileName from disk.
  static void ReloadFile(const std::string& FileName);
  /// Opens FileName as a new project group (also called with an empty name).
  static void OpenProject(const std::string& FileName);
};

}  // namespace vkr
