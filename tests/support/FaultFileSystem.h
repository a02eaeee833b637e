#pragma once
// A file system that counts and fails chosen operations of another one, by kind, by path or by
// the step of a run they belong to (see platform/FaultInjection.h); and VKR_FAULT, which
// installs such a rule over the disk in a test build of vkrmig.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"

namespace vkr {

/// The kinds of file operations, as counted and failed by TFaultFileSystem.
enum class TFileOp {
  Read,         ///< ReadFile
  Create,       ///< CreateFile (create or replace a file and open it for writing)
  WriteData,    ///< one Write on an open file
  Copy,         ///< CopyFile
  Rename,       ///< RenameFile and ReplaceFile
  RemoveFile,   ///< RemoveFile
  MakeDir,      ///< MakeDir
  RemoveDir,    ///< RemoveDir
  List,         ///< ListDir
  Stat,         ///< Stat and SameFile
  TempPath,     ///< TempPath
  Permissions,  ///< GetPermissions and SetPermissions
  Link,         ///< IsLink and ResolveLink
  Volume,       ///< OnOneVolume
  HardLink,     ///< HardLink
};

/// The name of an operation kind ("Copy"), for messages and test output.
const char* FileOpName(TFileOp Op);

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
  bool ReplaceFile(const std::string& From, const std::string& To,
                   std::string* Err = nullptr) override;
  bool GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err = nullptr) override;
  bool SetPermissions(const std::string& Path, unsigned Mode, std::string* Err = nullptr) override;
  bool IsLink(const std::string& Path) override;
  bool ResolveLink(const std::string& Path, std::string& Target,
                   std::string* Err = nullptr) override;
  bool OnOneVolume(const std::string& A, const std::string& B) override;
  bool SameFile(const std::string& A, const std::string& B) override;
  /// An injected failure is Failed, as a failing disk's would be.
  TLinkResult HardLink(const std::string& Existing, const std::string& NewName,
                       std::string* Err = nullptr) override;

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

/// Every step that can be failed, in the order a run reaches them.
inline constexpr TFaultStep kFaultSteps[] = {TFaultStep::Read,       TFaultStep::WriteOutput,
                                             TFaultStep::BackupCopy, TFaultStep::ReplaceOriginal,
                                             TFaultStep::WriteUndo,  TFaultStep::RemoveTemp,
                                             TFaultStep::RestoreCopy};

/// The name of a step as VKR_FAULT writes it ("read", "output", "backup", "replace", "undo",
/// "remove-temp", "restore").
const char* FaultStepName(TFaultStep Step);
/// The step named Name; None when no step has that name.
TFaultStep FaultStepByName(std::string_view Name);
/// Whether an operation of kind Op counts as an operation of Step (a step counts the kinds
/// that do its work: a backup copies, a removal lists and removes, ...).
bool FaultStepCounts(TFaultStep Step, TFileOp Op);

/// A rule for TFaultFileSystem that fails the N-th (1-based) counted operation of Step.
TFaultFileSystem::TFaultRule FailNthInStep(TFaultStep Step, int N);

/// Parses a VKR_FAULT value "step:N" (N at least 1); false when it is malformed.
bool ParseFaultSetting(std::string_view Setting, TFaultStep& Step, int& N);

/// The file system VKR_FAULT asks for: the disk behind a rule failing the named operation, or
/// nullptr when the variable is unset or empty. A malformed value is reported on the standard
/// error stream and ignored.
TFileSystem* FaultFileSystemFromEnvironment();

}  // namespace vkr
