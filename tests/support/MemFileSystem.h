#pragma once
// A file system held in memory, for tests, benchmarks and fuzz targets that must not touch the
// disk.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace vkr {

/// A file system held in memory. Paths use one separator (given at construction); a path whose
/// folder part is empty or a drive ("C:") lies in a root that always exists. Files and folders
/// keep the order in which they were made. Links (MakeLink) are followed in the last part of a
/// path only; every path lies on one volume unless MountVolume makes another.
class TMemFileSystem : public TFileSystem {
 public:
  /// Creates an empty file system whose paths use Separator; TempPath is TempDir.
  explicit TMemFileSystem(char Separator = '/', std::string TempDir = "/tmp/");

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
  std::string TempPath() override { return temp_dir_; }
  /// A lock kept in memory (no file is made); Busy while another lock of the path lives.
  std::unique_ptr<TFileLock> LockFile(const std::string& Path, TLockResult& Result,
                                      std::string* Err = nullptr) override;
  bool ReplaceFile(const std::string& From, const std::string& To,
                   std::string* Err = nullptr) override;
  bool GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err = nullptr) override;
  bool SetPermissions(const std::string& Path, unsigned Mode, std::string* Err = nullptr) override;
  bool IsLink(const std::string& Path) override;
  bool ResolveLink(const std::string& Path, std::string& Target,
                   std::string* Err = nullptr) override;
  bool OnOneVolume(const std::string& A, const std::string& B) override;
  bool SameFile(const std::string& A, const std::string& B) override;

  /// Marks a file read-only (it is then neither replaced nor deleted) or writable again.
  void SetReadOnly(const std::string& Path, bool ReadOnly);
  /// Makes a link at Path leading to Target (relative to the link's folder unless absolute).
  bool MakeLink(const std::string& Target, const std::string& Path);
  /// Puts the folder Path and everything below it on a volume of its own.
  void MountVolume(const std::string& Path) { volumes_.insert(Key(Path)); }
  /// The contents of a file, or an empty string when there is none (for test checks).
  std::string Contents(const std::string& Path) const;
  /// Every path, folders and files, in the order they were made (for test checks).
  std::vector<std::string> Paths() const;

 private:
  struct TNode {
    bool IsDir = false;
    unsigned Mode = 0644;  ///< permission bits; without 0200 the file is read-only
    std::string Data;
    std::string LinkTo;  ///< the target of a link; empty for files and folders
    std::uint64_t Seq = 0;
  };
  class TMemWriteFile;

  std::string Key(const std::string& Path) const;
  std::string ParentOf(const std::string& Key) const;
  bool ParentExists(const std::string& Key) const;
  bool IsRoot(const std::string& Key) const;
  /// The key Key leads to with links followed (Key itself when it is no link).
  std::string Follow(const std::string& Key) const;
  /// The volume Key lies on: the longest mounted folder above it, or empty.
  std::string VolumeOf(const std::string& Key) const;

  char sep_;
  std::string temp_dir_;
  std::uint64_t next_seq_ = 0;
  std::map<std::string, TNode> nodes_;
  std::set<std::string> volumes_;
  /// Paths locked now; shared with the locks, which may outlive a lookup but not the system.
  std::shared_ptr<std::set<std::string>> locked_ = std::make_shared<std::set<std::string>>();
};

}  // namespace vkr
