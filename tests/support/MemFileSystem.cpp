// The in-memory file system; see MemFileSystem.h.

#include "support/MemFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vkr {

namespace {

void SetErr(std::string* Err, const std::string& Message) {
  if (Err) *Err = Message;
}

// The message is the C library's text for Code.
void SetErrno(std::string* Err, int Code) {
  SetErr(Err, std::strerror(Code));
}

const char* const kAccessDenied = kReadOnlyDenied;

// A file without the owner's write bit counts as read-only, as on the disk.
// Path without "." parts, with each ".." taking away the part before it.
std::string Normalized(const std::string& Path, char Sep) {
  // The loop runs to Pos == size so the last part is handled; empty parts from doubled separators
  // are dropped, and a ".." with nothing before it is dropped too, so "a/./b/../c" gives "a/c" and
  // "/../x" gives "/x".
  std::vector<std::string> Parts;
  size_t Pos = 0;
  while (Pos <= Path.size()) {
    size_t End = Path.find(Sep, Pos);
    if (End == std::string::npos) End = Path.size();
    std::string Part = Path.substr(Pos, End - Pos);
    if (Part == "..") {
      if (!Parts.empty()) Parts.pop_back();
    } else if (!Part.empty() && Part != ".") {
      Parts.push_back(std::move(Part));
    }
    Pos = End + 1;
  }
  // Only a leading separator survives; a trailing one is lost.
  std::string R = !Path.empty() && Path.front() == Sep ? std::string(1, Sep) : std::string();
  for (size_t I = 0; I < Parts.size(); ++I)
    R += (I ? std::string(1, Sep) : std::string()) + Parts[I];
  return R;
}

template <class TNodeT>
bool ReadOnly(const TNodeT& N) {
  // Only a regular file with the owner's write bit (0200) clear is read-only; folders and links
  // never are.
  return !N.IsDir && N.LinkTo.empty() && (N.Mode & 0200u) == 0;
}

}  // namespace

// Looks its node up by key on every Write, so writing after the file was removed or replaced by a
// folder fails; data is appended at once, and Close only marks the file closed.
class TMemFileSystem::TMemWriteFile : public TWriteFile {
 public:
  TMemWriteFile(TMemFileSystem& Fs, std::string Key) : fs_(Fs), key_(std::move(Key)) {}

  bool Write(std::string_view Data, std::string* Err) override {
    auto It = fs_.nodes_.find(key_);
    if (closed_ || It == fs_.nodes_.end() || It->second.IsDir) {
      SetErr(Err, "the file is closed or gone");
      return false;
    }
    It->second.Data.append(Data);
    return true;
  }
  bool Close(std::string*) override {
    closed_ = true;
    return true;
  }

 private:
  TMemFileSystem& fs_;
  std::string key_;
  bool closed_ = false;
};

TMemFileSystem::TMemFileSystem(char Separator, std::string TempDir)
    : sep_(Separator), temp_dir_(std::move(TempDir)) {}

// Strips trailing separators only, so "a/b/" and "a/b" are one key and "/" becomes "", the root;
// "." and ".." parts are kept as written.
std::string TMemFileSystem::Key(const std::string& Path) const {
  std::string K = Path;
  while (!K.empty() && K.back() == sep_) K.pop_back();
  return K;
}

// "a/b" gives "a", while "/a" and "a" both give "", which IsRoot treats as the root.
std::string TMemFileSystem::ParentOf(const std::string& K) const {
  size_t Pos = K.rfind(sep_);
  return Pos == std::string::npos ? std::string() : K.substr(0, Pos);
}

bool TMemFileSystem::IsRoot(const std::string& K) const {
  // The empty key, or a two-character drive such as "C:", is a root.
  return K.empty() || (K.size() == 2 && K[1] == ':');
}

bool TMemFileSystem::ParentExists(const std::string& K) const {
  std::string P = ParentOf(K);
  if (IsRoot(P)) return true;
  auto It = nodes_.find(P);
  // The parent must be an existing folder node; a file, or a missing parent, fails.
  return It != nodes_.end() && It->second.IsDir;
}

bool TMemFileSystem::ReadFile(const std::string& Path, std::string& Contents, std::string* Err) {
  // Emptied first so that any failure leaves no stale data.
  Contents.clear();
  auto It = nodes_.find(Follow(Key(Path)));
  if (It == nodes_.end() || It->second.IsDir) {
    SetErrno(Err, It == nodes_.end() ? ENOENT : EISDIR);
    return false;
  }
  Contents = It->second.Data;
  return true;
}

std::unique_ptr<TWriteFile> TMemFileSystem::CreateFile(const std::string& Path, std::string* Err) {
  // Links are followed, so creating through a link writes its target.
  std::string K = Follow(Key(Path));
  if (Path.empty() || IsRoot(K) || !ParentExists(K)) {
    SetErrno(Err, ENOENT);
    return nullptr;
  }
  auto It = nodes_.find(K);
  if (It != nodes_.end()) {
    if (It->second.IsDir) {
      SetErrno(Err, EISDIR);
      return nullptr;
    }
    if (ReadOnly(It->second)) {
      SetErr(Err, kAccessDenied);
      return nullptr;
    }
    // An existing file keeps its node, Seq and Mode, and only its data is cleared.
    It->second.Data.clear();
  } else {
    TNode N;
    // Seq records creation order, which ListDir and Paths sort by.
    N.Seq = next_seq_++;
    nodes_.emplace(K, std::move(N));
  }
  return std::make_unique<TMemWriteFile>(*this, K);
}

// Made of ReadFile and CreateFile, so links are followed on both sides and a read-only destination
// is refused.
bool TMemFileSystem::CopyFile(const std::string& Src, const std::string& Dst, std::string* Err) {
  std::string Data;
  if (!ReadFile(Src, Data, Err)) return false;
  std::unique_ptr<TWriteFile> F = CreateFile(Dst, Err);
  return F && F->Write(Data, Err) && F->Close(Err);
}

bool TMemFileSystem::RenameFile(const std::string& From, const std::string& To, std::string* Err) {
  // Keys are not followed, so renaming a link moves the link itself.
  std::string KFrom = Key(From), KTo = Key(To);
  auto It = nodes_.find(KFrom);
  if (It == nodes_.end() || IsRoot(KTo) || !ParentExists(KTo)) {
    SetErrno(Err, ENOENT);
    return false;
  }
  // Renaming a path onto itself succeeds with no change once the source is known to exist.
  if (KFrom == KTo) return true;
  auto Target = nodes_.find(KTo);
  if (Target != nodes_.end()) {
    if (Target->second.IsDir || It->second.IsDir) {
      SetErrno(Err, EEXIST);
      return false;
    }
    if (ReadOnly(Target->second)) {
      SetErr(Err, kAccessDenied);
      return false;
    }
    nodes_.erase(Target);
  }
  // Move the entry and, for a folder, everything below it.
  std::vector<std::pair<std::string, TNode>> Moved;
  // Entries are collected first and put back afterwards, so the map is not changed while it is
  // being walked; testing KFrom + sep_ keeps "a/b" from moving "a/bc", and "a/b/x" renamed from
  // "a/b" to "c/d" becomes "c/d/x".
  for (auto I = nodes_.begin(); I != nodes_.end();) {
    if (I->first == KFrom || I->first.rfind(KFrom + sep_, 0) == 0) {
      Moved.emplace_back(KTo + I->first.substr(KFrom.size()), std::move(I->second));
      I = nodes_.erase(I);
    } else {
      ++I;
    }
  }
  // Moved nodes keep their Seq, so listings keep their old order.
  for (auto& [K, N] : Moved) nodes_[K] = std::move(N);
  return true;
}

bool TMemFileSystem::RemoveFile(const std::string& Path, std::string* Err) {
  // The key is not followed, so removing a link removes the link node, which is never read-only.
  auto It = nodes_.find(Key(Path));
  if (It == nodes_.end() || It->second.IsDir) {
    SetErrno(Err, It == nodes_.end() ? ENOENT : EISDIR);
    return false;
  }
  if (ReadOnly(It->second)) {
    SetErr(Err, kAccessDenied);
    return false;
  }
  nodes_.erase(It);
  return true;
}

// Creates one level only; the root and an existing folder give AlreadyExists, and an existing file
// gives Failed.
TMakeDirResult TMemFileSystem::MakeDir(const std::string& Path, std::string* Err) {
  std::string K = Key(Path);
  if (Path.empty()) {
    SetErrno(Err, ENOENT);
    return TMakeDirResult::Failed;
  }
  if (IsRoot(K)) return TMakeDirResult::AlreadyExists;
  auto It = nodes_.find(K);
  if (It != nodes_.end()) {
    if (It->second.IsDir) return TMakeDirResult::AlreadyExists;
    SetErrno(Err, EEXIST);
    return TMakeDirResult::Failed;
  }
  if (!ParentExists(K)) {
    SetErrno(Err, ENOENT);
    return TMakeDirResult::Failed;
  }
  TNode N;
  N.IsDir = true;
  N.Seq = next_seq_++;
  nodes_.emplace(K, std::move(N));
  return TMakeDirResult::Created;
}

bool TMemFileSystem::RemoveDir(const std::string& Path, std::string* Err) {
  std::string K = Key(Path);
  auto It = nodes_.find(K);
  if (It == nodes_.end() || !It->second.IsDir) {
    SetErrno(Err, It == nodes_.end() ? ENOENT : ENOTDIR);
    return false;
  }
  // Any node whose parent is K makes the folder non-empty.
  for (const auto& [Other, Node] : nodes_) {
    if (Other != K && ParentOf(Other) == K) {
      SetErrno(Err, ENOTEMPTY);
      return false;
    }
  }
  nodes_.erase(It);
  return true;
}

bool TMemFileSystem::ListDir(const std::string& Path, std::vector<TDirEntry>& Entries,
                             std::string* Err) {
  Entries.clear();
  std::string K = Key(Path);
  // Stat follows links, but the children are gathered under the unfollowed key K.
  if (Stat(Path) != TFileKind::Directory) {
    SetErrno(Err, ENOENT);
    return false;
  }
  std::vector<std::pair<std::uint64_t, TDirEntry>> Found;
  for (const auto& [Other, Node] : nodes_) {
    if (Other != K && ParentOf(Other) == K) {
      // Names are made relative to K; a child of the root, where K is empty, keeps its whole key.
      Found.push_back({Node.Seq, {Other.substr(K.empty() ? 0 : K.size() + 1), Node.IsDir}});
    }
  }
  // The order is creation order (Seq), not name order.
  std::sort(Found.begin(), Found.end(),
            [](const auto& A, const auto& B) { return A.first < B.first; });
  for (auto& F : Found) Entries.push_back(std::move(F.second));
  return true;
}

TFileKind TMemFileSystem::Stat(const std::string& Path) {
  if (Path.empty()) return TFileKind::None;
  // A dangling link or a loop of links gives a key with no node, so None.
  std::string K = Follow(Key(Path));
  if (IsRoot(K)) return TFileKind::Directory;
  auto It = nodes_.find(K);
  if (It == nodes_.end()) return TFileKind::None;
  return It->second.IsDir ? TFileKind::Directory : TFileKind::File;
}

void TMemFileSystem::SetReadOnly(const std::string& Path, bool ReadOnly) {
  auto It = nodes_.find(Key(Path));
  if (It != nodes_.end())
    It->second.Mode = ReadOnly ? It->second.Mode & ~0222u : It->second.Mode | 0200u;
}

namespace {

// Releases its key from the shared set when destroyed; holding a shared_ptr lets the set outlive
// the file system, and deleting copying keeps the key from being erased twice.
class TMemFileLock : public TFileLock {
 public:
  TMemFileLock(std::shared_ptr<std::set<std::string>> Locked, std::string Key)
      : locked_(std::move(Locked)), key_(std::move(Key)) {}
  ~TMemFileLock() override { locked_->erase(key_); }
  TMemFileLock(const TMemFileLock&) = delete;
  TMemFileLock& operator=(const TMemFileLock&) = delete;

 private:
  std::shared_ptr<std::set<std::string>> locked_;
  std::string key_;
};

}  // namespace

std::unique_ptr<TFileLock> TMemFileSystem::LockFile(const std::string& Path, TLockResult& Result,
                                                    std::string* Err) {
  std::string K = Key(Path);
  // Only the parent folder must exist; the locked file itself need not.
  if (!ParentExists(K)) {
    SetErr(Err, std::strerror(ENOENT));
    Result = TLockResult::Failed;
    return nullptr;
  }
  // A key already in the set is Busy until the lock holding it is destroyed.
  if (!locked_->insert(K).second) {
    SetErr(Err, std::strerror(EWOULDBLOCK));
    Result = TLockResult::Busy;
    return nullptr;
  }
  Result = TLockResult::Locked;
  return std::make_unique<TMemFileLock>(locked_, K);
}

std::string TMemFileSystem::Contents(const std::string& Path) const {
  // Reads the node under the key as given, without following links; a missing path gives an empty
  // string.
  auto It = nodes_.find(Key(Path));
  return It == nodes_.end() ? std::string() : It->second.Data;
}

std::vector<std::string> TMemFileSystem::Paths() const {
  std::vector<std::pair<std::uint64_t, std::string>> All;
  for (const auto& [K, N] : nodes_) All.push_back({N.Seq, K});
  // Pairs sort by Seq first, so paths come out in creation order.
  std::sort(All.begin(), All.end());
  std::vector<std::string> Result;
  for (auto& P : All) Result.push_back(std::move(P.second));
  return Result;
}

// --- Links, permissions, volumes ------------------------------------------------------------

std::string TMemFileSystem::Follow(const std::string& Start) const {
  std::string K = Start;
  // A loop of links leads nowhere, as a dangling link does.
  for (int Hops = 0; Hops < 40; ++Hops) {
    auto It = nodes_.find(K);
    if (It == nodes_.end() || It->second.LinkTo.empty()) return K;
    const std::string& To = It->second.LinkTo;
    // LinkTo is known to be non-empty here, so front() is valid; a leading separator or a drive
    // letter makes the target absolute.
    const bool Absolute = To.front() == sep_ || (To.size() >= 2 && To[1] == ':');
    // Relative to the link's folder, its separator kept (the root's children have "" as parent).
    const size_t Slash = K.rfind(sep_);
    K = Key(Normalized(Absolute || Slash == std::string::npos ? To : K.substr(0, Slash + 1) + To,
                       sep_));
  }
  return std::string(1, '\0');  // a name no node has
}

// Returns the longest registered volume that is K itself or a folder above it, and "" when none
// is; paths outside every volume therefore share one volume.
std::string TMemFileSystem::VolumeOf(const std::string& K) const {
  std::string Best;
  for (const std::string& V : volumes_)
    if ((K == V || K.rfind(V + sep_, 0) == 0) && V.size() > Best.size()) Best = V;
  return Best;
}

bool TMemFileSystem::MakeLink(const std::string& Target, const std::string& Path) {
  std::string K = Key(Path);
  // Refuses an empty target, the root, a missing parent or a name already taken; the target itself
  // need not exist.
  if (Target.empty() || IsRoot(K) || !ParentExists(K) || nodes_.count(K)) return false;
  TNode N;
  // Mode 0777 means a link is never read-only.
  N.Mode = 0777;
  N.LinkTo = Target;
  N.Seq = next_seq_++;
  nodes_.emplace(K, std::move(N));
  return true;
}

bool TMemFileSystem::ReplaceFile(const std::string& From, const std::string& To, std::string* Err) {
  auto Source = nodes_.find(Key(From));
  auto Target = nodes_.find(Key(To));
  // When the target is an existing regular file, the source takes its mode first, so the replaced
  // file keeps its permissions; a read-only target is refused before anything changes.
  if (Source != nodes_.end() && Target != nodes_.end() && !Target->second.IsDir &&
      Target->second.LinkTo.empty()) {
    if (ReadOnly(Target->second)) {
      SetErr(Err, kAccessDenied);
      return false;
    }
    Source->second.Mode = Target->second.Mode;
  }
  return RenameFile(From, To, Err);
}

bool TMemFileSystem::GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err) {
  std::string K = Follow(Key(Path));
  if (IsRoot(K)) {
    // The root has no node and always reports 0755.
    Mode = 0755;
    return true;
  }
  auto It = nodes_.find(K);
  if (It == nodes_.end()) {
    SetErrno(Err, ENOENT);
    return false;
  }
  Mode = It->second.Mode;
  return true;
}

bool TMemFileSystem::SetPermissions(const std::string& Path, unsigned Mode, std::string* Err) {
  auto It = nodes_.find(Follow(Key(Path)));
  if (It == nodes_.end()) {
    SetErrno(Err, ENOENT);
    return false;
  }
  // Only the permission bits (07777) are kept; links are followed, so a link's own 0777 never
  // changes.
  It->second.Mode = Mode & 07777u;
  return true;
}

bool TMemFileSystem::IsLink(const std::string& Path) {
  // Looks at the named node only, without following links.
  auto It = nodes_.find(Key(Path));
  return It != nodes_.end() && !It->second.LinkTo.empty();
}

bool TMemFileSystem::ResolveLink(const std::string& Path, std::string& Target, std::string* Err) {
  // A dangling link or a loop fails; a path that is no link resolves to its own key, with trailing
  // separators stripped.
  if (Stat(Path) == TFileKind::None) {
    SetErrno(Err, ENOENT);
    return false;
  }
  Target = Follow(Key(Path));
  return true;
}

bool TMemFileSystem::OnOneVolume(const std::string& A, const std::string& B) {
  if (Stat(A) == TFileKind::None || Stat(B) == TFileKind::None) return false;
  // Both paths must exist, and the volumes compared are those of their final targets.
  return VolumeOf(Follow(Key(A))) == VolumeOf(Follow(Key(B)));
}

bool TMemFileSystem::SameFile(const std::string& A, const std::string& B) {
  if (Stat(A) == TFileKind::None || Stat(B) == TFileKind::None) return false;
  // Two paths name the same file when their link chains end at the same key; "." and ".." in the
  // given paths are not resolved.
  return Follow(Key(A)) == Follow(Key(B));
}

}  // namespace vkr
