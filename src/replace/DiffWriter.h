#pragma once
// The review patch of a run: a unified diff of every file the run changes, written file by file
// as the run goes, so that its memory is one file's and not the project's.

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "replace/ReplaceResult.h"

namespace vkr {

/// The line that stands before the headers of a binary form, whose hunks are of its text.
inline constexpr char kBinaryFormDiffNote[] = "# binary form shown as text";

/// Writes the patch of a run to a temporary file beside the patch file and puts it in place on
/// Commit; destroyed without Commit (a failed run), it leaves no patch and no temporary file.
/// Paths in the headers are "a/<path>" and "b/<path>", relative to the base folder, with "/".
class TDiffWriter : public TRewriteSink {
 public:
  /// Starts the patch PatchFile for files below BaseDir on Fs; raises EFCreateError.
  TDiffWriter(TFileSystem& Fs, std::string PatchFile, std::string BaseDir);
  ~TDiffWriter() override;
  TDiffWriter(const TDiffWriter&) = delete;
  TDiffWriter& operator=(const TDiffWriter&) = delete;

  /// Appends the hunks of a changed file (a file named twice is written once); raises
  /// EWriteError, which stops the run.
  void Rewritten(const std::string& FileName, bool IsForm, std::string_view Before,
                 std::string_view After) override;
  /// Closes the patch and renames it over the patch file; raises EWriteError.
  void Commit();
  /// The number of files in the patch.
  int FileCount() const { return FFiles; }

 private:
  std::string HeaderPath(const std::string& FileName) const;
  bool IsBinaryFormFile(const std::string& FileName);
  void Discard();

  TFileSystem& FFs;
  std::string FPatchFile, FTempFile, FBaseDir;
  std::unique_ptr<TWriteFile> FOut;
  std::set<std::string> FSeen;
  int FFiles = 0;
};

}  // namespace vkr
