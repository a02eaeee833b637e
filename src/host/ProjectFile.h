#pragma once
#include <string>
#include <vector>

namespace vkr {

/// One unit that a project file names with its source path: `Name in 'Path'`.
struct TProjectUnit {
  std::string Name;      ///< the unit's name as written (may be dotted), in UTF-8
  std::string InPath;    ///< the quoted path as written (Windows separators allowed), in UTF-8
  std::string FileName;  ///< InPath resolved against the project file's folder
};

/// The units a project text (as DecodeText holds it) names with `in '...'`, in clause order.
/// The `uses` clause of a program or library and the `contains` clause of a package count;
/// units without a path (found on the library path) and text in comments and directives do
/// not. Names and paths are taken as UTF-8 when they are, else as text in the ANSI code page
/// (AsUtf8); paths are resolved against ProjectDir with ResolveWindowsPath.
std::vector<TProjectUnit> ParseProjectUnits(const std::string& Text, const std::string& ProjectDir);

/// Reads the project file FileName (UTF-16LE or UTF-8 by its mark, else 8-bit text) and
/// returns its units as ParseProjectUnits does. Throws vkr::Exception naming the file when it
/// cannot be read.
std::vector<TProjectUnit> ReadProjectUnits(const std::string& FileName);

/// Turns a path written in a Windows project (`Sub\Unit1.pas`) into a native path below
/// BaseDir: "\" separates folders, and each part that does not exist with its exact letter
/// case is matched without regard to case against the folder's entries (the first match in
/// name order). Parts that match nothing are kept as written. An absolute native path is
/// taken as it is; "." and ".." parts are folded. The result is absolute.
std::string ResolveWindowsPath(const std::string& BaseDir, const std::string& Path);

}  // namespace vkr
