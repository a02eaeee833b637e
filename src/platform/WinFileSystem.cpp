/*
 * Implements the file system interface on the Win32 wide-character calls. Each public operation
 * turns its UTF-8 path into an extended-length UTF-16 path with WidePath. Where a replace or
 * delete would follow, it checks the read-only attribute itself, then calls the system. Failures
 * go through Fail, which turns the last error code into text in Err. THandle closes handles on
 * scope exit, TWinWriteFile wraps a created file, and TWinFileLock holds a locked handle until its
 * name is removed. Renaming and replacing share MoveOver, which asks InUse to explain an
 * access-denied target.
 */
#ifdef _WIN32

#include "platform/WinFileSystem.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The A/W macros of these names would rename the file system's own operations.
#undef CreateFile
#undef CopyFile
#undef ReplaceFile

#include "platform/WinPath.h"

namespace vkr {

// The rules of note [read-only files] and note [lock files] (FileSystem.cpp) hold here too; the
// system keeps the first by itself: a file with the read-only attribute is neither replaced nor
// deleted. Messages are checked first so that they read as on POSIX.

namespace {

/// The message of a file another program holds open (a sharing or lock violation).
constexpr char kInUse[] = "the file is in use by another program";

// Err may be null when the caller does not want the message.
void SetErr(std::string* Err, const std::string& Message) {
  if (Err) *Err = Message;
}

// Sharing and lock violations get one fixed message. Other codes take the system text with
// trailing line breaks, spaces and periods cut, so a sentence ending in ".\r\n" loses those three
// characters. If no text comes back, the result is "system error" followed by the number.
std::string SystemMessage(DWORD Code) {
  if (Code == ERROR_SHARING_VIOLATION || Code == ERROR_LOCK_VIOLATION) return kInUse;
  wchar_t* Buf = nullptr;
  const DWORD N = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buf), 0, nullptr);
  std::string Text = N && Buf ? WideToUtf8(std::wstring_view(Buf, N)) : std::string();
  if (Buf) LocalFree(Buf);
  while (!Text.empty() &&
         (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' ' || Text.back() == '.'))
    Text.pop_back();
  if (Text.empty()) Text = "system error " + std::to_string(Code);
  return Text;
}

// The default argument is evaluated at each call, before the body runs, so the code is captured
// before SystemMessage makes more system calls. Always returns false, so callers can write return
// Fail(Err).
bool Fail(std::string* Err, DWORD Code = GetLastError()) {
  SetErr(Err, SystemMessage(Code));
  return false;
}

/// A handle closed at the end of its scope.
class THandle {
 public:
  explicit THandle(HANDLE H = INVALID_HANDLE_VALUE) : FH(H) {}
  ~THandle() {
    if (Ok()) CloseHandle(FH);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  // Both values count as no handle, so neither is ever passed to CloseHandle.
  bool Ok() const { return FH != INVALID_HANDLE_VALUE && FH != nullptr; }
  HANDLE Get() const { return FH; }
  // Hands the handle to a new owner; this object's destructor then closes nothing.
  HANDLE Release() {
    HANDLE H = FH;
    FH = INVALID_HANDLE_VALUE;
    return H;
  }

 private:
  HANDLE FH;
};

// Full sharing lets other openers read, write, and delete or rename the file while this handle is
// open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenExisting(const std::wstring& P, DWORD Access, DWORD Share, DWORD Flags = 0) {
  return CreateFileW(P.c_str(), Access, Share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | Flags, nullptr);
}

// An empty wide path, which WidePath returns for text that is not valid UTF-8, reads as missing
// instead of being passed to the system.
DWORD Attributes(const std::wstring& P) {
  return P.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(P.c_str());
}

// A read-only file in the sense of note [read-only files]; false when P is no file.
bool IsReadOnlyFile(const std::wstring& P) {
  const DWORD A = Attributes(P);
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY) &&
         (A & FILE_ATTRIBUTE_READONLY);
}

// Opens with no access rights, which is enough to read the volume serial number and file index
// that SameId compares.
bool FileId(const std::wstring& P, BY_HANDLE_FILE_INFORMATION& Info) {
  // Backup semantics let the same call open a folder.
  THandle H(OpenExisting(P, 0, kShareAll, FILE_FLAG_BACKUP_SEMANTICS));
  return H.Ok() && GetFileInformationByHandle(H.Get(), &Info);
}

class TWinWriteFile : public TWriteFile {
 public:
  explicit TWinWriteFile(HANDLE H) : FH(H) {}
  ~TWinWriteFile() override { Close(nullptr); }

  bool Write(std::string_view Data, std::string* Err) override {
    if (!FH.Ok()) {
      SetErr(Err, "the file is closed");
      return false;
    }
    while (!Data.empty()) {
      // WriteFile takes a DWORD length, so large data goes out in pieces of at most 1 GiB. Done
      // may be less than Chunk, and the loop resumes from what is left.
      const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Data.size(), 1u << 30));
      DWORD Done = 0;
      if (!::WriteFile(FH.Get(), Data.data(), Chunk, &Done, nullptr)) return Fail(Err);
      Data.remove_prefix(Done);
    }
    return true;
  }

  // Closing twice returns true. Release comes before CloseHandle so THandle's destructor never
  // closes the handle a second time, even when CloseHandle fails.
  bool Close(std::string* Err) override {
    if (!FH.Ok()) return true;
    HANDLE H = FH.Release();
    if (!CloseHandle(H)) return Fail(Err);
    return true;
  }

 private:
  THandle FH;
};

class TWinFileLock : public TFileLock {
 public:
  TWinFileLock(std::wstring Path, HANDLE H) : FPath(std::move(Path)), FH(H) {}
  ~TWinFileLock() override {
    // The name goes first (the file was opened for sharing deletion), then the lock with the
    // handle: a process that opened the file meanwhile finds it has no name and tries afresh.
    DeleteFileW(FPath.c_str());
  }
  TWinFileLock(const TWinFileLock&) = delete;
  TWinFileLock& operator=(const TWinFileLock&) = delete;

 private:
  std::wstring FPath;
  // Member destructors run after the destructor body, so this handle, and with it the lock,
  // outlives the DeleteFileW call.
  THandle FH;
};

// Two names lead to one file only when both the volume serial and the 64-bit file index agree; the
// index alone can repeat across volumes.
bool SameId(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
  return A.dwVolumeSerialNumber == B.dwVolumeSerialNumber && A.nFileIndexHigh == B.nFileIndexHigh &&
         A.nFileIndexLow == B.nFileIndexLow;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view Text) {
  if (Text.empty()) return {};
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 fail with 0, so the result is empty instead of
  // holding replacement characters.
  const int N = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Text.data(),
                                    static_cast<int>(Text.size()), nullptr, 0);
  if (N <= 0) return {};
  std::wstring W(static_cast<size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Text.data(), static_cast<int>(Text.size()),
                      W.data(), N);
  return W;
}

std::string WideToUtf8(std::wstring_view Text) {
  if (Text.empty()) return {};
  const int N = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string S(static_cast<size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), S.data(), N, nullptr,
                      nullptr);
  return S;
}

std::wstring WidePath(const std::string& Path) {
  const std::wstring W = Utf8ToWide(Path);
  if (W.empty()) return {};
  if (W.starts_with(L"\\\\?\\")) return W;
  // The full path resolves ".", ".." and "/" here, since the extended form passes the path to
  // the file system as it stands.
  const DWORD N = GetFullPathNameW(W.c_str(), 0, nullptr, nullptr);
  if (N == 0) return W;
  std::wstring Full(N, L'\0');
  const DWORD Len = GetFullPathNameW(W.c_str(), N, Full.data(), nullptr);
  // The first call's size counts the terminating null and the second call's length does not. Len
  // >= N means the required size grew between the calls, so the unresolved path is used.
  if (Len == 0 || Len >= N) return W;
  Full.resize(Len);
  // For example, C:\a\..\b resolves to C:\b and becomes \\?\C:\b.
  return Utf8ToWide(ExtendedLengthPath(WideToUtf8(Full)));
}

bool TWinFileSystem::MoveOver(const std::wstring& From, const std::wstring& To,
                              const std::string& ToName, std::string* Err) {
  // MOVEFILE_WRITE_THROUGH makes a move between volumes return only once the copy has been flushed
  // to disk.
  if (MoveFileExW(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // The code is read before InUse, which makes system calls of its own.
  const DWORD Code = GetLastError();
  // A target another program holds open is refused as "access denied": say which it is.
  if (Code == ERROR_ACCESS_DENIED && InUse(ToName, Err)) return false;
  return Fail(Err, Code);
}

bool TWinFileSystem::ReadFile(const std::string& Path, std::string& Contents, std::string* Err) {
  Contents.clear();
  // FILE_FLAG_SEQUENTIAL_SCAN tells the cache that the file is read from front to back.
  THandle H(OpenExisting(WidePath(Path), GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!H.Ok()) return Fail(Err);
  LARGE_INTEGER Size{};
  if (!GetFileSizeEx(H.Get(), &Size)) return Fail(Err);
  if (static_cast<std::uint64_t>(Size.QuadPart) > kMaxReadBytes) {
    SetErr(Err, "the file is too large (" + std::to_string(Size.QuadPart) + " bytes; at most " +
                    std::to_string(kMaxReadBytes) + ")");
    return false;
  }
  size_t Have = 0;
  // One byte past the reported size lets the end-of-file read (Got == 0) happen without growing
  // the buffer. A 10-byte file fills 10 of 11 bytes, then a read into the last byte returns 0. A
  // file that grows while it is read gets 64 KiB more room each time the buffer fills, still
  // bounded by kMaxReadBytes.
  Contents.resize(static_cast<size_t>(Size.QuadPart) + 1);
  for (;;) {
    if (Contents.size() == Have) Contents.resize(Have + 65536);
    DWORD Got = 0;
    if (!::ReadFile(H.Get(), Contents.data() + Have, static_cast<DWORD>(Contents.size() - Have),
                    &Got, nullptr)) {
      Contents.clear();
      return Fail(Err);
    }
    if (Got == 0) break;
    Have += Got;
    if (Have > kMaxReadBytes) {
      Contents.clear();
      SetErr(Err, "the file is too large");
      return false;
    }
  }
  // Drops the unused tail, including the spare byte.
  Contents.resize(Have);
  return true;
}

std::unique_ptr<TWriteFile> TWinFileSystem::CreateFile(const std::string& Path, std::string* Err) {
  const std::wstring P = WidePath(Path);
  // Checked first so the failure carries kReadOnlyDenied instead of the system's generic text.
  if (IsReadOnlyFile(P)) {
    SetErr(Err, kReadOnlyDenied);
    return nullptr;
  }
  // CREATE_ALWAYS truncates an existing file; while it is open for writing, other programs may
  // only read it.
  HANDLE H = CreateFileW(P.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) {
    Fail(Err);
    return nullptr;
  }
  return std::make_unique<TWinWriteFile>(H);
}

bool TWinFileSystem::CopyFile(const std::string& Src, const std::string& Dst, std::string* Err) {
  const std::wstring D = WidePath(Dst);
  if (IsReadOnlyFile(D)) {
    SetErr(Err, kReadOnlyDenied);
    return false;
  }
  const std::wstring S = WidePath(Src);
  const DWORD A = Attributes(S);
  // A missing source passes this check and fails in CopyFileW with the system's message; a folder
  // gets its own message. FALSE lets CopyFileW overwrite an existing destination.
  if (A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY)) {
    SetErr(Err, "the source is not a file");
    return false;
  }
  if (!CopyFileW(S.c_str(), D.c_str(), FALSE)) return Fail(Err);
  return true;
}

bool TWinFileSystem::RenameFile(const std::string& From, const std::string& To, std::string* Err) {
  const std::wstring T = WidePath(To);
  if (IsReadOnlyFile(T)) {
    SetErr(Err, kReadOnlyDenied);
    return false;
  }
  return MoveOver(WidePath(From), T, To, Err);
}

bool TWinFileSystem::RemoveFile(const std::string& Path, std::string* Err) {
  const std::wstring P = WidePath(Path);
  const DWORD A = Attributes(P);
  // A missing path fails with the code GetFileAttributesW left behind.
  if (A == INVALID_FILE_ATTRIBUTES) return Fail(Err);
  // A link to a folder carries both attributes and is not refused here, in line with ListDir
  // listing links as files.
  if ((A & FILE_ATTRIBUTE_DIRECTORY) && !(A & FILE_ATTRIBUTE_REPARSE_POINT)) {
    SetErr(Err, "Is a directory");
    return false;
  }
  if (A & FILE_ATTRIBUTE_READONLY) {
    SetErr(Err, kReadOnlyDenied);
    return false;
  }
  if (!DeleteFileW(P.c_str())) return Fail(Err);
  return true;
}

TMakeDirResult TWinFileSystem::MakeDir(const std::string& Path, std::string* Err) {
  const std::wstring P = WidePath(Path);
  if (CreateDirectoryW(P.c_str(), nullptr)) return TMakeDirResult::Created;
  const DWORD Code = GetLastError();
  // An existing file of that name still yields Failed with the already-exists message; only an
  // existing folder counts as success.
  if (Code == ERROR_ALREADY_EXISTS && Stat(Path) == TFileKind::Directory)
    return TMakeDirResult::AlreadyExists;
  Fail(Err, Code);
  return TMakeDirResult::Failed;
}

bool TWinFileSystem::RemoveDir(const std::string& Path, std::string* Err) {
  if (!RemoveDirectoryW(WidePath(Path).c_str())) return Fail(Err);
  return true;
}

bool TWinFileSystem::ListDir(const std::string& Path, std::vector<TDirEntry>& Entries,
                             std::string* Err) {
  Entries.clear();
  std::wstring Pattern = WidePath(Path);
  if (Pattern.empty()) return Fail(Err, ERROR_PATH_NOT_FOUND);
  // The search pattern is the folder plus \*, so \\?\C:\d becomes \\?\C:\d\*.
  if (Pattern.back() != L'\\') Pattern += L'\\';
  Pattern += L'*';
  WIN32_FIND_DATAW D{};
  HANDLE H = FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &D, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (H == INVALID_HANDLE_VALUE) return Fail(Err);
  do {
    const std::wstring_view Name = D.cFileName;
    if (Name == L"." || Name == L"..") continue;
    // A link (a reparse point) is listed as a file, as on POSIX: removing a tree never follows
    // it out of the tree.
    const bool IsDir = (D.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                       !(D.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    Entries.push_back({WideToUtf8(Name), IsDir});
  } while (FindNextFileW(H, &D));
  // Read before FindClose, which may change the last error. Only ERROR_NO_MORE_FILES marks a
  // complete listing; any other code returns false and leaves in Entries the names read so far.
  const DWORD Code = GetLastError();
  FindClose(H);
  if (Code != ERROR_NO_MORE_FILES) return Fail(Err, Code);
  return true;
}

TFileKind TWinFileSystem::Stat(const std::string& Path) {
  // A reparse point to a folder reports Directory here, unlike in ListDir.
  const DWORD A = Attributes(Path.empty() ? std::wstring() : WidePath(Path));
  if (A == INVALID_FILE_ATTRIBUTES) return TFileKind::None;
  return (A & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Directory : TFileKind::File;
}

std::string TWinFileSystem::TempPath() {
  wchar_t Buf[MAX_PATH + 2];
  // The buffer holds MAX_PATH+1 characters plus the null. A larger return value is the size the
  // path would need, so it is treated as having no temp folder.
  const DWORD N = GetTempPathW(MAX_PATH + 2, Buf);
  if (N == 0 || N > MAX_PATH + 1) return {};
  std::string P = WideToUtf8(std::wstring_view(Buf, N));
  // The result ends in a separator so callers can append a file name.
  if (P.back() != '\\') P += '\\';
  return P;
}

std::unique_ptr<TFileLock> TWinFileSystem::LockFile(const std::string& Path, TLockResult& Result,
                                                    std::string* Err) {
  const std::wstring P = WidePath(Path);
  // Up to 100 rounds. Each round retries either an open refused while the holder deletes the name,
  // or a lock taken on a file whose name has since been replaced.
  for (int Tries = 0; Tries < 100; ++Tries) {
    // OPEN_ALWAYS creates the lock file if it is missing. Full sharing lets the holder delete the
    // name while others have it open.
    THandle H(CreateFileW(P.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!H.Ok()) {
      const DWORD Code = GetLastError();
      // A lock file whose name is being removed by its holder: try again.
      if (Code == ERROR_ACCESS_DENIED && Tries + 1 < 100 &&
          Attributes(P) != INVALID_FILE_ATTRIBUTES && !(Attributes(P) & FILE_ATTRIBUTE_READONLY)) {
        Sleep(1);
        continue;
      }
      Result = TLockResult::Failed;
      Fail(Err, Code);
      return nullptr;
    }
    OVERLAPPED Whole{};
    // Locks offset 0 with a length of MAXDWORD in both halves, which covers the whole file.
    // LOCKFILE_FAIL_IMMEDIATELY makes a lock held elsewhere return ERROR_LOCK_VIOLATION at once,
    // which is reported as Busy.
    if (!LockFileEx(H.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &Whole)) {
      const DWORD Code = GetLastError();
      Result = Code == ERROR_LOCK_VIOLATION ? TLockResult::Busy : TLockResult::Failed;
      Fail(Err, Code);
      return nullptr;
    }
    // See note [lock files]: the file locked must still be the one the name leads to.
    BY_HANDLE_FILE_INFORMATION Held{}, Named{};
    // On a mismatch, H goes out of scope at the end of the round, closing the handle and dropping
    // the lock before the next try.
    if (GetFileInformationByHandle(H.Get(), &Held) && FileId(P, Named) && SameId(Held, Named)) {
      Result = TLockResult::Locked;
      return std::make_unique<TWinFileLock>(P, H.Release());
    }
  }
  SetErr(Err, "the lock file keeps being replaced");
  Result = TLockResult::Failed;
  return nullptr;
}

bool TWinFileSystem::ReplaceFile(const std::string& From, const std::string& To, std::string* Err) {
  const std::wstring F = WidePath(From);
  const std::wstring T = WidePath(To);
  // A missing target or a folder skips the attribute copy and goes straight to MoveOver.
  const DWORD A = Attributes(T);
  if (A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY)) {
    if (A & FILE_ATTRIBUTE_READONLY) {  // see note [read-only files]
      SetErr(Err, kReadOnlyDenied);
      return false;
    }
    // As note [replacing keeps permissions]: the new file takes the old one's attributes.
    (void)SetFileAttributesW(
        F.c_str(), A & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  }
  return MoveOver(F, T, To, Err);
}

bool TWinFileSystem::GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err) {
  const DWORD A = Attributes(WidePath(Path));
  if (A == INVALID_FILE_ATTRIBUTES) return Fail(Err);
  const bool Dir = A & FILE_ATTRIBUTE_DIRECTORY;
  const bool ReadOnly = A & FILE_ATTRIBUTE_READONLY;
  // Owner, group and other get the same bits: a read-only file reads as 0444, a writable folder as
  // 0777.
  Mode = Dir ? (ReadOnly ? 0555u : 0777u) : (ReadOnly ? 0444u : 0666u);
  return true;
}

bool TWinFileSystem::SetPermissions(const std::string& Path, unsigned Mode, std::string* Err) {
  const std::wstring P = WidePath(Path);
  DWORD A = Attributes(P);
  if (A == INVALID_FILE_ATTRIBUTES) return Fail(Err);
  // Only the owner write bit 0200 counts: 0644 clears read-only, 0444 sets it.
  A = (Mode & 0200) ? (A & ~DWORD(FILE_ATTRIBUTE_READONLY)) : (A | FILE_ATTRIBUTE_READONLY);
  A &= ~DWORD(FILE_ATTRIBUTE_DIRECTORY);
  // The folder bit from GetFileAttributesW is cleared beforehand, since it cannot be set this way.
  // A result of zero becomes FILE_ATTRIBUTE_NORMAL, the value for no attributes.
  if (!SetFileAttributesW(P.c_str(), A ? A : FILE_ATTRIBUTE_NORMAL)) return Fail(Err);
  return true;
}

bool TWinFileSystem::IsLink(const std::string& Path) {
  const DWORD A = Attributes(Path.empty() ? std::wstring() : WidePath(Path));
  // Any reparse point counts, not only symbolic links.
  return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool TWinFileSystem::ResolveLink(const std::string& Path, std::string& Target, std::string* Err) {
  // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so the handle is on the link's target; backup
  // semantics let it open folders.
  THandle H(OpenExisting(WidePath(Path), 0, kShareAll, FILE_FLAG_BACKUP_SEMANTICS));
  if (!H.Ok()) return Fail(Err);
  std::wstring Buf(MAX_PATH, L'\0');
  DWORD N = GetFinalPathNameByHandleW(H.Get(), Buf.data(), static_cast<DWORD>(Buf.size()), 0);
  // When the buffer is too small, the call returns the size needed including the null, so one
  // retry at that size suffices unless the path changes between the calls.
  if (N >= Buf.size()) {
    Buf.resize(N + 1);
    N = GetFinalPathNameByHandleW(H.Get(), Buf.data(), static_cast<DWORD>(Buf.size()), 0);
  }
  if (N == 0 || N >= Buf.size()) return Fail(Err);
  Buf.resize(N);
  // The final path comes back in extended form, and the prefix is stripped, so \\?\C:\x becomes
  // C:\x.
  Target = StripExtendedLengthPrefix(WideToUtf8(Buf));
  return true;
}

bool TWinFileSystem::OnOneVolume(const std::string& A, const std::string& B) {
  BY_HANDLE_FILE_INFORMATION IA{}, IB{};
  // Empty paths are refused before they reach WidePath, and both files must exist, else the result
  // is false.
  return !A.empty() && !B.empty() && FileId(WidePath(A), IA) && FileId(WidePath(B), IB) &&
         IA.dwVolumeSerialNumber == IB.dwVolumeSerialNumber;
}

bool TWinFileSystem::SameFile(const std::string& A, const std::string& B) {
  BY_HANDLE_FILE_INFORMATION IA{}, IB{};
  return !A.empty() && !B.empty() && FileId(WidePath(A), IA) && FileId(WidePath(B), IB) &&
         SameId(IA, IB);
}

bool TWinFileSystem::InUse(const std::string& Path, std::string* Err) {
  // Replacing a file deletes the old one: a program holding it open without sharing deletion
  // makes that fail. Asking for delete access the same way shows it before anything changes.
  THandle H(OpenExisting(WidePath(Path), DELETE, kShareAll));
  if (H.Ok()) return false;
  const DWORD Code = GetLastError();
  // A missing file, or access denied for another reason, does not count as in use, and Err is left
  // untouched.
  if (Code != ERROR_SHARING_VIOLATION && Code != ERROR_LOCK_VIOLATION) return false;
  SetErr(Err, kInUse);
  return true;
}

}  // namespace vkr

#endif  // _WIN32
