#include "util/LogWriter.h"

#include <ctime>

#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"

namespace vkr {

namespace {
// Entries gathered before they are written.
constexpr std::size_t kBlockBytes = 64 * 1024;
}  // namespace

std::string LocalDateTimeText() {
  std::time_t Now = std::time(nullptr);
  std::tm Local{};
#ifdef _WIN32
  localtime_s(&Local, &Now);
#else
  localtime_r(&Now, &Local);
#endif
  char Buf[32];
  std::strftime(Buf, sizeof Buf, "%Y-%m-%d %H:%M:%S", &Local);
  return Buf;
}

TLogWriter::TLogWriter() : CreatedLabel("Log created at:"), Clock(LocalDateTimeText) {}

TLogWriter::~TLogWriter() {
  Close();
}

void TLogWriter::Open(const std::string& FileName) {
  Close();
  std::string Err;
  std::unique_ptr<TWriteFile> F = FileSystem().CreateFile(FileName, &Err);
  if (!F) throw EFCreateError("Cannot create file \"" + FileName + "\". " + Err);
  FStream = std::move(F);
  FFileName = FileName;
  FPending.clear();
  if (!Heading.empty()) WriteLine(Heading);
  WriteLine(CreatedLabel + " " + (Clock ? Clock() : LocalDateTimeText()));
  // A log that cannot be written is learnt of before the run changes anything.
  Flush();
}

void TLogWriter::WriteLine(const std::string& Text) {
  if (!FStream) return;
  if (Text == " ") {
    FPending += "\r\n";
  } else {
    FPending += Text;
    if (Text.empty() || (Text.back() != '\n' && Text.back() != '\r')) FPending += "\r\n";
  }
  if (DoubleSpaced) FPending += "\r\n";
  // One write per block rather than per entry: a run writes two entries per file.
  if (FPending.size() >= kBlockBytes) Flush();
}

void TLogWriter::Flush() {
  if (!FStream || FPending.empty()) return;
  std::string Err;
  // The log is no step of a run: its lines are written in the middle of every step.
  TFaultStepScope Step(TFaultStep::None);
  const bool Ok = FStream->Write(FPending, &Err);
  FPending.clear();
  if (!Ok) throw EWriteError("Cannot write to file \"" + FFileName + "\". " + Err);
}

void TLogWriter::Close() {
  if (!FStream) return;
  try {
    Flush();
  } catch (const EWriteError&) {
    // Close runs in clean-ups, where an error already on its way must not be replaced.
  }
  FStream->Close();
  FStream.reset();
}

}  // namespace vkr
