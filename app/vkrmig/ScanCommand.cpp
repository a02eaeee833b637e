/*
 * Runs a read-only impact scan of a project file or a folder and prints it as text or JSON. The
 * path is checked first, with wrong input giving the Usage code. The replacer options are set up
 * as for a conversion, with every write turned off. The exit code is ManualWork when the scan
 * finds places to finish by hand.
 */
#include "ScanCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "replace/ImpactScan.h"
#include "target/VKRReplacer.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr::cli {

namespace fs = std::filesystem;

void SetupScanCommand(CLI::App& app, RunSlot& run) {
  auto o = std::make_shared<TScanOptions>();
  CLI::App* c = app.add_subcommand(
      "scan",
      "Show what converting a project (.dpr) or folder will change and what needs manual "
      "work (exit code 3); changes nothing");
  c->add_option("PATH", o->Path, "project file (.dpr) or folder")->required();
  c->add_option("--from", o->From, "source components: bde (default) or ibx")
      ->check(CLI::IsMember({"bde", "ibx"}, CLI::ignore_case));
  c->add_flag("-r,--recursive", o->Recursive, "folder mode: include the subfolders");
  c->add_flag("--json", o->Json, "print the result as JSON");
  c->add_flag("--classic", o->Classic,
              "scan the classic conversion: no completion of uses clauses, descendant forms "
              "and connections");
  c->add_option("--ansi-codepage", o->AnsiCodePage,
                "code page of unit names and paths in a project file that are not UTF-8 "
                "(default 1252)");
  c->callback([o, &run] { run = [o] { return RunScan(*o); }; });
}

ExitCode RunScan(const TScanOptions& o) {
  return Guarded([&]() -> ExitCode {
    // An unusable code page is a usage error, so the scan never starts.
    if (!UseAnsiCodePage(o.AnsiCodePage)) return ExitCode::Usage;
    fs::path P = fs::absolute(U8Path(o.Path)).lexically_normal();
    const TFileKind Kind = FileSystem().Stat(P.string());
    if (Kind == TFileKind::None) throw Exception(o.Path + ": no such file or folder");
    const bool IsDir = Kind == TFileKind::Directory;
    // The extension is compared case-insensitively, so Orders.DPR counts as a project.
    const bool IsProject = !IsDir && SameText(P.extension().string(), ".dpr");
    if (!IsDir && !IsProject) {
      std::cerr << "vkrmig: " << o.Path << ": give a project file (.dpr) or a folder\n";
      return ExitCode::Usage;
    }
    if (!IsDir && o.Recursive) {
      std::cerr << "vkrmig: --recursive needs a folder\n";
      return ExitCode::Usage;
    }

    TVKRReplacers Replacers;
    TReplaceOptions& Opt = Replacers.ReplaceOptions();
    const bool Ibx = SameText(o.From, "ibx");
    TComponentReplacer& R = ReplacerFor(Replacers, o.From);
    THostScope Host;
    if (IsProject) {
      // The second argument of OpenProject is true, and the project has to be open before its
      // modules are listed.
      if (!Host.Host->OpenProject(P.string(), true))
        throw Exception(o.Path + ": cannot read the project file");
      Opt.Dest = sdProject;
      Opt.Units.clear();
      // Only modules ending in .pas in any case are kept, as bare file names joined by CRLF. For
      // example, C:\src\Main.pas and Data.PAS become "Main.pas\r\nData.PAS\r\n". Names shorter
      // than four characters are skipped.
      for (int I = 0; I < TIDEUtils::GetProjectModuleCount(); ++I) {
        std::string F = TIDEUtils::GetProjectModuleFileName(I);
        if (F.size() >= 4 && UpperCase(F.substr(F.size() - 4)) == ".PAS")
          Opt.Units += ExtractFileName(F) + "\r\n";
      }
    } else {
      Opt.Dest = sdFolder;
      Opt.Directory = P.string();
      Opt.IncludeSubDirs = o.Recursive;
    }
    // Nothing of the user's is written: no backup, no log, no viewer. Units the project names
    // but that are not on disk are findings, not a reason to stop.
    Opt.SkipMissing = true;
    Opt.MakeBackup = false;
    Opt.WriteLog = false;
    Opt.ViewLog = false;
    Opt.CompleteConversion = !o.Classic;

    // The second argument is true for BDE and false for IBX.
    TImpactScan Scan(R, !Ibx);
    Scan.Run();
    // A folder is its own base, and a project uses its parent folder.
    const std::string Base = (IsDir ? P : P.parent_path()).string();
    if (o.Json) {
      WriteScanJson(std::cout, Scan, Base);
    } else {
      std::cout << "Impact scan: " << (Ibx ? "IBX" : "BDE") << " components in "
                << (IsProject ? "project " : "folder ") << P.string() << "\n";
      WriteScanText(std::cout, Scan, Base);
    }
    return Scan.NeedsManualWork() ? ExitCode::ManualWork : ExitCode::Ok;
  });
}

}  // namespace vkr::cli
