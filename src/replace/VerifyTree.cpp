/*
 * Gathers unit and form files from a folder or a unit list, reads each through FileSystem() and
 * hands its text to the verifier, units before forms. AddUnits then follows the forms named by the
 * units it has just added. An unreadable file stops the run with EFOpenError.
 */
#include "replace/VerifyTree.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "replace/Replacer.h"
#include "replace/Verifier.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

// Compares only the extension, ignoring case, so "MAIN.PAS" counts as a unit.
bool HasExt(const std::string& Name, std::initializer_list<const char*> Exts) {
  const std::string Ext = ExtractFileExt(Name);
  return std::any_of(Exts.begin(), Exts.end(), [&](const char* E) { return SameText(Ext, E); });
}

std::string ReadBytes(const std::string& FileName) {
  std::string Bytes, Err;
  if (!FileSystem().ReadFile(FileName, Bytes, &Err))
    throw EFOpenError(Format(res::SFailedOpenFile, FileName.c_str(), Err.c_str()));
  return Bytes;
}

}  // namespace

void TVerifyTree::ListFolder(const std::string& Dir, bool Recurse, std::vector<std::string>& Units,
                             std::vector<std::string>& Forms) {
  std::vector<TDirEntry> Entries;
  // A folder that cannot be listed adds nothing instead of raising.
  if (!FileSystem().ListDir(Dir, Entries)) return;
  // Listing order is the file system's; sorted, the findings come in the same order anywhere.
  std::sort(Entries.begin(), Entries.end(),
            [](const TDirEntry& A, const TDirEntry& B) { return A.Name < B.Name; });
  for (const TDirEntry& E : Entries) {
    const std::string Path = JoinPath(Dir, E.Name);
    if (E.IsDir) {
      if (Recurse) ListFolder(Path, true, Units, Forms);
    } else if (HasExt(E.Name, {".pas", ".dpr"})) {
      Units.push_back(Path);
    } else if (HasExt(E.Name, {".dfm", ".nfm"})) {
      Forms.push_back(Path);
    }
  }
}

void TVerifyTree::AddFolder(const std::string& Dir, bool Recurse) {
  std::vector<std::string> Units, Forms;
  ListFolder(Dir, Recurse, Units, Forms);
  for (const std::string& U : Units) AddUnitFile(U);
  for (const std::string& F : Forms) AddFormFile(F);
}

void TVerifyTree::AddUnits(const std::vector<std::string>& Units) {
  // Only units appended by this call are scanned, so the forms of units taken earlier are not fed
  // again.
  const size_t First = FVerifier.Units().size();
  for (const std::string& U : Units) AddUnitFile(U);
  std::vector<std::string> Done;
  for (size_t I = First; I < FVerifier.Units().size(); ++I) {
    for (const std::string& Named : FVerifier.Units()[I].Forms) {
      std::string Found = FileSystem().FileExists(Named)
                              ? Named
                              : FindIgnoringCase(ExtractFileDir(Named), ExtractFileName(Named));
      // A form named twice is fed once; a name found neither exactly nor by letter case is
      // skipped.
      if (Found.empty() || std::find(Done.begin(), Done.end(), Found) != Done.end()) continue;
      Done.push_back(Found);
      AddFormFile(Found);
    }
  }
}

void TVerifyTree::AddUnitFile(const std::string& FileName) {
  Encoding Enc{};
  std::string Text;
  // Only the decoded text reaches the verifier; the encoding is not passed on.
  TComponentReplacer::ReadText(ReadBytes(FileName), Enc, Text);
  FVerifier.AddUnit(FileName, Text);
}

void TVerifyTree::AddFormFile(const std::string& FileName) {
  TFormText Form;
  // ReadForm yields text for text and binary forms alike.
  TFormRewriter::ReadForm(ReadBytes(FileName), Form, FileName);
  FVerifier.AddForm(FileName, Form.Text);
}

}  // namespace vkr
