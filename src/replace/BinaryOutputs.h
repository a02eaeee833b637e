#pragma once
// Binary forms are converted back from their rewritten text on a second thread while the run
// rewrites the next form: turning text into a component stream is a good part of a run's work,
// and it needs nothing but the text. The output file itself is still written by the run's own
// thread, in list order (see Settle), so the steps that touch files keep their order among
// themselves.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "util/ContentSum.h"
#include "util/WorkLane.h"

namespace vkr {

class TBackupStore;

class TBinaryOutputs {
 public:
  /// Outputs are written through Fs; their sums go to Backups when it keeps sums.
  TBinaryOutputs(TFileSystem& Fs, TBackupStore& Backups);
  /// Waits for a conversion still running; a pending output is not written (a run that ends
  /// without settling is failing).
  ~TBinaryOutputs();
  TBinaryOutputs(const TBinaryOutputs&) = delete;
  TBinaryOutputs& operator=(const TBinaryOutputs&) = delete;

  /// Takes Text, the rewritten form of the work-list file Entry, to be written to OutName as a
  /// binary form with the resource name ResName. False (Text untouched) when it is better made
  /// at once: no second core, or a text too large to hold on to. Settles the pending one first.
  bool Defer(const std::string& Entry, std::string& Text, const std::string& OutName,
             const std::string& ResName);
  /// Writes the pending output, if any, and notes its sum; raises what its conversion or its
  /// writing raised (EStreamError, EFCreateError, EWriteError).
  void Settle();

  /// Writes Bytes to the new file OutName; on failure removes it and raises EFCreateError or
  /// EWriteError naming it.
  static void WriteBytes(TFileSystem& Fs, const std::string& Bytes, const std::string& OutName);

 private:
  struct TMade {
    std::string Text;   // until converted
    std::string Bytes;  // the binary form
    TContentSum Sum;
    std::exception_ptr Error;
  };

  TFileSystem& FFs;
  TBackupStore& FBackups;
  std::shared_ptr<TMade> FPending;
  std::string FEntry, FOutName;
  TWorkLane FLane;  // last: its job goes before what it fills
};

}  // namespace vkr
