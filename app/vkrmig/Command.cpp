/*
 * Helpers shared by the vkrmig subcommands: choosing the replacer for --from, turning a thrown
 * std::exception into a message and a failure exit code, and setting the ANSI code page. They also
 * read, probe and write whole files, where writing goes through a temporary file beside the target
 * and a rename.
 */
#include "Command.h"

#include <iostream>
#include <memory>

#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "util/StringUtils.h"

namespace vkr::cli {

TComponentReplacer& ReplacerFor(TVKRReplacers& Replacers, const std::string& From) {
  // Any other value, including an empty one, selects the BDE replacer.
  if (SameText(From, "ibx")) return Replacers.IBXReplacer();
  return Replacers.BDEReplacer();
}

ExitCode Guarded(const std::function<ExitCode()>& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    std::cerr << "vkrmig: " << e.what() << "\n";
    // Only std::exception and its subclasses are caught; anything else propagates.
    return ExitCode::Failed;
  }
}

bool UseAnsiCodePage(int CodePage) {
  if (SetAnsiCodePage(CodePage)) return true;
  std::cerr << "vkrmig: --ansi-codepage: unknown code page " << CodePage << "\n";
  return false;
}

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  if (!FileSystem().ReadFile(path, bytes)) {
    // A folder opens but does not read; anything else fails at the open.
    const bool opened = FileSystem().Stat(path) == TFileKind::Directory;
    throw Exception(path +
                    (opened ? ": cannot read the file" : ": cannot open the file for reading"));
  }
  return bytes;
}

void CheckWritable(const std::string& path) {
  TFileSystem& fs = FileSystem();
  if (fs.DirExists(path)) throw Exception(path + ": cannot write the file: it is a folder");
  // The probe has the same name as WriteWholeFile's temporary file, so it tests creating exactly
  // the file a later write needs.
  const std::string probe = path + ".vkrmig-tmp";
  std::string err;
  if (!fs.CreateFile(probe, &err)) throw Exception(path + ": cannot write the file: " + err);
  fs.RemoveFile(probe);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  TFileSystem& fs = FileSystem();
  const std::string temp = path + ".vkrmig-tmp";
  std::unique_ptr<TWriteFile> out = fs.CreateFile(temp);
  if (!out) throw Exception(path + ": cannot create the file");
  // Close counts toward success, since buffered bytes can fail to reach the disk only at close.
  const bool written = out->Write(bytes) && out->Close();
  // The writer is released before the rename or removal touches the temporary file.
  out.reset();
  if (!written) {
    fs.RemoveFile(temp);
    throw Exception(path + ": cannot write the file");
  }
  std::string err;
  // The rename puts the new bytes in place of path in one step; on failure the old file is left as
  // it was and the temporary file is removed.
  if (!fs.RenameFile(temp, path, &err)) {
    fs.RemoveFile(temp);
    throw Exception(path + ": cannot replace the file: " + err);
  }
}

}  // namespace vkr::cli
