/*
 * Binary forms are converted one at a time on a work lane, while the run rewrites the next form.
 * Defer moves the text into a shared TMade and posts a job that fills its bytes, its sum or its
 * error. The result stays pending until Settle, which the next Defer also calls. Settle waits for
 * the lane, then raises the job's error or writes the bytes on the calling thread and notes the
 * sum. Outputs are therefore written in the order they were deferred.
 */
#include "replace/BinaryOutputs.h"

#include "platform/Exception.h"
#include "platform/FormResource.h"
#include "platform/ObjectTextToBinary.h"
#include "replace/BackupStore.h"

namespace vkr {

namespace {

// One form at a time is converted ahead; larger texts are converted at once rather than held.
constexpr std::size_t kDeferredTextBytes = 8u << 20;

}  // namespace

TBinaryOutputs::TBinaryOutputs(TFileSystem& Fs, TBackupStore& Backups)
    : FFs(Fs), FBackups(Backups), FLane(kDeferredTextBytes) {}

TBinaryOutputs::~TBinaryOutputs() {
  try {
    FLane.Drain();  // the job catches its errors; this only waits for it
  } catch (...) {
  }
}

bool TBinaryOutputs::Defer(const std::string& Entry, std::string& Text, const std::string& OutName,
                           const std::string& ResName) {
  // Settling first keeps at most one conversion pending, so each output is written before the next
  // is queued.
  Settle();
  if (!FLane.Queues(Text.size())) return false;
  auto Made = std::make_shared<TMade>();
  Made->Text = std::move(Text);
  const bool Sums = FBackups.KeepSums();
  FLane.Post(Made->Text.size(), [Made, OutName, ResName, Sums] {
    try {
      Made->Bytes = WriteFormResource(ResName, ObjectTextToBinary(Made->Text, OutName));
      // The text is freed as soon as the bytes exist, since the pending TMade can live on until
      // the next Settle.
      std::string().swap(Made->Text);
      if (Sums) Made->Sum = SumOf(Made->Bytes);
    } catch (...) {
      Made->Error = std::current_exception();
    }
  });
  FLane.Start();  // the next form's rewrite waits for it
  FPending = std::move(Made);
  FEntry = Entry;
  FOutName = OutName;
  return true;
}

void TBinaryOutputs::Settle() {
  if (!FPending) return;
  FLane.Drain();
  // FPending is cleared before anything is raised, so a failed conversion is raised only once and
  // a later Settle returns at once.
  const std::shared_ptr<TMade> Made = std::move(FPending);
  FPending.reset();
  if (Made->Error) std::rethrow_exception(Made->Error);
  WriteBytes(FFs, Made->Bytes, FOutName);
  if (FBackups.KeepSums()) FBackups.NoteOutput(FEntry, Made->Sum);
}

void TBinaryOutputs::WriteBytes(TFileSystem& Fs, const std::string& Bytes,
                                const std::string& OutName) {
  std::string Err;
  std::unique_ptr<TWriteFile> File = Fs.CreateFile(OutName, &Err);
  if (!File) throw EFCreateError("Cannot create file \"" + OutName + "\". " + Err);
  // On a failed write or close the partial file is closed and removed, so no truncated output
  // stays behind.
  if (!File->Write(Bytes, &Err) || !File->Close(&Err)) {
    File->Close();
    Fs.RemoveFile(OutName);
    throw EWriteError("Cannot write file \"" + OutName + "\". " + Err);
  }
}

}  // namespace vkr
