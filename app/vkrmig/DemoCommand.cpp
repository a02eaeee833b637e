#include "DemoCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <random>

#include "ConvertCommand.h"
#include "platform/Exception.h"

#ifndef VKRMIG_EXAMPLES_DIR
#define VKRMIG_EXAMPLES_DIR ""
#endif

namespace vkr::cli {

namespace fs = std::filesystem;

void SetupDemoCommand(CLI::App& app, RunSlot& run) {
  auto o = std::make_shared<DemoOptions>();
  CLI::App* c = app.add_subcommand("demo", "Convert a copy of the bundled BDE example project");
  c->add_option("DIR", o->Dir, "an empty or new folder for the copy (default: a new temporary folder)");
  c->callback([o, &run] { run = [o] { return RunDemo(*o); }; });
}

namespace {

// The bundled examples: beside the executable when installed, else in the source tree.
fs::path ExampleProject() {
  for (fs::path Dir : {fs::path(VKRMIG_EXAMPLES_DIR), fs::path("examples")}) {
    fs::path P = Dir / "bde-orders";
    std::error_code Ec;
    if (!Dir.empty() && fs::is_regular_file(P / "Orders.dpr", Ec)) return P;
  }
  throw Exception("the bundled example project (examples/bde-orders) was not found");
}

fs::path NewTempFolder() {
  std::random_device Rd;
  for (int Try = 0; Try < 100; ++Try) {
    fs::path P = fs::temp_directory_path() / ("vkrmig-demo-" + std::to_string(Rd() % 1000000));
    std::error_code Ec;
    if (fs::create_directory(P, Ec)) return P;
  }
  throw Exception("cannot create a temporary folder for the demo");
}

}  // namespace

ExitCode RunDemo(const DemoOptions& o) {
  return Guarded([&]() -> ExitCode {
    fs::path Source = ExampleProject();
    fs::path Dir;
    std::error_code Ec;
    if (o.Dir.empty()) {
      Dir = NewTempFolder();
    } else {
      Dir = fs::absolute(o.Dir).lexically_normal();
      // The demo never writes over anything: the copy goes into a new or empty folder.
      if (fs::exists(Dir, Ec) && !(fs::is_directory(Dir, Ec) && fs::is_empty(Dir, Ec)))
        throw Exception(o.Dir + ": give a new or empty folder for the demo");
      fs::create_directories(Dir, Ec);
      if (Ec) throw Exception(o.Dir + ": " + Ec.message());
    }
    fs::path Project = Dir / "bde-orders";
    fs::copy(Source, Project, fs::copy_options::recursive, Ec);
    if (Ec) throw Exception("cannot copy the example into " + Project.string() + ": " + Ec.message());
    std::cout << "Copied the BDE example project to " << Project.string() << "\n\n";

    ConvertOptions C;
    C.Path = (Project / "Orders.dpr").string();
    C.PrintLog = true;
    ExitCode Code = RunConvert(C);
    if (Code == ExitCode::Ok) {
      std::cout << "\nCompare with the originals:  diff -r " << Source.string() << " "
                << Project.string() << "\n"
                << "Restore them:                vkrmig restore "
                << (Project / "RBackup" / "RExpert.reu").string() << "\n";
    }
    return Code;
  });
}

}  // namespace vkr::cli
