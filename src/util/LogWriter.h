#pragma once
// The text log of a replace run: a heading line, a time-stamp line, then one line per entry,
// every line ended by CR LF and optionally followed by an empty line.

#include <functional>
#include <memory>
#include <string>

namespace vkr {

class TWriteFile;

/// Writes the log of a run through FileSystem(); entries written while no file is open are
/// dropped. Entries are gathered and written in blocks: Flush writes them out, and so do Open
/// (the heading), Close, and an entry that fills the block.
class TLogWriter {
 public:
  /// Gives the current local date and time as text (date first); replaceable for tests.
  using TClock = std::function<std::string()>;

  /// A closed writer: no heading, label "Log created at:", single spacing.
  TLogWriter();
  /// Closes the file.
  ~TLogWriter();
  TLogWriter(const TLogWriter&) = delete;
  TLogWriter& operator=(const TLogWriter&) = delete;

  /// Creates FileName (replacing it), keeps it open and writes heading and time stamp;
  /// raises EFCreateError when the file cannot be created (the writer stays closed).
  void Open(const std::string& FileName);
  /// Appends one entry; " " writes an empty line. Raises EWriteError when a write fails.
  void WriteLine(const std::string& Text);
  /// Writes out the entries gathered so far; raises EWriteError when the write fails.
  void Flush();
  /// Writes out what is gathered and closes the file (a failure there is not raised: call
  /// Flush first to learn of it); closing a closed writer does nothing.
  void Close();
  /// True while a file is open.
  bool IsOpen() const { return FStream != nullptr; }

  /// The first line of a new log; empty writes none.
  std::string Heading;
  /// The text before the time stamp in the second line.
  std::string CreatedLabel;
  /// Writes an empty line after every entry.
  bool DoubleSpaced = false;
  /// The time-stamp source; the local date and time in the "yyyy-mm-dd hh:nn:ss" form.
  TClock Clock;

 private:
  std::unique_ptr<TWriteFile> FStream;
  std::string FFileName;
  std::string FPending;  // entries not yet written
};

/// The current local date and time as "yyyy-mm-dd hh:nn:ss".
std::string LocalDateTimeText();

}  // namespace vkr
