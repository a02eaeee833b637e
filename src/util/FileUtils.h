#pragma once
// Path and folder functions of the replacement engine and the wizard. The path functions take
// the separator rules as a parameter: Windows paths ("\" with drive letters such as "C:") and
// POSIX paths ("/", where the root "/" plays the part of a drive root). They default to the
// rules of the platform we run on. Folder functions go through FileSystem() and never raise.

#include <set>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "util/ContentSum.h"

namespace vkr {

/// How paths are separated: the separator and whether "X:" drive prefixes exist.
struct TPathRules {
  char Sep;         ///< the folder separator
  bool Drives;      ///< ":" ends a drive prefix ("C:") and is a delimiter of the path functions
  bool IgnoreCase;  ///< folder names compare without regard to letter case
};

/// Windows paths: "\" with drive letters.
inline constexpr TPathRules WindowsPathRules{'\\', true, true};
/// POSIX paths: "/" and no drives.
inline constexpr TPathRules PosixPathRules{'/', false, false};
/// The rules of the platform we run on.
const TPathRules& NativePathRules();

/// Dir and Name with exactly one separator between them ("C:\Work" + "\Sub" = "C:\Work\Sub").
std::string JoinPath(const std::string& Dir, const std::string& Name,
                     const TPathRules& Rules = NativePathRules());
/// Creates the folder Path with every missing folder above it; true when it exists at the end.
bool ForceDir(const std::string& Path, const TPathRules& Rules = NativePathRules());
/// ForceDir for a run that makes many folders: the folders in Made (made or found by earlier
/// calls of the same run) are taken as there, and those this call makes or finds are added.
bool ForceDir(const std::string& Path, std::set<std::string>& Made,
              const TPathRules& Rules = NativePathRules());
/// ForceDir that says, when it fails, which folder could not be made and why, as
/// "\"folder\": reason" in Err.
bool ForceDir(const std::string& Path, std::set<std::string>& Made, std::string& Err,
              const TPathRules& Rules = NativePathRules());
/// Makes a new, empty folder in the temporary folder named from Prefix (its first three
/// characters) and Unique (in hexadecimal), trying following numbers while a folder of the name
/// exists; returns its full name, or empty on failure.
std::string CreateTempDir(const std::string& Prefix, unsigned Unique,
                          const TPathRules& Rules = NativePathRules());
/// Copies the tree Src over Dst depth first; true when every entry was copied.
bool CopyDir(const std::string& Src, const std::string& Dst,
             const TPathRules& Rules = NativePathRules());
/// CopyDir, with the reason of the first failure in Err.
bool CopyDir(const std::string& Src, const std::string& Dst, std::string& Err,
             const TPathRules& Rules = NativePathRules());
/// Deletes the tree Dir; true when Dir itself was removed.
bool DeleteDir(const std::string& Dir, const TPathRules& Rules = NativePathRules());
/// The name of the backup copy: the extension ".pas" becomes ".~pas"; none becomes ".~".
std::string GetBackupFileName(const std::string& FileName,
                              const TPathRules& Rules = NativePathRules());
/// Writes Text to File in Enc: the encoding's mark, then the text (ANSI and UTF-8 text as it
/// stands, without a copy); Sum, when given, gets the sum of the bytes written. False with Err.
bool WriteEncodedText(TWriteFile& File, Encoding Enc, std::string_view Text, TContentSum* Sum,
                      std::string* Err);

/// The entry of Entries named Name: the exact name first, else the first in byte order that
/// equals it without regard to letter case; folders count only with Folders. Empty for none.
/// The one rule by which files of Windows projects are found on case-sensitive disks.
std::string MatchIgnoringCase(const std::vector<TDirEntry>& Entries, const std::string& Name,
                              bool Folders = false);
/// Dir joined with the entry of Dir that MatchIgnoringCase picks for Name (a file, or with
/// Folders a file or folder); empty when there is none or Dir cannot be listed.
std::string FindIgnoringCase(const std::string& Dir, const std::string& Name, bool Folders = false,
                             const TPathRules& Rules = NativePathRules());

/// The part after the last separator (or drive colon); Path itself when there is none.
std::string ExtractFileName(const std::string& Path, const TPathRules& Rules = NativePathRules());
/// The part before the last separator (or up to a drive colon), keeping a root separator.
std::string ExtractFileDir(const std::string& Path, const TPathRules& Rules = NativePathRules());
/// The folder part with its trailing separator (ExtractFilePath).
std::string ExtractFilePath(const std::string& Path, const TPathRules& Rules = NativePathRules());
/// The extension with its dot, from the last dot of the name; empty when there is none.
std::string ExtractFileExt(const std::string& Path, const TPathRules& Rules = NativePathRules());
/// Path with its extension replaced by Ext (appended when none; an empty Ext removes it).
std::string ChangeFileExt(const std::string& Path, const std::string& Ext,
                          const TPathRules& Rules = NativePathRules());
/// Path with a separator at its end (unless empty or already there).
std::string IncludeTrailingPathDelimiter(const std::string& Path,
                                         const TPathRules& Rules = NativePathRules());
/// The path of Dest seen from the folder of Base (Base a folder ending in a separator, or a
/// file): "Sub\Unit1.pas"; "..\" steps where Dest is not below it; Dest itself when they lie on
/// different drives.
std::string ExtractRelativePath(const std::string& Base, const std::string& Dest,
                                const TPathRules& Rules = NativePathRules());

}  // namespace vkr
