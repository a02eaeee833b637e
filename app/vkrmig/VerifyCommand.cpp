/*
 * Registers the verify subcommand and runs it. SetupVerifyCommand binds the command-line options
 * to a shared TVerifyOptions and, once "verify" is parsed, leaves a closure in the run slot that
 * calls RunVerify. RunVerify checks the path and feeds a TVerifyTree, either from a folder or from
 * a project's units through ReadProject. It then merges the missing-unit findings with the
 * verifier's own and prints them as text or JSON against a base folder. The run exits Ok when
 * nothing is found, ManualWork when something is, and Usage for bad arguments.
 */
#include "VerifyCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "replace/Verifier.h"
#include "replace/VerifyTree.h"
#include "target/VKRReplacer.h"
#include "util/StringUtils.h"

namespace vkr::cli {

namespace fs = std::filesystem;

void SetupVerifyCommand(CLI::App& app, RunSlot& run) {
  // Held by shared_ptr because the option bindings and both lambdas outlive this function; CLI11
  // writes into it while parsing.
  auto o = std::make_shared<TVerifyOptions>();
  CLI::App* c = app.add_subcommand(
      "verify",
      "Check a converted project (.dpr) or folder for what would keep it from building or "
      "loading (exit code 3 when something is found); changes nothing");
  c->add_option("PATH", o->Path, "project file (.dpr) or folder")->required();
  c->add_option("--from", o->From, "source components: bde (default) or ibx")
      ->check(CLI::IsMember({"bde", "ibx"}, CLI::ignore_case));
  c->add_flag("-r,--recursive", o->Recursive, "folder mode: include the subfolders");
  c->add_flag("--json", o->Json, "print the result as JSON");
  c->add_option("--ansi-codepage", o->AnsiCodePage,
                "code page of unit names and paths in a project file that are not UTF-8 "
                "(default 1252)");
  // The callback runs only when "verify" was parsed, and it does not check anything yet: it fills
  // run, which main calls after the parse has finished.
  c->callback([o, &run] { run = [o] { return RunVerify(*o); }; });
}

namespace {

// Feeds Tree with the project file P, its units on disk and their forms; the units it names
// that are not on disk become findings.
void ReadProject(const fs::path& P, TVerifyTree& Tree, std::vector<TVerifyFinding>& Missing) {
  THostScope Host;
  if (!Host.Host->OpenProject(P.string(), true))
    throw Exception(P.string() + ": cannot read the project file");
  // The project file leads the list, so the .dpr is checked along with its units.
  std::vector<std::string> Units{P.string()};
  for (int I = 0; I < TIDEUtils::GetProjectModuleCount(); ++I) {
    const std::string F = TIDEUtils::GetProjectModuleFileName(I);
    // Only modules with a .pas extension, in any case, are considered; the others are neither
    // checked nor reported as missing.
    if (!SameText(fs::path(F).extension().string(), ".pas")) continue;
    if (FileSystem().FileExists(F))
      Units.push_back(F);
    else
      Missing.push_back({F, 0, "missing-unit", "the project names this unit, but it is not there"});
  }
  Tree.AddUnits(Units);
}

}  // namespace

ExitCode RunVerify(const TVerifyOptions& o) {
  return Guarded([&]() -> ExitCode {
    if (!UseAnsiCodePage(o.AnsiCodePage)) return ExitCode::Usage;
    // Making the path absolute matters for a bare "App.dpr": its parent_path would otherwise be
    // empty, while with the current folder /w it becomes /w/App.dpr with base /w.
    const fs::path P = fs::absolute(o.Path).lexically_normal();
    const TFileKind Kind = FileSystem().Stat(P.string());
    if (Kind == TFileKind::None) throw Exception(o.Path + ": no such file or folder");
    const bool IsDir = Kind == TFileKind::Directory;
    // The extension test ignores case, so "APP.DPR" is accepted.
    if (!IsDir && !SameText(P.extension().string(), ".dpr")) {
      std::cerr << "vkrmig: " << o.Path << ": give a project file (.dpr) or a folder\n";
      return ExitCode::Usage;
    }
    if (!IsDir && o.Recursive) {
      std::cerr << "vkrmig: --recursive needs a folder\n";
      return ExitCode::Usage;
    }
    TVKRReplacers Replacers;
    const bool Ibx = SameText(o.From, "ibx");
    TVerifier Verifier(ReplacerFor(Replacers, o.From));
    TVerifyTree Tree(Verifier);
    std::vector<TVerifyFinding> Findings;
    if (IsDir)
      Tree.AddFolder(P.string(), o.Recursive);
    else
      ReadProject(P, Tree, Findings);
    // Missing-unit findings stay first, followed by the verifier's in its own order.
    for (TVerifyFinding& F : Verifier.Evaluate()) Findings.push_back(std::move(F));
    // The base is the folder itself in folder mode, or the folder holding the project file.
    const std::string Base = (IsDir ? P : P.parent_path()).string();
    if (o.Json) {
      std::cout << VerifyToJson(Findings, Ibx ? "IBX" : "BDE", Verifier.FileCount(), Base);
    } else {
      std::cout << "Verify: " << (Ibx ? "IBX" : "BDE") << " conversion of "
                << (IsDir ? "folder " : "project ") << P.string() << ", " << Verifier.FileCount()
                << " file(s) checked\n"
                << VerifyToText(Findings, Base);
    }
    return Findings.empty() ? ExitCode::Ok : ExitCode::ManualWork;
  });
}

}  // namespace vkr::cli
