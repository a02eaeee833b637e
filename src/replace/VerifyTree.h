#pragma once
// Feeds the checks of a converted tree (Verifier.h) from the files on disk: a folder's units and
// forms, or a project's units and the forms their resource directives name.

#include <string>
#include <vector>

namespace vkr {

class TVerifier;

/// Reads files through FileSystem() into a verifier.
class TVerifyTree {
 public:
  /// Feeds Verifier (not owned).
  explicit TVerifyTree(TVerifier& Verifier) : FVerifier(Verifier) {}

  /// Takes every unit and project file (.pas, .dpr) of Dir, then every form file (.dfm, .nfm),
  /// and with Recurse those of its subfolders.
  void AddFolder(const std::string& Dir, bool Recurse);
  /// Takes the units Units (full names), then the form files their resource directives name,
  /// found by letter case where the exact name is not there; a named form that is not on disk
  /// is skipped.
  void AddUnits(const std::vector<std::string>& Units);
  /// Takes the unit FileName; raises EFOpenError when it cannot be read.
  void AddUnitFile(const std::string& FileName);
  /// Takes the text or binary form FileName; raises EFOpenError when it cannot be read and
  /// EStreamError for a malformed binary form.
  void AddFormFile(const std::string& FileName);

 private:
  void ListFolder(const std::string& Dir, bool Recurse, std::vector<std::string>& Units,
                  std::vector<std::string>& Forms);

  TVerifier& FVerifier;
};

}  // namespace vkr
