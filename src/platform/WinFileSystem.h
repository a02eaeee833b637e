#pragma once
// The disk on Windows, through the wide-character Win32 API.

#ifdef _WIN32

#include "platform/FileSystem.h"

namespace vkr {

/// The real disk through the Win32 API. Paths are UTF-8 and go to the system as UTF-16 in
/// the extended-length form ("\\?\"), so that neither letters outside the ANSI code page nor
/// paths past 260 characters get in the way. Names are looked up as the system does (without
/// regard to letter case). The read-only attribute stands for a file without write permission
/// (see note [read-only files]); a file another program holds open is reported "in use by
/// another program".
class TWinFileSystem : public TFileSystem {
 public:
  bool ReadFile(const std::string& Path, std::string& Contents,
                std::string* Err = nullptr) override;
  std::unique_ptr<TWriteFile> CreateFile(const std::string& Path,
                                         std::string* Err = nullptr) override;
  bool CopyFile(const std::string& Src, const std::string& Dst,
                std::string* Err = nullptr) override;
  bool RenameFile(const std::string& From, const std::string& To,
                  std::string* Err = nullptr) override;
  bool RemoveFile(const std::string& Path, std::string* Err = nullptr) override;
  TMakeDirResult MakeDir(const std::string& Path, std::string* Err = nullptr) override;
  bool RemoveDir(const std::string& Path, std::string* Err = nullptr) override;
  bool ListDir(const std::string& Path, std::vector<TDirEntry>& Entries,
               std::string* Err = nullptr) override;
  TFileKind Stat(const std::string& Path) override;
  std::string TempPath() override;
  /// LockFileEx on Path; the lock file is removed when the lock is released (see note [lock
  /// files] in FileSystem.cpp).
  std::unique_ptr<TFileLock> LockFile(const std::string& Path, TLockResult& Result,
                                      std::string* Err = nullptr) override;
  /// MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; From takes the
  /// attributes of To first.
  bool ReplaceFile(const std::string& From, const std::string& To,
                   std::string* Err = nullptr) override;
  /// 0444 for a read-only file, 0666 otherwise (0777 and 0555 for folders).
  bool GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err = nullptr) override;
  /// Sets the read-only attribute when Mode has no owner write bit, clears it otherwise.
  bool SetPermissions(const std::string& Path, unsigned Mode, std::string* Err = nullptr) override;
  bool IsLink(const std::string& Path) override;
  bool ResolveLink(const std::string& Path, std::string& Target,
                   std::string* Err = nullptr) override;
  bool OnOneVolume(const std::string& A, const std::string& B) override;
  bool SameFile(const std::string& A, const std::string& B) override;
  /// True when another program holds Path open without letting it be replaced.
  bool InUse(const std::string& Path, std::string* Err = nullptr) override;

 private:
  /// MoveFileExW of From over To (ToName as given), telling a target in use from others.
  bool MoveOver(const std::wstring& From, const std::wstring& To, const std::string& ToName,
                std::string* Err);
};

/// On Windows the disk file system is the Win32 one.
using TDiskFileSystem = TWinFileSystem;

/// Path (UTF-8) as the UTF-16 extended-length path the wide API takes; relative paths are made
/// full first. Empty for a path that is not valid UTF-8.
std::wstring WidePath(const std::string& Path);
/// UTF-8 text as UTF-16.
std::wstring Utf8ToWide(std::string_view Text);
/// UTF-16 text as UTF-8.
std::string WideToUtf8(std::wstring_view Text);

}  // namespace vkr

#endif  // _WIN32
