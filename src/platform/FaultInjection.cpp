// Fault injection by run step; see FaultInjection.h.

#include "platform/FaultInjection.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vkr {

namespace {

// One run of the engine is single-threaded; the mark is per thread all the same, so that tests
// running runs side by side do not see each other's steps.
thread_local TFaultStep g_step = TFaultStep::None;

struct TStepName {
  TFaultStep Step;
  const char* Name;
};

constexpr TStepName kNames[] = {
    {TFaultStep::Read, "read"},           {TFaultStep::WriteOutput, "output"},
    {TFaultStep::BackupCopy, "backup"},   {TFaultStep::ReplaceOriginal, "replace"},
    {TFaultStep::WriteUndo, "undo"},      {TFaultStep::RemoveTemp, "remove-temp"},
    {TFaultStep::RestoreCopy, "restore"},
};

}  // namespace

const char* FaultStepName(TFaultStep Step) {
  for (const TStepName& N : kNames)
    if (N.Step == Step) return N.Name;
  return "none";
}

TFaultStep FaultStepByName(std::string_view Name) {
  for (const TStepName& N : kNames)
    if (Name == N.Name) return N.Step;
  return TFaultStep::None;
}

bool FaultStepCounts(TFaultStep Step, TFileOp Op) {
  switch (Step) {
    case TFaultStep::None:
      return false;
    case TFaultStep::Read:
      return Op == TFileOp::Read;
    case TFaultStep::WriteOutput:
      return Op == TFileOp::Create || Op == TFileOp::WriteData;
    case TFaultStep::BackupCopy:
      return Op == TFileOp::Copy;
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

TFaultStep CurrentFaultStep() { return g_step; }

TFaultStepScope::TFaultStepScope(TFaultStep Step) : previous_(g_step) { g_step = Step; }

TFaultStepScope::~TFaultStepScope() { g_step = previous_; }

TFaultFileSystem::TFaultRule FailNthInStep(TFaultStep Step, int N) {
  auto Seen = std::make_shared<int>(0);
  return [Step, N, Seen](const TFileCall& Call, int) {
    if (CurrentFaultStep() != Step || !FaultStepCounts(Step, Call.Op)) return false;
    return ++*Seen == N;
  };
}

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
  if (!Setting || !*Setting) return nullptr;
  TFaultStep Step;
  int N = 0;
  if (!ParseFaultSetting(Setting, Step, N)) {
    std::fprintf(stderr, "VKR_FAULT=%s ignored: expected step:N with a step of read, output, "
                 "backup, replace, undo, remove-temp, restore\n", Setting);
    return nullptr;
  }
  static TDiskFileSystem Disk;
  static TFaultFileSystem Fault(Disk);
  Fault.FailWhen(FailNthInStep(Step, N));
  return &Fault;
}

}  // namespace vkr
