#include "replace/DiffWriter.h"

#include <filesystem>
#include <utility>

#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "util/UnifiedDiff.h"

namespace vkr {

TDiffWriter::TDiffWriter(TFileSystem& Fs, std::string PatchFile, std::string BaseDir)
    : FFs(Fs),
      FPatchFile(std::move(PatchFile)),
      FTempFile(FPatchFile + ".vkrmig-tmp"),
      FBaseDir(std::move(BaseDir)) {
  std::string Err;
  FOut = FFs.CreateFile(FTempFile, &Err);
  if (!FOut) throw EFCreateError("Cannot create file \"" + FTempFile + "\". " + Err);
}

TDiffWriter::~TDiffWriter() {
  if (FOut) Discard();
}

void TDiffWriter::Discard() {
  FOut->Close();
  FOut.reset();
  FFs.RemoveFile(FTempFile);
}

std::string TDiffWriter::HeaderPath(const std::string& FileName) const {
  namespace fs = std::filesystem;
  const fs::path Rel = fs::path(FileName).lexically_relative(FBaseDir);
  // A file outside the base folder keeps its "../" path: patch then names it and refuses it
  // rather than patching some other file.
  return (Rel.empty() ? fs::path(FileName) : Rel).generic_string();
}

bool TDiffWriter::IsBinaryFormFile(const std::string& FileName) {
  // The original is still on disk while the run rewrites: its first bytes tell the kind.
  std::string Bytes;
  return FFs.ReadFile(FileName, Bytes) && IsBinaryForm(Bytes);
}

void TDiffWriter::Rewritten(const std::string& FileName, bool IsForm, std::string_view Before,
                            std::string_view After) {
  if (!FOut) throw EWriteError("Cannot write file \"" + FPatchFile + "\". It is closed.");
  if (Before == After || !FSeen.insert(FileName).second) return;
  const std::string Path = HeaderPath(FileName);
  std::string Text, Stored;
  if (IsForm && IsBinaryFormFile(FileName)) {
    Text += std::string(kBinaryFormDiffNote) + "\n";
    // The stream keeps values, not the layout of the rewritten text: the patch shows the new
    // form as it will read back, as the old one is shown. A text the stream cannot take stops
    // the run when it is saved, with its own message.
    try {
      Stored = ObjectBinaryToText(ObjectTextToBinary(After, FileName), FileName);
      After = Stored;
    } catch (const Exception&) {
    }
    if (Before == After) return;
  }
  Text += "--- " + PatchPathName("a/" + Path) + "\n";
  Text += "+++ " + PatchPathName("b/" + Path) + "\n";
  Text += UnifiedHunks(Before, After);
  std::string Err;
  if (!FOut->Write(Text, &Err)) {
    Discard();
    throw EWriteError("Cannot write file \"" + FPatchFile + "\". " + Err);
  }
  ++FFiles;
}

void TDiffWriter::Commit() {
  if (!FOut) throw EWriteError("Cannot write file \"" + FPatchFile + "\". It is closed.");
  std::string Err;
  if (!FOut->Close(&Err)) {
    Discard();
    throw EWriteError("Cannot write file \"" + FPatchFile + "\". " + Err);
  }
  FOut.reset();
  if (!FFs.RenameFile(FTempFile, FPatchFile, &Err)) {
    FFs.RemoveFile(FTempFile);
    throw EWriteError("Cannot write file \"" + FPatchFile + "\". " + Err);
  }
}

}  // namespace vkr
