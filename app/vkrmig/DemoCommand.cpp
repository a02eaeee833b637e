/*
 * Copies the bundled example project into a new temporary folder or into a given new or empty
 * folder, converts the copy with its log printed, and runs verify when the conversion succeeds. It
 * then prints commands that compare the copy with the originals and restore them. SetupDemoCommand
 * only registers the subcommand. Its callback stores in run a closure that calls RunDemo later,
 * and the shared options object stays alive because both lambdas hold it.
 */
#include "DemoCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "ConvertCommand.h"
#include "VerifyCommand.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "util/FileUtils.h"

#ifndef VKRMIG_EXAMPLES_DIR
#define VKRMIG_EXAMPLES_DIR ""
#endif

namespace vkr::cli {

namespace fs = std::filesystem;

void SetupDemoCommand(CLI::App& app, RunSlot& run) {
  auto o = std::make_shared<TDemoOptions>();
  CLI::App* c = app.add_subcommand("demo", "Convert a copy of the bundled BDE example project");
  c->add_option("DIR", o->Dir,
                "an empty or new folder for the copy (default: a new temporary folder)");
  c->callback([o, &run] { run = [o] { return RunDemo(*o); }; });
}

namespace {

// The bundled examples: beside the executable when installed, else in the source tree.
fs::path ExampleProject() {
  // The compiled-in folder is tried first, and it is skipped while empty. The relative examples
  // folder comes next and is resolved against the current working directory. A folder counts only
  // when bde-orders/Orders.dpr exists in it.
  for (fs::path Dir : {fs::path(VKRMIG_EXAMPLES_DIR), fs::path("examples")}) {
    fs::path P = Dir / "bde-orders";
    if (!Dir.empty() && FileSystem().FileExists((P / "Orders.dpr").string())) return P;
  }
  throw Exception("the bundled example project (examples/bde-orders) was not found");
}

fs::path NewTempFolder() {
  std::random_device Rd;
  const std::string Temp = FileSystem().TempPath();
  // Up to 100 random suffixes from 0 to 999999 are tried. Only a result of Created is accepted, so
  // a name already taken leads to another try, and an empty temp path throws at once.
  for (int Try = 0; !Temp.empty() && Try < 100; ++Try) {
    fs::path P = U8Path(Temp) / ("vkrmig-demo-" + std::to_string(Rd() % 1000000));
    if (FileSystem().MakeDir(P.string()) == TMakeDirResult::Created) return P;
  }
  throw Exception("cannot create a temporary folder for the demo");
}

// The folder Given names (absolute as Dir), made with its parents when missing; it must be
// empty, since the demo never writes over anything.
void PrepareGivenFolder(const std::string& Given, const fs::path& Dir) {
  TFileSystem& Fs = FileSystem();
  std::vector<TDirEntry> Entries;
  const TFileKind Kind = Fs.Stat(Dir.string());
  // An existing path passes only when it is a directory that can be listed and is empty. A file, a
  // non-empty folder or a failed listing throws.
  if (Kind != TFileKind::None &&
      !(Kind == TFileKind::Directory && Fs.ListDir(Dir.string(), Entries) && Entries.empty()))
    throw Exception(Given + ": give a new or empty folder for the demo");
  fs::path Part;
  // Iterating the path yields its root and then each name, so for /tmp/a/b, Part becomes /, /tmp,
  // /tmp/a and /tmp/a/b in turn. Each prefix goes to MakeDir, and only a Failed result stops.
  for (const fs::path& Name : Dir) {
    Part /= Name;
    std::string Err;
    if (Fs.MakeDir(Part.string(), &Err) == TMakeDirResult::Failed)
      throw Exception(Given + ": " + Err);
  }
}

}  // namespace

ExitCode RunDemo(const TDemoOptions& o) {
  return Guarded([&]() -> ExitCode {
    fs::path Source = ExampleProject();
    fs::path Dir;
    if (o.Dir.empty()) {
      Dir = NewTempFolder();
    } else {
      // The normalized absolute path is the one checked and created, while the text as given is
      // kept for error messages.
      Dir = fs::absolute(U8Path(o.Dir)).lexically_normal();
      PrepareGivenFolder(o.Dir, Dir);
    }
    fs::path Project = Dir / "bde-orders";
    std::string Err;
    if (FileSystem().MakeDir(Project.string(), &Err) == TMakeDirResult::Failed ||
        !CopyDir(Source.string(), Project.string(), Err))
      throw Exception("cannot copy the example into " + Project.string() + ": " + Err);
    std::cout << "Copied the BDE example project to " << Project.string() << "\n\n";

    TConvertOptions C;
    C.Path = (Project / "Orders.dpr").string();
    // All other convert options keep their defaults, so the backup goes to RBackup beside
    // Orders.dpr, which is where the restore hint points.
    C.PrintLog = true;
    ExitCode Code = RunConvert(C);
    if (Code == ExitCode::Ok) {
      // What a compiler and the form reader will say of the result.
      std::cout << "\n$ vkrmig verify " << (Project / "Orders.dpr").string() << "\n";
      TVerifyOptions V;
      V.Path = C.Path;
      // Verify can only turn success into Failed. Any other result leaves the conversion's code as
      // it is.
      if (RunVerify(V) == ExitCode::Failed) Code = ExitCode::Failed;
      std::cout << "\nCompare with the originals:  diff -r " << Source.string() << " "
                << Project.string() << "\n"
                << "Restore them:                vkrmig restore "
                << (Project / "RBackup" / "RExpert.reu").string() << "\n";
    }
    return Code;
  });
}

}  // namespace vkr::cli
