#pragma once
// Every file operation of the engine goes through one small interface, so that tests can count
// operations, fail chosen ones, or run without touching the disk.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"

namespace vkr {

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

/// The kinds of file operations, as counted and failed by TFaultFileSystem.
enum class TFileOp {
  Read,        ///< ReadFile
  Create,      ///< CreateFile (create or replace a file and open it for writing)
  WriteData,   ///< one Write on an open file
  Copy,        ///< CopyFile
  Rename,      ///< RenameFile
  RemoveFile,  ///< RemoveFile
  MakeDir,     ///< MakeDir
  RemoveDir,   ///< RemoveDir
  List,        ///< ListDir
  Stat,        ///< Stat
  TempPath,    ///< TempPath
};

/// The name of an operation kind ("Copy"), for messages and test output.
const char* FileOpName(TFileOp Op);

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

  /// Creates Path with Data as its whole content.
  bool WriteFile(const std::string& Path, std::string_view Data, std::string* Err = nullptr);
  /// True when Path names a file.
  bool FileExists(const std::string& Path) { return Stat(Path) == TFileKind::File; }
  /// True when Path names a folder.
  bool DirExists(const std::string& Path) { return Stat(Path) == TFileKind::Directory; }
};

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

 private:
  /// How the quick copy of CopyFile went.
  enum class TCopyResult { Copied, Failed, NotTried };
  /// Copies Src to Dst when Src is a file and Dst does not exist yet; NotTried (nothing
  /// changed) otherwise, for the general way to handle.
  static TCopyResult CopyToNewFile(const std::string& Src, const std::string& Dst,
                                   std::string* Err);
};

/// A file system held in memory, for tests that must not touch the disk. Paths use one
/// separator (given at construction); a path whose folder part is empty or a drive ("C:") lies
/// in a root that always exists. Files and folders keep the order in which they were made.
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

  /// Marks a file read-only (it is then neither replaced nor deleted) or writable again.
  void SetReadOnly(const std::string& Path, bool ReadOnly);
  /// The contents of a file, or an empty string when there is none (for test checks).
  std::string Contents(const std::string& Path) const;
  /// Every path, folders and files, in the order they were made (for test checks).
  std::vector<std::string> Paths() const;

 private:
  struct TNode {
    bool IsDir = false;
    bool ReadOnly = false;
    std::string Data;
    std::uint64_t Seq = 0;
  };
  class TMemWriteFile;

  std::string Key(const std::string& Path) const;
  std::string ParentOf(const std::string& Key) const;
  bool ParentExists(const std::string& Key) const;
  bool IsRoot(const std::string& Key) const;

  char sep_;
  std::string temp_dir_;
  std::uint64_t next_seq_ = 0;
  std::map<std::string, TNode> nodes_;
  /// Paths locked now; shared with the locks, which may outlive a lookup but not the system.
  std::shared_ptr<std::set<std::string>> locked_ = std::make_shared<std::set<std::string>>();
};

/// One operation as TFaultFileSystem saw it.
struct TFileCall {
  TFileOp Op = TFileOp::Read;  ///< the kind of operation
  std::string Path;            ///< the path it addresses (the source of a copy or rename)
  std::string Path2;           ///< the target of a copy or rename; empty otherwise
};

/// Wraps another file system, records every operation and fails those a rule selects, so that
/// tests can check what was done and how failures are handled.
class TFaultFileSystem : public TFileSystem {
 public:
  /// Decides whether a call fails; Index is the 1-based number of calls of its kind so far.
  using TFaultRule = std::function<bool(const TFileCall& Call, int Index)>;

  /// Forwards to Inner (not owned).
  explicit TFaultFileSystem(TFileSystem& Inner) : inner_(Inner) {}

  /// Adds a rule; a call fails when any rule selects it.
  void FailWhen(TFaultRule Rule) { rules_.push_back(std::move(Rule)); }
  /// Fails the Nth (1-based) call of the kind Op.
  void FailNth(TFileOp Op, int N);
  /// Fails every call of the kind Op whose Path (or Path2) contains Fragment.
  void FailPath(TFileOp Op, std::string Fragment);
  /// Removes every rule.
  void ClearRules() { rules_.clear(); }

  /// Number of calls of the kind Op so far, failed ones included.
  int Count(TFileOp Op) const;
  /// Every call so far, in order.
  const std::vector<TFileCall>& Calls() const { return calls_; }
  /// Number of calls that a rule failed.
  int Failures() const { return failures_; }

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
  /// Forwarded as it is: locks are neither counted nor failed.
  std::unique_ptr<TFileLock> LockFile(const std::string& Path, TLockResult& Result,
                                      std::string* Err = nullptr) override {
    return inner_.LockFile(Path, Result, Err);
  }

 private:
  class TFaultWriteFile;

  // Records the call and tells whether it is to fail (with the message in Err).
  bool Injected(TFileOp Op, const std::string& Path, const std::string& Path2, std::string* Err);

  TFileSystem& inner_;
  std::vector<TFaultRule> rules_;
  std::vector<TFileCall> calls_;
  std::map<TFileOp, int> counts_;
  int failures_ = 0;
};

/// The file system in use: the disk unless a test installed another one.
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
