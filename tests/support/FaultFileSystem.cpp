// The fault-injecting file system and the step rules; see FaultFileSystem.h.

#include "support/FaultFileSystem.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vkr {

namespace {

// Writes only when the caller passed somewhere for the message.
void SetErr(std::string* Err, const std::string& Message) {
  if (Err) *Err = Message;
}

struct TStepName {
  TFaultStep Step;
  const char* Name;
};

// Both name lookups scan this table; None has no entry, so it prints as "none" and no name parses
// to it.
constexpr TStepName kNames[] = {
    {TFaultStep::Read, "read"},           {TFaultStep::WriteOutput, "output"},
    {TFaultStep::BackupCopy, "backup"},   {TFaultStep::ReplaceOriginal, "replace"},
    {TFaultStep::WriteUndo, "undo"},      {TFaultStep::RemoveTemp, "remove-temp"},
    {TFaultStep::RestoreCopy, "restore"},
};

}  // namespace

// Every enumerator has a case; "?" is returned only for a value outside them.
const char* FileOpName(TFileOp Op) {
  switch (Op) {
    case TFileOp::Read:
      return "Read";
    case TFileOp::Create:
      return "Create";
    case TFileOp::WriteData:
      return "WriteData";
    case TFileOp::Copy:
      return "Copy";
    case TFileOp::Rename:
      return "Rename";
    case TFileOp::RemoveFile:
      return "RemoveFile";
    case TFileOp::MakeDir:
      return "MakeDir";
    case TFileOp::RemoveDir:
      return "RemoveDir";
    case TFileOp::List:
      return "List";
    case TFileOp::Stat:
      return "Stat";
    case TFileOp::TempPath:
      return "TempPath";
    case TFileOp::Permissions:
      return "Permissions";
    case TFileOp::Link:
      return "Link";
    case TFileOp::Volume:
      return "Volume";
    case TFileOp::HardLink:
      return "HardLink";
  }
  return "?";
}

// Wraps an open file of the inner system so that each Write is counted and can fail as WriteData
// under the created file's path; Close is passed on without counting.
class TFaultFileSystem::TFaultWriteFile : public TWriteFile {
 public:
  TFaultWriteFile(TFaultFileSystem& Fs, std::string Path, std::unique_ptr<TWriteFile> Inner)
      : fs_(Fs), path_(std::move(Path)), inner_(std::move(Inner)) {}

  bool Write(std::string_view Data, std::string* Err) override {
    // An injected failure returns before the inner file sees any of Data.
    if (fs_.Injected(TFileOp::WriteData, path_, {}, Err)) return false;
    return inner_->Write(Data, Err);
  }
  bool Close(std::string* Err) override { return inner_->Close(Err); }

 private:
  TFaultFileSystem& fs_;
  std::string path_;
  std::unique_ptr<TWriteFile> inner_;
};

// Index counts calls of the kind since construction, not since the rule was added, so
// FailNth(Copy, 2) added after two copies never fires.
void TFaultFileSystem::FailNth(TFileOp Op, int N) {
  FailWhen([Op, N](const TFileCall& Call, int Index) { return Call.Op == Op && Index == N; });
}

// Either path may contain the fragment, so a copy or rename fails whether it is the source or the
// target; an empty fragment matches every call of the kind.
void TFaultFileSystem::FailPath(TFileOp Op, std::string Fragment) {
  FailWhen([Op, Fragment = std::move(Fragment)](const TFileCall& Call, int) {
    return Call.Op == Op && (Call.Path.find(Fragment) != std::string::npos ||
                             Call.Path2.find(Fragment) != std::string::npos);
  });
}

// Uses find, not operator[], so asking about a kind never called does not add it to the map.
int TFaultFileSystem::Count(TFileOp Op) const {
  auto It = counts_.find(Op);
  return It == counts_.end() ? 0 : It->second;
}

// The call is recorded and counted before the rules run, so failed calls appear in Calls and
// Count; the first rule that selects it ends the check, so failures_ rises once per call however
// many rules match.
bool TFaultFileSystem::Injected(TFileOp Op, const std::string& Path, const std::string& Path2,
                                std::string* Err) {
  calls_.push_back({Op, Path, Path2});
  int Index = ++counts_[Op];
  for (const TFaultRule& Rule : rules_) {
    if (Rule(calls_.back(), Index)) {
      ++failures_;
      SetErr(Err, std::string("injected failure of ") + FileOpName(Op));
      return true;
    }
  }
  return false;
}

// On an injected failure Contents is emptied and the inner system is not called.
bool TFaultFileSystem::ReadFile(const std::string& Path, std::string& Contents, std::string* Err) {
  if (Injected(TFileOp::Read, Path, {}, Err)) {
    Contents.clear();
    return false;
  }
  return inner_.ReadFile(Path, Contents, Err);
}

// An injected failure creates nothing on the inner system; when the inner creation fails, its own
// message stays in Err.
std::unique_ptr<TWriteFile> TFaultFileSystem::CreateFile(const std::string& Path,
                                                         std::string* Err) {
  if (Injected(TFileOp::Create, Path, {}, Err)) return nullptr;
  std::unique_ptr<TWriteFile> Inner = inner_.CreateFile(Path, Err);
  if (!Inner) return nullptr;
  return std::make_unique<TFaultWriteFile>(*this, Path, std::move(Inner));
}

// The short-circuit means the inner copy runs only when no rule failed the call.
bool TFaultFileSystem::CopyFile(const std::string& Src, const std::string& Dst, std::string* Err) {
  return !Injected(TFileOp::Copy, Src, Dst, Err) && inner_.CopyFile(Src, Dst, Err);
}

bool TFaultFileSystem::RenameFile(const std::string& From, const std::string& To,
                                  std::string* Err) {
  return !Injected(TFileOp::Rename, From, To, Err) && inner_.RenameFile(From, To, Err);
}

bool TFaultFileSystem::RemoveFile(const std::string& Path, std::string* Err) {
  return !Injected(TFileOp::RemoveFile, Path, {}, Err) && inner_.RemoveFile(Path, Err);
}

TMakeDirResult TFaultFileSystem::MakeDir(const std::string& Path, std::string* Err) {
  if (Injected(TFileOp::MakeDir, Path, {}, Err)) return TMakeDirResult::Failed;
  return inner_.MakeDir(Path, Err);
}

bool TFaultFileSystem::RemoveDir(const std::string& Path, std::string* Err) {
  return !Injected(TFileOp::RemoveDir, Path, {}, Err) && inner_.RemoveDir(Path, Err);
}

bool TFaultFileSystem::ListDir(const std::string& Path, std::vector<TDirEntry>& Entries,
                               std::string* Err) {
  if (Injected(TFileOp::List, Path, {}, Err)) {
    Entries.clear();
    return false;
  }
  return inner_.ListDir(Path, Entries, Err);
}

// Stat reports no message, so an injected failure looks like a missing path.
TFileKind TFaultFileSystem::Stat(const std::string& Path) {
  if (Injected(TFileOp::Stat, Path, {}, nullptr)) return TFileKind::None;
  return inner_.Stat(Path);
}

// An injected failure gives an empty path.
std::string TFaultFileSystem::TempPath() {
  if (Injected(TFileOp::TempPath, {}, {}, nullptr)) return {};
  return inner_.TempPath();
}

// Counted as Rename, so a rule for Rename counts RenameFile and ReplaceFile calls together.
bool TFaultFileSystem::ReplaceFile(const std::string& From, const std::string& To,
                                   std::string* Err) {
  return !Injected(TFileOp::Rename, From, To, Err) && inner_.ReplaceFile(From, To, Err);
}

bool TFaultFileSystem::GetPermissions(const std::string& Path, unsigned& Mode, std::string* Err) {
  return !Injected(TFileOp::Permissions, Path, {}, Err) && inner_.GetPermissions(Path, Mode, Err);
}

bool TFaultFileSystem::SetPermissions(const std::string& Path, unsigned Mode, std::string* Err) {
  return !Injected(TFileOp::Permissions, Path, {}, Err) && inner_.SetPermissions(Path, Mode, Err);
}

// An injected failure makes the path look like no link.
bool TFaultFileSystem::IsLink(const std::string& Path) {
  return !Injected(TFileOp::Link, Path, {}, nullptr) && inner_.IsLink(Path);
}

bool TFaultFileSystem::ResolveLink(const std::string& Path, std::string& Target, std::string* Err) {
  return !Injected(TFileOp::Link, Path, {}, Err) && inner_.ResolveLink(Path, Target, Err);
}

bool TFaultFileSystem::OnOneVolume(const std::string& A, const std::string& B) {
  return !Injected(TFileOp::Volume, A, B, nullptr) && inner_.OnOneVolume(A, B);
}

// Counted as Stat, sharing that kind's index with Stat calls.
bool TFaultFileSystem::SameFile(const std::string& A, const std::string& B) {
  return !Injected(TFileOp::Stat, A, B, nullptr) && inner_.SameFile(A, B);
}

TLinkResult TFaultFileSystem::HardLink(const std::string& Existing, const std::string& NewName,
                                       std::string* Err) {
  if (Injected(TFileOp::HardLink, Existing, NewName, Err)) return TLinkResult::Failed;
  return inner_.HardLink(Existing, NewName, Err);
}

// --- Steps of a run, and VKR_FAULT ------------------------------------------------------------

const char* FaultStepName(TFaultStep Step) {
  // Linear scan over kNames; any step without an entry gives "none".
  for (const TStepName& N : kNames)
    if (N.Step == Step) return N.Name;
  return "none";
}

TFaultStep FaultStepByName(std::string_view Name) {
  // The match is exact and case-sensitive.
  for (const TStepName& N : kNames)
    if (Name == N.Name) return N.Step;
  return TFaultStep::None;
}

// Tells which operation kinds belong to a step; ReplaceOriginal and RestoreCopy count the same
// kinds, and the last return covers values outside the enumeration.
bool FaultStepCounts(TFaultStep Step, TFileOp Op) {
  switch (Step) {
    case TFaultStep::None:
      return false;
    case TFaultStep::Read:
      return Op == TFileOp::Read;
    case TFaultStep::WriteOutput:
      return Op == TFileOp::Create || Op == TFileOp::WriteData;
    case TFaultStep::BackupCopy:
      return Op == TFileOp::Copy || Op == TFileOp::HardLink;
    case TFaultStep::ReplaceOriginal:
    case TFaultStep::RestoreCopy:
      return Op == TFileOp::Copy || Op == TFileOp::Rename;
    case TFaultStep::WriteUndo:
      return Op == TFileOp::Create || Op == TFileOp::WriteData || Op == TFileOp::Rename;
    case TFaultStep::RemoveTemp:
      return Op == TFileOp::RemoveFile || Op == TFileOp::RemoveDir || Op == TFileOp::List;
  }
  return false;
}

// Seen lives in a shared_ptr, so every copy of the returned std::function advances the same
// counter.
TFaultFileSystem::TFaultRule FailNthInStep(TFaultStep Step, int N) {
  auto Seen = std::make_shared<int>(0);
  return [Step, N, Seen](const TFileCall& Call, int) {
    // The per-kind Index is ignored: only calls of a counted kind made while the current step is
    // Step advance the counter.
    if (CurrentFaultStep() != Step || !FaultStepCounts(Step, Call.Op)) return false;
    // With "backup:2" the second Copy or HardLink made during the backup step fails; after that
    // the counter passes N, so no later call fails.
    return ++*Seen == N;
  };
}

// Splits at the last colon: "backup:2" gives BackupCopy and 2, while "read:0", "read:2x", "read:"
// and an unknown step all give false; Step and N may already be written when it returns false.
bool ParseFaultSetting(std::string_view Setting, TFaultStep& Step, int& N) {
  std::size_t Colon = Setting.rfind(':');
  if (Colon == std::string_view::npos) return false;
  Step = FaultStepByName(Setting.substr(0, Colon));
  std::string_view Count = Setting.substr(Colon + 1);
  auto [End, Ec] = std::from_chars(Count.data(), Count.data() + Count.size(), N);
  return Step != TFaultStep::None && Ec == std::errc() && End == Count.data() + Count.size() &&
         N >= 1;
}

TFileSystem* FaultFileSystemFromEnvironment() {
  const char* Setting = std::getenv("VKR_FAULT");
  // Unset or empty means no fault file system at all.
  if (!Setting || !*Setting) return nullptr;
  TFaultStep Step;
  int N = 0;
  if (!ParseFaultSetting(Setting, Step, N)) {
    std::fprintf(stderr,
                 "VKR_FAULT=%s ignored: expected step:N with a step of read, output, "
                 "backup, replace, undo, remove-temp, restore\n",
                 Setting);
    // A malformed value leaves the run with no fault file system.
    return nullptr;
  }
  // The statics outlive every caller, so the returned pointer stays valid; each successful call
  // adds another rule to the same object.
  static TDiskFileSystem Disk;
  static TFaultFileSystem Fault(Disk);
  Fault.FailWhen(FailNthInStep(Step, N));
  return &Fault;
}

}  // namespace vkr
