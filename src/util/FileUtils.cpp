/*
 * Path-text functions that work under given separator rules, plus folder functions that go through
 * FileSystem(). The path helpers scan backwards for the last separator, drive colon or dot.
 * ForceDir, CopyDir, DeleteDir and CreateTempDir build their names with JoinPath and report
 * failure by their results, with optional reason text.
 */
#include "util/FileUtils.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/FileSystem.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// With drive rules a colon also ends a component, so "C:file" splits into "C:" and "file".
bool IsDelim(char C, const TPathRules& Rules) {
  return C == Rules.Sep || (Rules.Drives && C == ':');
}

// Index of the last separator (or drive colon); npos when there is none.
size_t LastDelim(const std::string& Path, const TPathRules& Rules) {
  for (size_t I = Path.size(); I-- > 0;) {
    if (IsDelim(Path[I], Rules)) return I;
  }
  return std::string::npos;
}

// Index of the dot that starts the extension; npos when the name part has none.
size_t ExtDot(const std::string& Path, const TPathRules& Rules) {
  // A separator met before any dot means the dot belongs to a folder name. So "a.b\c" has no
  // extension, while "dir\f.tar.gz" gives the dot of ".gz".
  for (size_t I = Path.size(); I-- > 0;) {
    if (Path[I] == '.') return I;
    if (IsDelim(Path[I], Rules)) break;
  }
  return std::string::npos;
}

// The drive part: "C:" or "\\server\share" with Windows rules; nothing with POSIX rules.
std::string ExtractFileDrive(const std::string& Path, const TPathRules& Rules) {
  if (!Rules.Drives) return {};
  if (Path.size() >= 2 && Path[1] == ':') return Path.substr(0, 2);
  if (Path.size() >= 2 && Path[0] == Rules.Sep && Path[1] == Rules.Sep) {
    // "\\server\share": up to the separator after the share name.
    size_t Server = Path.find(Rules.Sep, 2);
    // A path that stops before the separator after the share is all drive. "\\server" and
    // "\\server\share" return themselves, while "\\server\share\dir" gives "\\server\share".
    if (Server == std::string::npos) return Path;
    size_t Share = Path.find(Rules.Sep, Server + 1);
    return Share == std::string::npos ? Path : Path.substr(0, Share);
  }
  return {};
}

// Adjacent separators and a leading separator give empty parts, but a trailing separator adds no
// empty last part: "\a\b\" gives "", "a", "b".
std::vector<std::string> SplitDirs(const std::string& Path, char Sep) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (size_t I = 0; I < Path.size(); ++I) {
    if (Path[I] == Sep) {
      Parts.push_back(Path.substr(Start, I - Start));
      Start = I + 1;
    }
  }
  if (Start < Path.size()) Parts.push_back(Path.substr(Start));
  return Parts;
}

// Creates one folder of ForceDir; an existing folder counts as made. A failure leaves the
// folder and the reason in Err.
bool MakeOne(const std::string& Path, std::string* Err) {
  std::string Why;
  if (FileSystem().MakeDir(Path, &Why) != TMakeDirResult::Failed) return true;
  if (Err) *Err = "\"" + Path + "\": " + Why;
  return false;
}

// Uppercase hexadecimal without padding: 0x1A2B gives "1A2B".
std::string HexNumber(unsigned N) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "%X", N);
  return Buf;
}

// Each subfolder is emptied before RemoveDir is called on it. The results of the removals are not
// checked, and a folder that cannot be listed is left as it is.
void DeleteContents(const std::string& Dir, const TPathRules& Rules) {
  TFileSystem& Fs = FileSystem();
  std::vector<TDirEntry> Entries;
  if (!Fs.ListDir(Dir, Entries)) return;
  for (const TDirEntry& E : Entries) {
    std::string Path = JoinPath(Dir, E.Name, Rules);
    if (E.IsDir) {
      DeleteContents(Path, Rules);
      Fs.RemoveDir(Path);
    } else {
      Fs.RemoveFile(Path);
    }
  }
}

}  // namespace

const TPathRules& NativePathRules() {
#ifdef _WIN32
  return WindowsPathRules;
#else
  return PosixPathRules;
#endif
}

// One leading separator of Name is dropped, so "C:\Work" or "C:\Work\" plus "\Sub" both give
// "C:\Work\Sub". An empty Dir adds no separator, and an empty Name gives Dir with a trailing
// separator.
std::string JoinPath(const std::string& Dir, const std::string& Name, const TPathRules& Rules) {
  std::string Result = Dir;
  if (!Result.empty() && Result.back() != Rules.Sep) Result += Rules.Sep;
  if (Name.empty()) return Result;
  if (Name.size() > 1 && Name[0] == Rules.Sep) {
    Result.append(Name, 1, std::string::npos);
  } else {
    Result += Name;
  }
  return Result;
}

bool ForceDir(const std::string& Path, const TPathRules& Rules) {
  std::set<std::string> Made;
  return ForceDir(Path, Made, Rules);
}

bool ForceDir(const std::string& Path, std::set<std::string>& Made, const TPathRules& Rules) {
  std::string Err;
  return ForceDir(Path, Made, Err, Rules);
}

bool ForceDir(const std::string& Path, std::set<std::string>& Made, std::string& Err,
              const TPathRules& Rules) {
  // A path seen earlier in the run is taken as made without asking the disk.
  if (Made.count(Path)) return true;
  // Every folder from the top down, asking the disk only about those not seen before.
  auto Make = [&Made, &Err](const std::string& Dir) {
    if (Made.count(Dir)) return true;
    if (!MakeOne(Dir, &Err)) return false;
    Made.insert(Dir);
    return true;
  };
  // Each separator ends one ancestor. For "C:\a\b" the loop skips "C:\" at index 2 and makes
  // "C:\a"; the full path is made after the loop.
  for (size_t I = 0; I < Path.size(); ++I) {
    if (Path[I] != Rules.Sep) continue;
    // The root of a drive ("C:\") or, on POSIX, the root "/" is never created.
    bool DriveRoot = Rules.Drives ? (I == 2 && Path[1] == ':') : I == 0;
    if (DriveRoot) continue;
    if (!Make(Path.substr(0, I))) return false;
    // A trailing separator means the last folder was just made, so "C:\a\" stops here without
    // making "C:\a" twice.
    if (I + 1 == Path.size()) return true;
  }
  // A bare drive root such as "C:\" needs nothing made.
  if (Rules.Drives && Path.size() == 3 && Path[1] == ':') return true;
  if (!Path.empty() && Path.back() == Rules.Sep) return true;  // "/" alone
  return Make(Path);
}

// An exact match returns at once. Otherwise the smallest case-insensitive match in byte order
// wins, so "Unit1.PAS" and "unit1.pas" searched as "UNIT1.pas" give "Unit1.PAS" whatever the
// listing order.
std::string MatchIgnoringCase(const std::vector<TDirEntry>& Entries, const std::string& Name,
                              bool Folders) {
  std::string Best;
  for (const TDirEntry& E : Entries) {
    if (E.IsDir && !Folders) continue;
    if (E.Name == Name) return E.Name;
    if (SameText(E.Name, Name) && (Best.empty() || E.Name < Best)) Best = E.Name;
  }
  return Best;
}

std::string FindIgnoringCase(const std::string& Dir, const std::string& Name, bool Folders,
                             const TPathRules& Rules) {
  std::vector<TDirEntry> Entries;
  // An empty Dir lists the current folder, but the result stays a bare name, because JoinPath with
  // an empty Dir returns Name alone.
  if (!FileSystem().ListDir(Dir.empty() ? "." : Dir, Entries)) return {};
  const std::string Hit = MatchIgnoringCase(Entries, Name, Folders);
  return Hit.empty() ? std::string() : JoinPath(Dir, Hit, Rules);
}

std::string CreateTempDir(const std::string& Prefix, unsigned Unique, const TPathRules& Rules) {
  TFileSystem& Fs = FileSystem();
  std::string Temp = Fs.TempPath();
  if (Temp.empty()) return {};
  // The number is 16 bits wide and never 0 (0 asks for a number of our own choosing).
  unsigned N = Unique & 0xFFFFu;
  if (N == 0) {
    auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // Two processes starting at the same tick still pick different numbers.
    N = (static_cast<unsigned>(Ticks) ^ std::random_device{}()) & 0xFFFFu;
    if (N == 0) N = 1;
  }
  // Only three characters of Prefix are used: "vkrwork" with N 0x1A2B gives "vkr1A2B" in the
  // temporary folder.
  std::string Start = Prefix.substr(0, 3);
  // Numbers cycle through 1..0xFFFF from N, wrapping from 0xFFFF to 1, so each nonzero number is
  // tried at most once.
  for (unsigned Tries = 0; Tries < 0xFFFFu; ++Tries) {
    std::string Name = JoinPath(Temp, Start + HexNumber(N), Rules);
    if (Fs.Stat(Name) != TFileKind::Directory) {
      // The first name that is not an existing folder is taken. Any MakeDir result but Created
      // gives empty, with no further number tried.
      return Fs.MakeDir(Name) == TMakeDirResult::Created ? Name : std::string();
    }
    N = (N + 1) & 0xFFFFu;
    if (N == 0) N = 1;
  }
  return {};
}

bool CopyDir(const std::string& Src, const std::string& Dst, const TPathRules& Rules) {
  std::string Err;
  return CopyDir(Src, Dst, Err, Rules);
}

// Dst itself is not created here, only the folders below it. A folder that cannot be made or a
// file that cannot be copied stops this level's loop. A failure inside a subtree only marks the
// result, and the remaining entries are still copied.
bool CopyDir(const std::string& Src, const std::string& Dst, std::string& Err,
             const TPathRules& Rules) {
  TFileSystem& Fs = FileSystem();
  // An empty source counts as nothing to copy and succeeds.
  if (Src.empty()) return true;
  // An empty target would address the current folder.
  if (Dst.empty()) return false;
  std::vector<TDirEntry> Entries;
  if (!Fs.ListDir(Src, Entries, &Err)) {
    // A missing source copies nothing; one that exists but cannot be listed is a failure.
    return Fs.Stat(Src) == TFileKind::None;
  }
  bool AllCopied = true;
  for (const TDirEntry& E : Entries) {
    std::string From = JoinPath(Src, E.Name, Rules);
    std::string To = JoinPath(Dst, E.Name, Rules);
    if (E.IsDir) {
      // As in MakeOne, only Failed stops here, so a folder that already exists in Dst is copied
      // into.
      if (Fs.MakeDir(To, &Err) == TMakeDirResult::Failed) {
        AllCopied = false;
        break;
      }
      if (!CopyDir(From, To, Err, Rules)) AllCopied = false;
    } else if (!Fs.CopyFile(From, To, &Err)) {
      AllCopied = false;
      break;
    }
  }
  return AllCopied;
}

bool DeleteDir(const std::string& Dir, const TPathRules& Rules) {
  // An empty name would make every entry a name in the current folder.
  if (Dir.empty()) return false;
  DeleteContents(Dir, Rules);
  // The result is only that of removing Dir itself, because the removals inside are not checked.
  return FileSystem().RemoveDir(Dir);
}

// The extension's dot becomes ".~": "Unit1.pas" gives "Unit1.~pas". A name without an extension,
// or ending in a bare dot ("a."), gives "a.~".
std::string GetBackupFileName(const std::string& FileName, const TPathRules& Rules) {
  std::string Ext = ExtractFileExt(FileName, Rules);
  if (Ext.size() < 2) return ChangeFileExt(FileName, ".~", Rules);
  return ChangeFileExt(FileName, ".~" + Ext.substr(1), Rules);
}

std::string ExtractFileName(const std::string& Path, const TPathRules& Rules) {
  size_t I = LastDelim(Path, Rules);
  return I == std::string::npos ? Path : Path.substr(I + 1);
}

// The separator is dropped unless it is a root. "C:\Work\a.pas" gives "C:\Work", "C:\a.pas" gives
// "C:\", "\a" gives "\", and "C:a" gives "C:".
std::string ExtractFileDir(const std::string& Path, const TPathRules& Rules) {
  size_t I = LastDelim(Path, Rules);
  if (I == std::string::npos) return {};
  // A separator right after the drive colon or another separator, or at the start, is a root.
  if (Path[I] == Rules.Sep && I > 0 && !IsDelim(Path[I - 1], Rules)) --I;
  return Path.substr(0, I + 1);
}

// Unlike ExtractFileDir, this keeps the separator: "C:\Work\a.pas" gives "C:\Work\".
std::string ExtractFilePath(const std::string& Path, const TPathRules& Rules) {
  size_t I = LastDelim(Path, Rules);
  return I == std::string::npos ? std::string() : Path.substr(0, I + 1);
}

std::string ExtractFileExt(const std::string& Path, const TPathRules& Rules) {
  size_t I = ExtDot(Path, Rules);
  return I == std::string::npos ? std::string() : Path.substr(I);
}

// Only the last extension is replaced: "a.tar.gz" with ".bak" gives "a.tar.bak".
std::string ChangeFileExt(const std::string& Path, const std::string& Ext,
                          const TPathRules& Rules) {
  size_t I = ExtDot(Path, Rules);
  return (I == std::string::npos ? Path : Path.substr(0, I)) + Ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& Path, const TPathRules& Rules) {
  if (Path.empty() || Path.back() == Rules.Sep) return Path;
  return Path + Rules.Sep;
}

// Base's name part is dropped before the folders are compared, so Base must end in a separator to
// count as a folder. With Windows rules, Base "C:\Work\Src\" and Dest "C:\Work\Lib\U.pas" share ""
// and "Work", which gives "..\Lib\U.pas".
std::string ExtractRelativePath(const std::string& Base, const std::string& Dest,
                                const TPathRules& Rules) {
  auto Same = [&Rules](const std::string& A, const std::string& B) {
    return Rules.IgnoreCase ? SameText(A, B) : A == B;
  };
  std::string BaseDrive = ExtractFileDrive(Base, Rules);
  std::string DestDrive = ExtractFileDrive(Dest, Rules);
  // Drives differing (compared without case under Windows rules) give Dest unchanged. Under POSIX
  // rules both drives are empty and always equal.
  if (!Same(BaseDrive, DestDrive)) return Dest;
  std::vector<std::string> BaseDirs =
      SplitDirs(ExtractFilePath(Base, Rules).substr(BaseDrive.size()), Rules.Sep);
  std::vector<std::string> DestDirs =
      SplitDirs(ExtractFilePath(Dest, Rules).substr(DestDrive.size()), Rules.Sep);
  size_t Common = 0;
  while (Common < BaseDirs.size() && Common < DestDirs.size() &&
         Same(BaseDirs[Common], DestDirs[Common])) {
    ++Common;
  }
  std::string Result;
  for (size_t I = Common; I < BaseDirs.size(); ++I) Result += std::string("..") + Rules.Sep;
  for (size_t I = Common; I < DestDirs.size(); ++I) Result += DestDirs[I] + Rules.Sep;
  return Result + ExtractFileName(Dest, Rules);
}

// Only Unicode text is converted, by GetBytes; other encodings are written as the bytes given. Sum
// covers the mark followed by the text and is set before writing, so it is filled in even when a
// write fails. A failed mark write skips the text.
bool WriteEncodedText(TWriteFile& File, Encoding Enc, std::string_view Text, TContentSum* Sum,
                      std::string* Err) {
  std::string converted;
  if (Enc == Encoding::Unicode) {
    converted = GetBytes(Enc, Text);
    Text = converted;
  }
  const std::string_view mark = GetPreamble(Enc);
  if (Sum) *Sum = SumOn(SumOf(mark), Text);
  return (mark.empty() || File.Write(mark, Err)) && File.Write(Text, Err);
}

}  // namespace vkr
