#pragma once
// Every file operation of the engine goes through one small interface, so that tests can count
// operations, fail chosen ones, or run without touching the disk (the in-memory and
// fault-injecting file systems live in tests/support).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace vkr {

/// The message of a refused change to a read-only file (see note [read-only files]).
inline constexpr char kReadOnlyDenied[] = "Access is denied (the file is read-only)";

/// A file that cannot be created ("Cannot create file ..." or "Failed to create directory.").
class EFCreateError : public Exception {
 public:
  /// Creates the error with its full message.
  explicit EFCreateError(const std::string& message) : Exception(message) {}
};

/// A file that cannot be opened for reading.
class EFOpenError : public Exception {
 public:
  /// Creates the error with its full message.
  explicit EFOpenError(const std::string& message) : Exception(message) {}
};

/// Writing to an open file failed.
class EWriteError : public Exception {
 public:
  /// Creates the error with its full message.
  explicit EWriteError(const std::string& message) : Exception(message) {}
};

/// What a path names.
enum class TFileKind { None, File, Directory };

/// One entry of a folder listing.
struct TDirEntry {
  std::string Name;    ///< the entry's name, without folder
  bool IsDir = false;  ///< the entry is a folder
};

/// The outcome of MakeDir: ForceDir counts an existing folder as success.
enum class TMakeDirResult { Created, AlreadyExists, Failed };

/// The largest file ReadFile of the disk reads (256 MiB). Readers hold a text several times
/// over and index it with int positions; a larger file is refused with a message instead of
/// exhausting memory. Form and unit files are a few megabytes at most.
inline constexpr std::uint64_t kMaxReadBytes = 256u << 20;

/// A file open for writing; closed by Close or by its destructor.
class TWriteFile {
 public:
  virtual ~TWriteFile() = default;
  /// Appends Data to the file as it is (no buffering of our own); false with Err on failure.
  virtual bool Write(std::string_view Data, std::string* Err = nullptr) = 0;
  /// Flushes and closes the file; false with Err on failure. Later calls do nothing.
  virtual bool Close(std::string* Err = nullptr) = 0;
};

/// The outcome of HardLink.
enum class TLinkResult {
  Linked,       ///< the new name leads to the existing file
  Unsupported,  ///< no link can be made here (another volume, a name in the way, a file system
                ///< without links): nothing changed, a copy is the way
  Failed,       ///< the link failed as a copy there would (Err says why)
};

/// An exclusive lock on a lock file, held until the object is destroyed.
class TFileLock {
 public:
  virtual ~TFileLock() = default;
};

/// The outcome of LockFile.
enum class TLockResult {
  Locked,  ///< the lock is ours
  Busy,    ///< another process (or another lock of ours) holds it
  Failed,  ///< the lock file cannot be created or locked (Err says why)
};

/// Read, write, copy, rename, remove, list: the file system as the engine sees it. Paths are the
/// platform's native paths. Failures are results (false, Failed, nullptr) with a message in Err;
/// raising is left to the caller.
class TFileSystem {
 public:
  virtual ~TFileSystem() = default;

  /// Reads the whole file into Contents.
  virtual bool ReadFile(const std::string& Path, std::string& Contents,
                        std::string* Err = nullptr) = 0;
  /// Creates Path (replacing a file of that name) and opens it for writing; nullptr on failure.
  virtual std::unique_ptr<TWriteFile> CreateFile(const std::string& Path,
                                                 std::string* Err = nullptr) = 0;
  /// Copies Src over Dst, replacing a file Dst. A read-only Dst is not replaced.
  virtual bool CopyFile(const std::string& Src, const std::string& Dst,
                        std::string* Err = nullptr) = 0;
  /// Renames From to To, replacing a file To.
  virtual bool RenameFile(const std::string& From, const std::string& To,
                          std::string* Err = nullptr) = 0;
  /// Deletes a file. A read-only file is not deleted.
  virtual bool RemoveFile(const std::string& Path, std::string* Err = nullptr) = 0;
  /// Creates one folder whose parent exists.
  virtual TMakeDirResult MakeDir(const std::string& Path, std::string* Err = nullptr) = 0;
  /// Removes an empty folder.
  virtual bool RemoveDir(const std::string& Path, std::string* Err = nullptr) = 0;
  /// Lists the entries of a folder (hidden ones included, without "." and ".."), in the order
  /// the file system delivers them.
  virtual bool ListDir(const std::string& Path, std::vector<TDirEntry>& Entries,
                       std::string* Err = nullptr) = 0;
  /// What Path names (None when it does not exist or cannot be examined).
  virtual TFileKind Stat(const std::string& Path) = 0;
  /// The folder for temporary files, with a trailing separator; empty on failure.
  virtual std::string TempPath() = 0;
  /// Takes an exclusive lock on the lock file Path (created when missing) without waiting;
  /// nullptr unless Result is Locked. A lock whose holder died is free again.
  virtual std::unique_ptr<TFileLock> LockFile(const std::string& Path, TLockResult& Result,
                                              std::string* Err = nullptr) = 0;
  /// Renames From over To like RenameFile; a file To keeps its permission bits (From takes
  /// them on first). A link To is replaced as a link; a read-only To is not replaced.
  virtual bool ReplaceFile(const std::string& From, const std::string& To,
                           std::string* Err = nullptr) = 0;
  /// The permission bits (07777, POSIX style) of the file or folder Path leads to.
  virtual bool GetPermissions(const std::string& Path, unsigned& Mode,
                              std::string* Err = nullptr) = 0;
  /// Sets the permission bits of the file or folder Path leads to.
  virtual bool SetPermissions(const std::string& Path, unsigned Mode,
                              std::string* Err = nullptr) = 0;
  /// True when Path itself is a symbolic link, whether or not it leads anywhere.
  virtual bool IsLink(const std::string& Path) = 0;
  /// The absolute path Path leads to with every link on the way resolved; false when it leads
  /// nowhere (a missing file, a dangling link).
  virtual bool ResolveLink(const std::string& Path, std::string& Target,
                           std::string* Err = nullptr) = 0;
  /// True when the existing paths A and B lie on one volume, so that a file can be renamed
  /// from one to the other; false when either cannot be examined.
  virtual bool OnOneVolume(const std::string& A, const std::string& B) = 0;
  /// True when A and B lead to the same existing file or folder.
  virtual bool SameFile(const std::string& A, const std::string& B) = 0;
  /// True when another program holds the file Path open so that it cannot be replaced now
  /// (Err then says so). Never on POSIX, where an open file can always be renamed over.
  virtual bool InUse(const std::string& /*Path*/, std::string* /*Err*/ = nullptr) { return false; }

  /// Makes NewName a second name of the existing file Existing (a link Existing leads to the file
  /// itself); NewName must be free. The default knows no links and answers Unsupported.
  virtual TLinkResult HardLink(const std::string& Existing, const std::string& NewName,
                               std::string* Err = nullptr);

  /// Creates Path with Data as its whole content.
  bool WriteFile(const std::string& Path, std::string_view Data, std::string* Err = nullptr);
  /// True when Path names a file.
  bool FileExists(const std::string& Path) { return Stat(Path) == TFileKind::File; }
  /// True when Path names a folder.
  bool DirExists(const std::string& Path) { return Stat(Path) == TFileKind::Directory; }
  /// Gives To the permission bits of From.
  bool CopyPermissions(const std::string& From, const std::string& To, std::string* Err = nullptr);
};

#ifndef _WIN32
/// The real disk through std::filesystem and POSIX calls. A file without the owner's write
/// permission counts as read-only: it is neither replaced nor deleted, whatever the privileges
/// of the process (see note [read-only files] in FileSystem.cpp).
class TDiskFileSystem : public TFileSystem {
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
  /// An flock on Path; the lock file is removed again when the lock is released (see note
  /// [lock files] in FileSystem.cpp).
  std::unique_ptr<TFileLock> LockFile(const std::string& Path, TLockResult& Result,
                                      std::string* Err = nullptr) override;
  /// A rename after a chmod of From; see note [replacing keeps permissions] in FileSystem.cpp.
  bool ReplaceFile(const std::string& From, const std::string& To,
                   std::string* Err = nullptr) override;
  bool GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err = nullptr) override;
  bool SetPermissions(const std::string& Path, unsigned Mode, std::string* Err = nullptr) override;
  bool IsLink(const std::string& Path) override;
  bool ResolveLink(const std::string& Path, std::string& Target,
                   std::string* Err = nullptr) override;
  bool OnOneVolume(const std::string& A, const std::string& B) override;
  bool SameFile(const std::string& A, const std::string& B) override;
  /// A POSIX link(); a name in the way, another volume and a refusal to link count as
  /// Unsupported.
  TLinkResult HardLink(const std::string& Existing, const std::string& NewName,
                       std::string* Err = nullptr) override;

 private:
  /// How the quick copy of CopyFile went.
  enum class TCopyResult { Copied, Failed, NotTried };
  /// Copies Src to Dst when Src is a file and Dst does not exist yet; NotTried (nothing
  /// changed) otherwise, for the general way to handle.
  static TCopyResult CopyToNewFile(const std::string& Src, const std::string& Dst,
                                   std::string* Err);
};
#endif  // _WIN32

/// The file system in use: the disk unless another one is installed (tests, test hooks).
TFileSystem& FileSystem();
/// Installs Fs (not owned; nullptr puts the disk back) and returns the previous one.
TFileSystem* SetFileSystem(TFileSystem* Fs);

/// Installs a file system for a scope and puts the previous one back at its end.
class TFileSystemScope {
 public:
  /// Installs Fs until the scope ends.
  explicit TFileSystemScope(TFileSystem& Fs) : previous_(SetFileSystem(&Fs)) {}
  ~TFileSystemScope() { SetFileSystem(previous_); }
  TFileSystemScope(const TFileSystemScope&) = delete;
  TFileSystemScope& operator=(const TFileSystemScope&) = delete;

 private:
  TFileSystem* previous_;
};

}  // namespace vkr

#ifdef _WIN32
#include "platform/WinFileSystem.h"  // the disk on Windows (TDiskFileSystem there)
#endif
