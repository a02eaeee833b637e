#include "platform/FileSystem.h"

#ifdef _WIN32
#include "platform/WinFileSystem.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#endif

namespace vkr {

// TDiskFileSystem below is the POSIX disk; on Windows the disk is TWinFileSystem
// (WinFileSystem.cpp), which keeps the same notes.
#ifndef _WIN32

// Note [read-only files]
// Users' trees hold files marked read-only on purpose (checked-in sources, locked copies). On
// Windows the read-only attribute keeps a file from being replaced or deleted even by an
// administrator; POSIX permission bits do not stop a privileged process. So the disk file
// system treats a file without the owner's write permission as read-only and refuses to
// replace or delete it, whoever runs the conversion.

namespace {

void SetErr(std::string* Err, const std::string& Message) {
  if (Err) *Err = Message;
}

void SetErrno(std::string* Err, int Code) {
  SetErr(Err, std::strerror(Code));
}

const char* const kAccessDenied = kReadOnlyDenied;

// A read-only file in the sense of note [read-only files]; false when Path is no file. Writing
// goes through a link to its target (Follow); renaming and deleting affect the link itself.
bool IsReadOnlyFile(const std::string& Path, bool Follow) {
  struct stat St {};
  int Rc = Follow ? ::stat(Path.c_str(), &St) : ::lstat(Path.c_str(), &St);
  if (Rc != 0 || !S_ISREG(St.st_mode)) return false;
  return (St.st_mode & S_IWUSR) == 0;
}

class TDiskWriteFile : public TWriteFile {
 public:
  explicit TDiskWriteFile(int Fd) : fd_(Fd) {}
  ~TDiskWriteFile() override { Close(nullptr); }

  bool Write(std::string_view Data, std::string* Err) override {
    if (fd_ < 0) {
      SetErr(Err, "the file is closed");
      return false;
    }
    while (!Data.empty()) {
      ssize_t N = ::write(fd_, Data.data(), Data.size());
      if (N < 0) {
        if (errno == EINTR) continue;
        SetErrno(Err, errno);
        return false;
      }
      Data.remove_prefix(static_cast<size_t>(N));
    }
    return true;
  }

  bool Close(std::string* Err) override {
    if (fd_ < 0) return true;
    int Rc = ::close(fd_);
    fd_ = -1;
    if (Rc != 0) {
      SetErrno(Err, errno);
      return false;
    }
    return true;
  }

 private:
  int fd_;
};

// Copies the rest of In to Out: sendfile for up to Size bytes, then plain reads to the end
// for what sendfile cannot take (a file that reports no size, a file system without it).
bool CopyData(int In, int Out, off_t Size, std::string* Err) {
  off_t Left = Size;
  while (Left > 0) {
    ssize_t N = ::sendfile(Out, In, nullptr, static_cast<size_t>(Left));
    if (N < 0) {
      if (errno == EINTR) continue;
      if ((errno == EINVAL || errno == ENOSYS) && Left == Size) break;
      SetErrno(Err, errno);
      return false;
    }
    if (N == 0) return true;  // the file got shorter meanwhile
    Left -= N;
  }
  if (Left == 0 && Size > 0) return true;
  char Buf[65536];
  for (;;) {
    ssize_t N = ::read(In, Buf, sizeof Buf);
    if (N < 0) {
      if (errno == EINTR) continue;
      SetErrno(Err, errno);
      return false;
    }
    if (N == 0) return true;
    for (ssize_t Done = 0; Done < N;) {
      ssize_t W = ::write(Out, Buf + Done, static_cast<size_t>(N - Done));
      if (W < 0) {
        if (errno == EINTR) continue;
        SetErrno(Err, errno);
        return false;
      }
      Done += W;
    }
  }
}

}  // namespace

TDiskFileSystem::TCopyResult TDiskFileSystem::CopyToNewFile(const std::string& Src,
                                                            const std::string& Dst,
                                                            std::string* Err) {
  // A copy to a name that is free (a backup, a side file) cannot meet a read-only file or the
  // source itself there, so the checks of the general way are left out: one open of each
  // file, the source's permissions, the data.
  int In = ::open(Src.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) return TCopyResult::NotTried;
  struct stat St {};
  if (::fstat(In, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(In);
    return TCopyResult::NotTried;
  }
  int Out = ::open(Dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IWUSR);
  if (Out < 0) {
    ::close(In);
    return TCopyResult::NotTried;
  }
  bool Ok = true;
  if (::fchmod(Out, St.st_mode & 07777) != 0) {
    SetErrno(Err, errno);
    Ok = false;
  }
  Ok = Ok && CopyData(In, Out, St.st_size, Err);
  ::close(In);
  if (::close(Out) != 0 && Ok) {
    SetErrno(Err, errno);
    Ok = false;
  }
  // The file is ours: a half copy is not left behind.
  if (!Ok) ::unlink(Dst.c_str());
  return Ok ? TCopyResult::Copied : TCopyResult::Failed;
}

#endif  // _WIN32

bool TFileSystem::CopyPermissions(const std::string& From, const std::string& To,
                                  std::string* Err) {
  unsigned Mode = 0;
  return GetPermissions(From, Mode, Err) && SetPermissions(To, Mode, Err);
}

TLinkResult TFileSystem::HardLink(const std::string&, const std::string&, std::string* Err) {
  if (Err) *Err = "the file system has no links";
  return TLinkResult::Unsupported;
}

bool TFileSystem::WriteFile(const std::string& Path, std::string_view Data, std::string* Err) {
  std::unique_ptr<TWriteFile> F = CreateFile(Path, Err);
  if (!F) return false;
  if (!F->Write(Data, Err)) return false;
  return F->Close(Err);
}

#ifndef _WIN32

// --- The disk -------------------------------------------------------------------------------

bool TDiskFileSystem::ReadFile(const std::string& Path, std::string& Contents, std::string* Err) {
  Contents.clear();
  int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    SetErrno(Err, errno);
    return false;
  }
  struct stat St {};
  if (::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode)) {
    ::close(Fd);
    SetErrno(Err, EISDIR);
    return false;
  }
  auto TooLarge = [&](std::uint64_t Size) {
    ::close(Fd);
    Contents.clear();
    SetErr(Err, "the file is too large (" + std::to_string(Size) + " bytes; at most " +
                    std::to_string(kMaxReadBytes) + ")");
    return false;
  };
  if (St.st_size > 0 && static_cast<std::uint64_t>(St.st_size) > kMaxReadBytes)
    return TooLarge(static_cast<std::uint64_t>(St.st_size));
  // Read straight into Contents, sized so that the read after the last byte finds the end
  // without growing it; a file that grows meanwhile (or a device) reads on in 64 KiB steps.
  size_t Have = 0;
  size_t Room = St.st_size > 0 ? static_cast<size_t>(St.st_size) + 1 : 65536;
  for (;;) {
    if (Contents.size() < Have + Room) Contents.resize(Have + Room);
    ssize_t N = ::read(Fd, Contents.data() + Have, Contents.size() - Have);
    if (N < 0) {
      if (errno == EINTR) continue;
      int Code = errno;
      ::close(Fd);
      Contents.clear();
      SetErrno(Err, Code);
      return false;
    }
    if (N == 0) break;
    Have += static_cast<size_t>(N);
    // A file that grows while it is read (or a device) is held to the same bound.
    if (Have > kMaxReadBytes) return TooLarge(Have);
    Room = Have < Contents.size() ? 0 : 65536;
  }
  Contents.resize(Have);
  ::close(Fd);
  return true;
}

std::unique_ptr<TWriteFile> TDiskFileSystem::CreateFile(const std::string& Path, std::string* Err) {
  // A file that is not there yet (the usual case: outputs in a fresh folder) is made without
  // asking first whether one is in the way; anything else takes the checked way below.
  int New = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (New >= 0) return std::make_unique<TDiskWriteFile>(New);
  if (IsReadOnlyFile(Path, true)) {
    SetErr(Err, kAccessDenied);
    return nullptr;
  }
  int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Fd < 0) {
    SetErrno(Err, errno);
    return nullptr;
  }
  return std::make_unique<TDiskWriteFile>(Fd);
}

bool TDiskFileSystem::CopyFile(const std::string& Src, const std::string& Dst, std::string* Err) {
  switch (CopyToNewFile(Src, Dst, Err)) {
    case TCopyResult::Copied:
      return true;
    case TCopyResult::Failed:
      return false;
    case TCopyResult::NotTried:
      break;
  }
  if (IsReadOnlyFile(Dst, true)) {
    SetErr(Err, kAccessDenied);
    return false;
  }
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(Src, Ec)) {
    SetErr(Err, Ec ? Ec.message() : std::string("the source is not a file"));
    return false;
  }
  std::filesystem::copy_file(Src, Dst, std::filesystem::copy_options::overwrite_existing, Ec);
  if (Ec) {
    SetErr(Err, Ec.message());
    return false;
  }
  return true;
}

bool TDiskFileSystem::RenameFile(const std::string& From, const std::string& To, std::string* Err) {
  if (IsReadOnlyFile(To, false)) {
    SetErr(Err, kAccessDenied);
    return false;
  }
  if (::rename(From.c_str(), To.c_str()) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  return true;
}

bool TDiskFileSystem::RemoveFile(const std::string& Path, std::string* Err) {
  struct stat St {};
  if (::lstat(Path.c_str(), &St) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  if (S_ISDIR(St.st_mode)) {
    SetErrno(Err, EISDIR);
    return false;
  }
  // Read-only in the sense of note [read-only files], told from the same look.
  if (S_ISREG(St.st_mode) && (St.st_mode & S_IWUSR) == 0) {
    SetErr(Err, kAccessDenied);
    return false;
  }
  if (::unlink(Path.c_str()) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  return true;
}

TMakeDirResult TDiskFileSystem::MakeDir(const std::string& Path, std::string* Err) {
  if (::mkdir(Path.c_str(), 0777) == 0) return TMakeDirResult::Created;
  int Code = errno;
  // A file of that name is in the way: the folder does not exist, so this is a failure.
  if (Code == EEXIST && Stat(Path) == TFileKind::Directory) return TMakeDirResult::AlreadyExists;
  SetErrno(Err, Code);
  return TMakeDirResult::Failed;
}

bool TDiskFileSystem::RemoveDir(const std::string& Path, std::string* Err) {
  if (::rmdir(Path.c_str()) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  return true;
}

bool TDiskFileSystem::ListDir(const std::string& Path, std::vector<TDirEntry>& Entries,
                              std::string* Err) {
  Entries.clear();
  DIR* D = ::opendir(Path.c_str());
  if (!D) {
    SetErrno(Err, errno);
    return false;
  }
  std::string Prefix = Path;
  if (!Prefix.empty() && Prefix.back() != '/') Prefix += '/';
  while (dirent* E = ::readdir(D)) {
    std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    // A link is listed as a file, so that removing a tree never follows it out of the tree.
    // The entry's type comes with the listing on most file systems; only where it does not is
    // the entry asked for (one call per entry adds up when every unit's folder is listed).
    bool IsDir = E->d_type == DT_DIR;
    if (E->d_type == DT_UNKNOWN) {
      struct stat St {};
      IsDir = ::lstat((Prefix + Name).c_str(), &St) == 0 && S_ISDIR(St.st_mode);
    }
    Entries.push_back({std::move(Name), IsDir});
  }
  ::closedir(D);
  return true;
}

TFileKind TDiskFileSystem::Stat(const std::string& Path) {
  struct stat St {};
  if (Path.empty() || ::stat(Path.c_str(), &St) != 0) return TFileKind::None;
  if (S_ISDIR(St.st_mode)) return TFileKind::Directory;
  return TFileKind::File;
}

std::string TDiskFileSystem::TempPath() {
  std::error_code Ec;
  std::string P = std::filesystem::temp_directory_path(Ec).string();
  if (Ec || P.empty()) return {};
  if (P.back() != '/') P += '/';
  return P;
}

// Note [lock files]
// Runs lock a file in each folder they write to, so that two runs on one tree never interleave.
// The lock is an flock: the system drops it when its holder dies, so a file left by a killed
// run is no obstacle. The holder removes the file before letting go. A process that opened the
// file just before it was removed may then lock a file that no longer has a name; it sees that
// the name no longer leads to the file it locked and tries again with a fresh one.

namespace {

class TDiskFileLock : public TFileLock {
 public:
  TDiskFileLock(std::string Path, int Fd) : path_(std::move(Path)), fd_(Fd) {}
  ~TDiskFileLock() override {
    ::unlink(path_.c_str());
    ::close(fd_);  // releases the flock
  }
  TDiskFileLock(const TDiskFileLock&) = delete;
  TDiskFileLock& operator=(const TDiskFileLock&) = delete;

 private:
  std::string path_;
  int fd_;
};

}  // namespace

std::unique_ptr<TFileLock> TDiskFileSystem::LockFile(const std::string& Path, TLockResult& Result,
                                                     std::string* Err) {
  for (int Tries = 0; Tries < 100; ++Tries) {
    int Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (Fd < 0) {
      SetErrno(Err, errno);
      Result = TLockResult::Failed;
      return nullptr;
    }
    if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
      int Code = errno;
      ::close(Fd);
      SetErrno(Err, Code);
      Result = Code == EWOULDBLOCK ? TLockResult::Busy : TLockResult::Failed;
      return nullptr;
    }
    // See note [lock files]: the file locked must still be the one the name leads to.
    struct stat Held {};
    struct stat Named {};
    if (::fstat(Fd, &Held) == 0 && ::stat(Path.c_str(), &Named) == 0 &&
        Held.st_dev == Named.st_dev && Held.st_ino == Named.st_ino) {
      Result = TLockResult::Locked;
      return std::make_unique<TDiskFileLock>(Path, Fd);
    }
    ::close(Fd);
  }
  SetErr(Err, "the lock file keeps being replaced");
  Result = TLockResult::Failed;
  return nullptr;
}

// Note [replacing keeps permissions]
// A file put in place of another (a converted unit, a restored original) is a new file that
// the rename puts under the old name; the old file's permission bits would be lost with it.
// ReplaceFile gives the new file those bits before the rename, so that no moment shows the
// file under its name with other permissions. Taking them on is a best effort: a file whose
// bits cannot be set is renamed all the same. A link renamed over has no bits of its own.

bool TDiskFileSystem::ReplaceFile(const std::string& From, const std::string& To,
                                  std::string* Err) {
  struct stat St {};
  if (::lstat(To.c_str(), &St) == 0 && S_ISREG(St.st_mode)) {
    if ((St.st_mode & S_IWUSR) == 0) {  // see note [read-only files]
      SetErr(Err, kAccessDenied);
      return false;
    }
    (void)::chmod(From.c_str(), St.st_mode & 07777);
  }
  if (::rename(From.c_str(), To.c_str()) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  return true;
}

bool TDiskFileSystem::GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err) {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  Mode = St.st_mode & 07777;
  return true;
}

bool TDiskFileSystem::SetPermissions(const std::string& Path, unsigned Mode, std::string* Err) {
  if (::chmod(Path.c_str(), static_cast<mode_t>(Mode & 07777)) != 0) {
    SetErrno(Err, errno);
    return false;
  }
  return true;
}

bool TDiskFileSystem::IsLink(const std::string& Path) {
  struct stat St {};
  return !Path.empty() && ::lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

bool TDiskFileSystem::ResolveLink(const std::string& Path, std::string& Target, std::string* Err) {
  std::error_code Ec;
  std::filesystem::path Real = std::filesystem::canonical(Path, Ec);
  if (Ec) {
    SetErr(Err, Ec.message());
    return false;
  }
  Target = Real.string();
  return true;
}

bool TDiskFileSystem::OnOneVolume(const std::string& A, const std::string& B) {
  struct stat SA {};
  struct stat SB {};
  return !A.empty() && !B.empty() && ::stat(A.c_str(), &SA) == 0 && ::stat(B.c_str(), &SB) == 0 &&
         SA.st_dev == SB.st_dev;
}

bool TDiskFileSystem::SameFile(const std::string& A, const std::string& B) {
  struct stat SA {};
  struct stat SB {};
  return !A.empty() && !B.empty() && ::stat(A.c_str(), &SA) == 0 && ::stat(B.c_str(), &SB) == 0 &&
         SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
}

TLinkResult TDiskFileSystem::HardLink(const std::string& Existing, const std::string& NewName,
                                      std::string* Err) {
  // The original of a symbolic link is the file it leads to, as for a copy.
  if (::linkat(AT_FDCWD, Existing.c_str(), AT_FDCWD, NewName.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return TLinkResult::Linked;
  const int Code = errno;
  SetErrno(Err, Code);
  switch (Code) {
    case EXDEV:
    case EEXIST:
    case EPERM:
    case EMLINK:
    case ENOSYS:
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case ENOTSUP:
      return TLinkResult::Unsupported;
    default:
      return TLinkResult::Failed;
  }
}

#endif  // _WIN32

// --- The instance in use --------------------------------------------------------------------

namespace {
TFileSystem* g_installed = nullptr;

TFileSystem& Disk() {
#ifdef _WIN32
  static TWinFileSystem Instance;
#else
  static TDiskFileSystem Instance;
#endif
  return Instance;
}
}  // namespace

TFileSystem& FileSystem() {
  return g_installed ? *g_installed : Disk();
}

TFileSystem* SetFileSystem(TFileSystem* Fs) {
  TFileSystem* Previous = g_installed;
  g_installed = Fs;
  return Previous;
}

}  // namespace vkr
