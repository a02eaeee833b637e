#include "ConvertCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "TerminalProgress.h"
#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "platform/Exception.h"
#include "replace/ConversionReport.h"
#include "replace/ReportWriters.h"
#include "resources/RExpertRes.h"
#include "target/VKRReplacer.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr::cli {

namespace fs = std::filesystem;

void SetupConvertCommand(CLI::App& app, RunSlot& run) {
  auto o = std::make_shared<ConvertOptions>();
  CLI::App* c = app.add_subcommand(
      "convert", "Convert a project (.dpr) or a folder of units to the Velkora components");
  c->add_option("PATH", o->Path, "project file (.dpr) or folder")->required();
  c->add_option("--from", o->From, "source components: bde (default) or ibx")
      ->check(CLI::IsMember({"bde", "ibx"}, CLI::ignore_case));
  c->add_option("--units", o->Units, "project mode: convert only these units (a.pas,b.pas)")
      ->delimiter(',');
  c->add_flag("-r,--recursive", o->Recursive, "folder mode: include the subfolders");
  c->add_option("--backup", o->BackupDir, "backup folder (default: RBackup beside the project or in the folder)");
  c->add_flag("--no-backup", o->NoBackup, "make no backup copies and no undo file");
  c->add_flag("--no-log", o->NoLog, "write no Wiz_Log.txt");
  c->add_flag("--view-log", o->ViewLog, "open the log in the desktop's viewer afterwards");
  c->add_flag("--dry-run", o->DryRun, "show what would change; touch nothing");
  c->add_flag("-q,--quiet", o->Quiet, "print nothing but errors");
  c->add_flag("--skip-missing", o->SkipMissing,
              "project mode: convert the units that are on disk and name the others");
  c->add_option("--report", o->Report,
                "write a conversion report: FILE.json (JSON), any other name Markdown");
  c->add_option("--ansi-codepage", o->AnsiCodePage,
                "code page of unit names and paths in a project file that are not UTF-8 "
                "(default 1252)");
  c->callback([o, &run] { run = [o] { return RunConvert(*o); }; });
}

namespace {

// Puts the in-process host in place of the IDE's services for one command.
struct HostScope {
  std::shared_ptr<THostIDE> Host = THostIDE::Create();
  HostScope() { BorlandIDEServices = Host->AsServices(); }
  ~HostScope() { BorlandIDEServices.reset(); }
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;
};

// A log file of our own in the system's temporary folder, for the summary of a run whose
// user asked for no log (or a dry run); removed at the end.
struct PrivateLog {
  std::string Path;
  PrivateLog() {
    std::random_device Rd;
    Path = (fs::temp_directory_path() / ("vkrmig-log-" + std::to_string(Rd()) + std::to_string(Rd()) + ".txt")).string();
  }
  ~PrivateLog() {
    std::error_code Ec;
    fs::remove(Path, Ec);
  }
};

// What the log of a run says about each file, and its other entries.
struct LogSummary {
  std::map<std::string, int> Changes;  // file -> number of changes
  std::vector<std::string> Warnings;   // entries that are not steps of the run
  std::string Text;                    // the log without its spacing lines
};

LogSummary ReadLog(const std::string& Path) {
  LogSummary S;
  if (Path.empty()) return S;
  std::string Bytes;
  try {
    Bytes = ReadWholeFile(Path);
  } catch (const std::exception&) {
    return S;
  }
  std::istringstream In(Bytes);
  std::string Line, Current;
  int N = 0;
  auto Starts = [&](const char* P) { return Line.rfind(P, 0) == 0; };
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty()) continue;
    S.Text += Line + "\n";
    if (++N <= 2) continue;  // heading and time stamp
    if (Starts("Processing file: ")) {
      Current = Line.substr(17);
    } else if (Line == res::SNoChanges) {
      S.Changes[Current] = 0;
    } else if (Line.size() > 10 && Line.compare(Line.size() - 10, 10, " change(s)") == 0 &&
               std::isdigit(static_cast<unsigned char>(Line[0]))) {
      S.Changes[Current] = std::stoi(Line);
    } else if (Line != res::SLogInitUnitList && Line != res::SLogCreatingBackupFolder &&
               Line != res::SLogAllocTemp && Line != res::SLogReplacingOriginals &&
               Line != res::SLogRemovingTemp && Line != res::SLogReplaceDone &&
               !Starts("Backup file: ") && !Starts("Failed to replace file: ") &&
               !Starts("Replace procedure was not completed") &&
               !Starts("Unit not found, skipped: ") && !Starts("Replace failed: ")) {
      // The log says "Warning: ..." itself; the summary prefixes its own "warning: ".
      S.Warnings.push_back(Starts("Warning: ") ? Line.substr(9) : Line);
    }
  }
  return S;
}

std::string Shown(const std::string& File, const fs::path& Base) {
  std::string R = fs::path(File).lexically_relative(Base).string();
  return R.empty() || R.rfind("..", 0) == 0 ? File : R;
}

}  // namespace

ExitCode RunConvert(const ConvertOptions& o) {
  return Guarded([&]() -> ExitCode {
    if (!UseAnsiCodePage(o.AnsiCodePage)) return ExitCode::Usage;
    std::error_code Ec;
    fs::path P = fs::absolute(o.Path).lexically_normal();
    if (!fs::exists(P, Ec)) throw Exception(o.Path + ": no such file or folder");
    const bool IsDir = fs::is_directory(P, Ec);
    const bool IsProject = !IsDir && SameText(P.extension().string(), ".dpr");
    if (!IsDir && !IsProject) {
      std::cerr << "vkrmig: " << o.Path << ": give a project file (.dpr) or a folder\n";
      return ExitCode::Usage;
    }
    if (IsDir && !o.Units.empty()) {
      std::cerr << "vkrmig: --units needs a project file (.dpr)\n";
      return ExitCode::Usage;
    }
    if (!IsDir && o.Recursive) {
      std::cerr << "vkrmig: --recursive needs a folder\n";
      return ExitCode::Usage;
    }

    TVKRReplacers Replacers;
    TReplaceOptions& Opt = Replacers.ReplaceOptions();
    const bool Ibx = SameText(o.From, "ibx");
    TComponentReplacer& R = Ibx ? static_cast<TComponentReplacer&>(Replacers.IBXReplacer())
                                : Replacers.BDEReplacer();
    HostScope Host;
    fs::path Base = IsDir ? P : P.parent_path();
    if (IsProject) {
      if (!Host.Host->OpenProject(P.string(), true))
        throw Exception(o.Path + ": cannot read the project file");
      std::vector<std::string> Modules;
      for (int I = 0; I < TIDEUtils::GetProjectModuleCount(); ++I) {
        std::string F = TIDEUtils::GetProjectModuleFileName(I);
        if (F.size() >= 4 && UpperCase(F.substr(F.size() - 4)) == ".PAS")
          Modules.push_back(ExtractFileName(F));
      }
      std::vector<std::string> Chosen = Modules;
      if (!o.Units.empty()) {
        Chosen.clear();
        for (std::string U : o.Units) {
          if (ExtractFileExt(U).empty()) U += ".pas";
          bool Found = false;
          for (const auto& M : Modules) Found = Found || SameText(M, U);
          if (!Found) {
            std::cerr << "vkrmig: " << U << " is not a unit of " << o.Path << "\n";
            return ExitCode::Usage;
          }
          Chosen.push_back(U);
        }
      }
      Opt.Dest = sdProject;
      Opt.SkipMissing = o.SkipMissing;
      Opt.Units.clear();
      for (const auto& U : Chosen) Opt.Units += U + "\r\n";
    } else {
      Opt.Dest = sdFolder;
      Opt.Directory = P.string();
      Opt.IncludeSubDirs = o.Recursive;
    }
    Opt.MakeBackup = !o.NoBackup;
    Opt.BackupDir = o.BackupDir.empty() ? (Base / res::SDefaultBackupSubDir).string()
                                        : fs::absolute(o.BackupDir).lexically_normal().string();
    Opt.WriteLog = !o.NoLog;
    Opt.ViewLog = o.ViewLog;
    R.SetDryRun(o.DryRun);
    PrivateLog Private;
    if (o.NoLog || o.DryRun) R.SetLogFileName(Private.Path);

    TerminalProgress Progress(!o.Quiet && TerminalProgress::StderrIsTerminal());
    TBusyIndicatorScope ProgressScope(&Progress);
    TConversionReport Report;
    const std::string ReportPath =
        o.Report.empty() ? std::string() : fs::absolute(o.Report).lexically_normal().string();
    if (!o.Report.empty()) {
      // A report that cannot be written is found out before anything is converted.
      CheckWritable(ReportPath);
      Report.BeginRun(Ibx ? "IBX" : "BDE");
      R.SetReport(&Report);
    }
    bool Ok = false;
    try {
      Ok = R.Replace();
    } catch (const EUnitsNotFound& E) {
      R.SetReport(nullptr);
      std::cerr << "vkrmig: " << E.what() << "\n"
                << "vkrmig: --skip-missing converts the other units and names these\n";
      return ExitCode::Failed;
    } catch (...) {
      R.SetReport(nullptr);
      throw;
    }
    R.SetReport(nullptr);
    if (!o.Report.empty()) {
      // Also after a run that could not put every file in place: the report says what the
      // rewriting did, and the summary below says which files were not replaced.
      const std::string& Where = ReportPath;
      const std::string Text = SameText(fs::path(Where).extension().string(), ".json")
                                   ? ReportToJson(Report, Base.string())
                                   : ReportToMarkdown(Report, Base.string());
      WriteWholeFile(Where, Text);
    }

    LogSummary Log = ReadLog(R.LogFileName());
    if (!o.Quiet) {
      std::ostream& Out = std::cout;
      Out << (Ibx ? "IBX" : "BDE") << " components " << (o.DryRun ? "checked in " : "converted in ")
          << (IsProject ? "project " : "folder ") << P.string() << "\n";
      if (o.DryRun) Out << "Dry run: nothing was written. These files would change:\n";
      int Changed = 0;
      for (const auto& [File, Did] : R.ProcessedFiles()) {
        if (!Did) continue;
        ++Changed;
        auto It = Log.Changes.find(File);
        Out << "  " << Shown(File, Base);
        if (It != Log.Changes.end()) Out << "  (" << It->second << " change(s))";
        Out << "\n";
      }
      for (const std::string& S : R.SkippedFiles())
        Out << "  skipped, not found: " << Shown(S, Base) << "\n";
      Out << "Files processed: " << R.ProcessedFiles().size() << ", "
          << (o.DryRun ? "would change: " : "changed: ") << Changed
          << ", warnings: " << Log.Warnings.size();
      if (!R.SkippedFiles().empty()) Out << ", skipped (not found): " << R.SkippedFiles().size();
      Out << "\n";
      for (const auto& W : Log.Warnings) Out << "  warning: " << W << "\n";
      if (!o.NoLog && !o.DryRun) Out << "Log file: " << R.LogFileName() << "\n";
      if (!R.UndoFilePath().empty()) Out << "Undo file: " << R.UndoFilePath() << "\n";
      if (!o.Report.empty()) Out << "Report: " << o.Report << "\n";
      if (o.PrintLog && !Log.Text.empty()) Out << "\n" << Log.Text;
    }
    if (!Ok) {
      for (const auto& [File, Why] : R.FailedFiles())
        std::cerr << "vkrmig: could not replace " << File << ": " << Why << "\n";
      const int Replaced = R.ChangedFiles() - static_cast<int>(R.FailedFiles().size());
      if (Replaced > 0 && !R.UndoFilePath().empty())
        std::cerr << "vkrmig: " << Replaced << " of " << R.ChangedFiles()
                  << " files were replaced; vkrmig restore " << R.UndoFilePath()
                  << " brings back the originals\n";
      return ExitCode::Failed;
    }
    return ExitCode::Ok;
  });
}

}  // namespace vkr::cli
