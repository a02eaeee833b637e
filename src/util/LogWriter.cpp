#include "util/LogWriter.h"

#include <ctime>

#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"

namespace vkr {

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
  if (!Heading.empty()) WriteLine(Heading);
  WriteLine(CreatedLabel + " " + (Clock ? Clock() : LocalDateTimeText()));
}

void TLogWriter::WriteLine(const std::string& Text) {
  if (!FStream) return;
  std::string Line;
  if (Text == " ") {
    Line = "\r\n";
  } else {
    Line = Text;
    if (Line.empty() || (Line.back() != '\n' && Line.back() != '\r')) Line += "\r\n";
  }
  if (DoubleSpaced) Line += "\r\n";
  std::string Err;
  // The log is no step of a run: its lines are written in the middle of every step.
  TFaultStepScope Step(TFaultStep::None);
  if (!FStream->Write(Line, &Err)) {
    throw EWriteError("Cannot write to file \"" + FFileName + "\". " + Err);
  }
}

void TLogWriter::Close() {
  if (!FStream) return;
  FStream->Close();
  FStream.reset();
}

}  // namespace vkr
