/*
 * Undoes a conversion by passing the undo file to the BDE replacer's Restore. Notes are printed as
 * warnings whether or not Restore succeeds. On failure the per-file reasons follow. The undo file
 * is also read line by line, but only to count and list its entries in the output.
 */
#include "RestoreCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "platform/FileSystem.h"
#include "resources/RExpertRes.h"
#include "target/VKRReplacer.h"
#include "util/StringList.h"

namespace vkr::cli {

void SetupRestoreCommand(CLI::App& app, RunSlot& run) {
  auto o = std::make_shared<TRestoreOptions>();
  CLI::App* c =
      app.add_subcommand("restore", "Restore the original files from a backup folder's undo file");
  c->add_option("UNDOFILE", o->UndoFile, "the undo file (RExpert.reu) in the backup folder")
      ->required();
  c->add_flag("-q,--quiet", o->Quiet, "print nothing but errors");
  c->add_flag("--force", o->Force,
              "restore also lines that name no unit, project or form file, or a backup outside "
              "the undo file's folder");
  c->callback([o, &run] { run = [o] { return RunRestore(*o); }; });
}

ExitCode RunRestore(const TRestoreOptions& o) {
  return Guarded([&]() -> ExitCode {
    if (!FileSystem().FileExists(o.UndoFile)) {
      std::string Msg = res::SUndoFileNotExist;
      // The undo file's path takes the place of the first %s in the message.
      Msg.replace(Msg.find("%s"), 2, o.UndoFile);
      std::cerr << "vkrmig: " << Msg << "\n";
      return ExitCode::Failed;
    }
    TStringList Lines;
    Lines.SetText(ReadWholeFile(o.UndoFile));
    TVKRReplacers Replacers;
    // Force has to be set before Restore runs for it to take effect.
    Replacers.BDEReplacer().SetForceRestore(o.Force);
    const bool Restored = Replacers.BDEReplacer().Restore(o.UndoFile);
    for (const std::string& Note : Replacers.BDEReplacer().RestoreNotes())
      std::cerr << "vkrmig: warning: " << Note << "\n";
    if (!Restored) {
      std::cerr << "vkrmig: " << res::SRestoreFailed << "\n";
      for (const auto& [File, Why] : Replacers.BDEReplacer().RestoreFailures())
        std::cerr << "  " << File << ": " << Why << "\n";
      // An empty undo file gives Restore nothing to do, so the failure is explained in this case.
      if (Lines.Count() == 0) std::cerr << "  the undo file lists no files\n";
      return ExitCode::Failed;
    }
    // Quiet suppresses only the success listing. Warnings and failures still go to standard error.
    if (!o.Quiet) {
      std::cout << "Restored " << Lines.Count() << " file(s) from " << o.UndoFile << ":\n";
      for (int I = 0; I < Lines.Count(); ++I) std::cout << "  " << Lines.Names(I) << "\n";
    }
    return ExitCode::Ok;
  });
}

}  // namespace vkr::cli
