#include "ConvertCommand.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

#include "PhaseTimes.h"
#include "TerminalProgress.h"
#include "host/HostIDE.h"
#include "host/IDEUtils.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "replace/ConversionReport.h"
#include "replace/DiffWriter.h"
#include "replace/ReportWriters.h"
#include "replace/Verifier.h"
#include "resources/RExpertRes.h"
#include "target/VKRReplacer.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr::cli {

namespace fs = std::filesystem;

void SetupConvertCommand(CLI::App& app, RunSlot& run) {
  auto o = std::make_shared<TConvertOptions>();
  CLI::App* c = app.add_subcommand(
      "convert", "Convert a project (.dpr) or a folder of units to the Velkora components");
  c->add_option("PATH", o->Path, "project file (.dpr) or folder")->required();
  c->add_option("--from", o->From, "source components: bde (default) or ibx")
      ->check(CLI::IsMember({"bde", "ibx"}, CLI::ignore_case));
  c->add_option("--units", o->Units, "project mode: convert only these units (a.pas,b.pas)")
      ->delimiter(',');
  c->add_flag("-r,--recursive", o->Recursive, "folder mode: include the subfolders");
  c->add_option("--backup", o->BackupDir,
                "backup folder (default: RBackup beside the project or in the folder)");
  c->add_flag("--no-backup", o->NoBackup, "make no backup copies and no undo file");
  c->add_flag("--no-log", o->NoLog, "write no Wiz_Log.txt");
  c->add_flag("--view-log", o->ViewLog, "open the log in the desktop's viewer afterwards");
  c->add_flag("--dry-run", o->DryRun, "show what would change; touch nothing");
  c->add_flag("-q,--quiet", o->Quiet, "print nothing but errors");
  c->add_flag("--skip-missing", o->SkipMissing,
              "project mode: convert the units that are on disk and name the others");
  c->add_option("--report", o->Report,
                "write a conversion report: FILE.json (JSON), any other name Markdown");
  c->add_flag("--classic", o->Classic,
              "rename the classes only: leave uses clauses, descendant forms, persistent "
              "fields and folder-mode connections as the renames leave them");
  c->add_option("--diff", o->Diff,
                "write a unified diff of every change to FILE.patch (binary forms as text)");
  c->add_option("--ansi-codepage", o->AnsiCodePage,
                "code page of unit names and paths in a project file that are not UTF-8 "
                "(default 1252)");
  c->add_flag("--phase-times", o->PhaseTimes,
              "print the wall and CPU time of each phase of the run to standard error "
              "(for benchmarks)");
  c->callback([o, &run] { run = [o] { return RunConvert(*o); }; });
}

namespace {

// A log file of our own in the system's temporary folder, for the demo's printed log of a run
// whose user asked for no log (or a dry run); removed at the end.
struct TPrivateLog {
  std::string Path;
  TPrivateLog() {
    std::random_device Rd;
    const std::string Temp = FileSystem().TempPath();
    if (Temp.empty()) throw Exception("cannot find the temporary folder");
    Path = (U8Path(Temp) / ("vkrmig-log-" + std::to_string(Rd()) + std::to_string(Rd()) + ".txt"))
               .string();
  }
  ~TPrivateLog() { FileSystem().RemoveFile(Path); }
};

// The log at Path without its spacing lines, as the demo prints it.
std::string LogText(const std::string& Path) {
  if (Path.empty()) return {};
  std::string Bytes;
  try {
    Bytes = ReadWholeFile(Path);
  } catch (const std::exception&) {
    return {};
  }
  std::istringstream In(Bytes);
  std::string Line, Text;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (!Line.empty()) Text += Line + "\n";
  }
  return Text;
}

std::string Shown(const std::string& File, const fs::path& Base) {
  std::string R = U8Path(File).lexically_relative(Base).string();
  return R.empty() || R.rfind("..", 0) == 0 ? File : R;
}

// What the command converts: the path given, as a project file or a folder.
struct Target {
  fs::path P;
  bool IsDir = false;
  bool IsProject = false;
  fs::path Base;  // the project's folder, or the folder itself
};

// Checks the path and the options that depend on its kind; a usage error has been printed
// when the result is not Ok.
ExitCode CheckTarget(const TConvertOptions& o, Target& T) {
  T.P = fs::absolute(U8Path(o.Path)).lexically_normal();
  const TFileKind Kind = FileSystem().Stat(T.P.string());
  if (Kind == TFileKind::None) throw Exception(o.Path + ": no such file or folder");
  T.IsDir = Kind == TFileKind::Directory;
  T.IsProject = !T.IsDir && SameText(T.P.extension().string(), ".dpr");
  T.Base = T.IsDir ? T.P : T.P.parent_path();
  if (!T.IsDir && !T.IsProject) {
    std::cerr << "vkrmig: " << o.Path << ": give a project file (.dpr) or a folder\n";
    return ExitCode::Usage;
  }
  if (T.IsDir && !o.Units.empty()) {
    std::cerr << "vkrmig: --units needs a project file (.dpr)\n";
    return ExitCode::Usage;
  }
  if (!T.IsDir && o.Recursive) {
    std::cerr << "vkrmig: --recursive needs a folder\n";
    return ExitCode::Usage;
  }
  return ExitCode::Ok;
}

// Opens the project in Host and puts the units to convert into Opt (all its units, or those
// of --units); a usage error has been printed when the result is not Ok.
ExitCode ChooseUnits(const TConvertOptions& o, const Target& T, THostScope& Host,
                     TReplaceOptions& Opt) {
  if (!Host.Host->OpenProject(T.P.string(), true))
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
  return ExitCode::Ok;
}

// The options of the command turned into the engine's options of the run.
void ApplyOptions(const TConvertOptions& o, const Target& T, TReplaceOptions& Opt) {
  if (T.IsDir) {
    Opt.Dest = sdFolder;
    Opt.Directory = T.P.string();
    Opt.IncludeSubDirs = o.Recursive;
  }
  Opt.MakeBackup = !o.NoBackup;
  Opt.BackupDir = o.BackupDir.empty()
                      ? (T.Base / res::SDefaultBackupSubDir).string()
                      : fs::absolute(U8Path(o.BackupDir)).lexically_normal().string();
  Opt.WriteLog = !o.NoLog;
  Opt.ViewLog = o.ViewLog;
  Opt.CompleteConversion = !o.Classic;
}

// A file the run writes after the conversion (the patch, the report) is renamed into place:
// under the name of a unit, project or form it would take that source file's place.
void RefuseSourceName(const std::string& Path, const char* What) {
  const std::string Ext = UpperCase(fs::path(Path).extension().string());
  if (Ext == ".PAS" || Ext == ".DPR" || Ext == ".DFM" || Ext == ".NFM")
    throw Exception(Path + ": " + What + " cannot take the name of a unit, project or form file");
}

// The --diff patch while a run feeds it; put in place by Commit, else left out entirely.
struct TDiffScope {
  TComponentReplacer& R;
  std::optional<TDiffWriter> Writer;
  TDiffScope(TComponentReplacer& Replacer, const std::string& Path, const fs::path& Base)
      : R(Replacer) {
    if (Path.empty()) return;
    const std::string Full = fs::absolute(Path).lexically_normal().string();
    RefuseSourceName(Path, "the patch");
    CheckWritable(Full);  // found out before anything is converted
    R.AddRewriteSink(&Writer.emplace(FileSystem(), Full, Base.string()));
  }
  ~TDiffScope() {
    if (Writer) R.RemoveRewriteSink(&*Writer);
  }
  TDiffScope(const TDiffScope&) = delete;
  TDiffScope& operator=(const TDiffScope&) = delete;
};

// Runs the conversion, feeding and then writing the report when one is asked for; Ok is
// whether every changed file was put in place. Failed when units are missing (printed).
ExitCode RunEngine(const TConvertOptions& o, const Target& T, TComponentReplacer& R, bool Ibx,
                   bool& Ok, TPhaseTimes* Times) {
  TerminalProgress Progress(!o.Quiet && TerminalProgress::StderrIsTerminal(), Times);
  TBusyIndicatorScope ProgressScope(&Progress);
  TConversionReport Report;
  const std::string ReportPath =
      o.Report.empty() ? std::string() : fs::absolute(U8Path(o.Report)).lexically_normal().string();
  if (!o.Report.empty()) {
    // A report that cannot be written is found out before anything is converted.
    RefuseSourceName(o.Report, "the report");
    CheckWritable(ReportPath);
    Report.BeginRun(Ibx ? "IBX" : "BDE");
    R.SetReport(&Report);
  }
  TDiffScope Diff(R, o.Diff, T.Base);
  try {
    Ok = R.Replace();
    if (Diff.Writer) Diff.Writer->Commit();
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
    // rewriting did, and the summary says which files were not replaced.
    const std::string Text = SameText(U8Path(ReportPath).extension().string(), ".json")
                                 ? ReportToJson(Report, T.Base.string())
                                 : ReportToMarkdown(Report, T.Base.string());
    WriteWholeFile(ReportPath, Text);
  }
  return ExitCode::Ok;
}

// Prints what the run did, from its result.
void PrintSummary(const TConvertOptions& o, const Target& T, const TReplaceResult& Result, bool Ibx,
                  const std::string& VerifyLine) {
  std::ostream& Out = std::cout;
  Out << (Ibx ? "IBX" : "BDE") << " components " << (o.DryRun ? "checked in " : "converted in ")
      << (T.IsProject ? "project " : "folder ") << T.P.string() << "\n";
  if (o.DryRun) Out << "Dry run: nothing was written. These files would change:\n";
  int Changed = 0;
  for (const TProcessedFile& F : Result.Files) {
    if (!F.Changed) continue;
    ++Changed;
    Out << "  " << Shown(F.FileName, T.Base) << "  (" << F.Changes << " change(s))\n";
  }
  for (const std::string& S : Result.Skipped)
    Out << "  skipped, not found: " << Shown(S, T.Base) << "\n";
  Out << "Files processed: " << Result.Files.size() << ", "
      << (o.DryRun ? "would change: " : "changed: ") << Changed
      << ", warnings: " << Result.Warnings.size();
  if (!Result.Skipped.empty()) Out << ", skipped (not found): " << Result.Skipped.size();
  Out << "\n";
  for (const auto& W : Result.Warnings) Out << "  warning: " << W << "\n";
  if (!Result.ManualWork.empty())
    Out << "Manual work: " << Result.ManualWork.size() << " place(s)\n";
  for (const TManualWork& M : Result.ManualWork)
    Out << "  " << Shown(M.FileName, T.Base) << (M.Line > 0 ? ":" + std::to_string(M.Line) : "")
        << ": " << M.Text << "\n";
  if (!o.NoLog && !o.DryRun) Out << "Log file: " << Result.LogFile << "\n";
  if (!Result.UndoFile.empty()) Out << "Undo file: " << Result.UndoFile << "\n";
  if (!o.Report.empty()) Out << "Report: " << o.Report << "\n";
  if (!o.Diff.empty()) Out << "Diff: " << o.Diff << "\n";
  Out << VerifyLine << "\n";
  if (o.PrintLog) {
    const std::string Log = LogText(Result.LogFile);
    if (!Log.empty()) Out << "\n" << Log;
  }
}

// Names on standard error the files a run could not put in place, and how to undo the rest.
void PrintFailures(const TReplaceResult& Result) {
  for (const auto& [File, Why] : Result.Failed)
    std::cerr << "vkrmig: could not replace " << File << ": " << Why << "\n";
  const int Changed = Result.ChangedCount();
  const int Replaced = Changed - static_cast<int>(Result.Failed.size());
  if (Replaced > 0 && !Result.UndoFile.empty())
    std::cerr << "vkrmig: " << Replaced << " of " << Changed
              << " files were replaced; vkrmig restore " << Result.UndoFile
              << " brings back the originals\n";
}

// The conversion of a checked target.
ExitCode Convert(const TConvertOptions& o, const Target& T) {
  TVKRReplacers Replacers;
  TReplaceOptions& Opt = Replacers.ReplaceOptions();
  const bool Ibx = SameText(o.From, "ibx");
  TComponentReplacer& R = ReplacerFor(Replacers, o.From);
  THostScope Host;
  if (T.IsProject) {
    if (ExitCode C = ChooseUnits(o, T, Host, Opt); C != ExitCode::Ok) return C;
  }
  ApplyOptions(o, T, Opt);
  R.SetDryRun(o.DryRun);
  std::optional<TPrivateLog> Private;
  if (o.PrintLog && (o.NoLog || o.DryRun)) R.SetLogFileName(Private.emplace().Path);
  bool Ok = false;
  // The run's own output is checked as it is written: the tree is not read again.
  std::optional<TPhaseTimes> Times;
  if (o.PhaseTimes) Times.emplace("preparing");
  TVerifier Verify(R);
  TRewriteSinkScope VerifyScope(R, Verify);
  TPhaseTimes* Timing = Times ? &*Times : nullptr;
  if (ExitCode C = RunEngine(o, T, R, Ibx, Ok, Timing); C != ExitCode::Ok) return C;
  if (Times) Times->Mark("checks and summary");
  if (!o.Quiet) PrintSummary(o, T, R.Result(), Ibx, VerifySummaryLine(Verify.Evaluate()));
  if (Times) Times->Print(std::cerr);
  if (Ok) return ExitCode::Ok;
  PrintFailures(R.Result());
  return ExitCode::Failed;
}

}  // namespace

ExitCode RunConvert(const TConvertOptions& o) {
  return Guarded([&]() -> ExitCode {
    if (!UseAnsiCodePage(o.AnsiCodePage)) return ExitCode::Usage;
    Target T;
    if (ExitCode C = CheckTarget(o, T); C != ExitCode::Ok) return C;
    return Convert(o, T);
  });
}

}  // namespace vkr::cli
