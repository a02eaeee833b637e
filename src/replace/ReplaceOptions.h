#pragma once
// The choices of one replace run, shared by every replacer and the wizard.

#include <cstdint>
#include <string>

namespace vkr {

class TRegIniFile;

/// Where a run looks for files (the options' Dest).
enum TScanDest : std::uint8_t {
  sdProject = 0,  ///< the units of the project open in the IDE
  sdFolder = 1,   ///< the files of a folder on disk
};

/// The options of a replace run; Load and Save keep seven of them in the settings store.
class TReplaceOptions {
 public:
  /// Options with their defaults for the source component family Name ("BDE/IBX").
  explicit TReplaceOptions(std::string Name);

  /// Name followed by " Migration Wizard": the settings section and the captions.
  std::string Title() const;
  /// Reads Dest, Directory, IncludeSubDirs, MakeBackup, WriteLog, ViewLog and
  /// CompleteConversion from Section; a missing value leaves its field as it is.
  void Load(TRegIniFile& Reg, const std::string& Section);
  /// Writes the seven values Load reads, in the same order.
  void Save(TRegIniFile& Reg, const std::string& Section) const;

  /// Display name of the source component family.
  std::string Name;
  /// Scan destination: sdProject or sdFolder (only the low 8 bits of a stored number).
  std::uint8_t Dest = sdProject;
  /// The folder to convert (folder mode).
  std::string Directory;
  /// Folder mode also converts the subfolders.
  bool IncludeSubDirs = false;
  /// Back up changed files and write the undo file.
  bool MakeBackup = true;
  /// The backup folder (not persisted).
  std::string BackupDir;
  /// Write the log file "Wiz_Log.txt".
  bool WriteLog = true;
  /// The project units chosen in the wizard, one per CR LF separated line (not persisted).
  std::string Units;
  /// Open the log after a run.
  bool ViewLog = false;
  /// Project mode: chosen units that are not on disk are skipped and named in the log and the
  /// report, instead of stopping the run before anything changes (not persisted).
  bool SkipMissing = false;
  /// Also complete what the class renames leave unfinished: uses clauses, objects of
  /// descendant forms and frames, persistent fields, connections in folder mode.
  bool CompleteConversion = false;
};

}  // namespace vkr
