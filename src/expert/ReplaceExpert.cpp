/*
 * Runs the migration from the IDE's menu item. RunWizard shows the wizard form with settings read
 * from the per-user registry, then either restores from an undo file or runs the replacer for the
 * chosen mode, and saves the settings afterwards. A replace saves the project, brings the
 * project's source editors forward, runs the replacer inside one wait display, rereads the
 * project's units and reports the outcome in a message box. The first replacer supplies the
 * options, title and settings section for every replacer. The menu item calls back into this
 * object, so the destructor removes it.
 */
#include "expert/ReplaceExpert.h"

#include <exception>
#include <utility>
#include <vector>

#include "expert/SaveWarn.h"
#include "host/IDEUtils.h"
#include "host/ProductMenu.h"
#include "host/ShellExecute.h"
#include "platform/BusyIndicator.h"
#include "platform/Exception.h"
#include "platform/UIServices.h"
#include "platform/UserRegistry.h"
#include "replace/ReplaceRun.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// Fills the one "%s" of Pattern with Value.
std::string FormatOne(const std::string& Pattern, const std::string& Value) {
  std::string R = Pattern;
  // Replaces only the first "%s". A pattern without one comes back unchanged, and a "%s" inside
  // Value is not scanned again.
  if (auto Pos = R.find("%s"); Pos != std::string::npos) R.replace(Pos, 2, Value);
  return R;
}

// Text, then a blank line and one line per detail; Text alone without details.
std::string WithDetails(const std::string& Text, const std::vector<std::string>& Details) {
  // For example, "Failed" with details {"a", "b"} gives "Failed\n\na\nb".
  if (Details.empty()) return Text;
  std::string R = Text + "\n";
  for (const std::string& Line : Details) R += "\n" + Line;
  return R;
}

// "<file>: <reason>" for each pair.
std::vector<std::string> FileReasons(
    const std::vector<std::pair<std::string, std::string>>& Failures) {
  std::vector<std::string> Lines;
  for (const auto& [File, Reason] : Failures)
    Lines.push_back(Format(res::SFileAndReason, File.c_str(), Reason.c_str()));
  return Lines;
}

// Unit files are told from the project's other modules by their last four characters.
bool IsUnitFile(const std::string& FileName) {
  // Compares the upper-cased ending, so "Main.pas" and "MAIN.PAS" both count. Names shorter than
  // four characters never match.
  return FileName.size() >= 4 && UpperCase(FileName.substr(FileName.size() - 4)) == ".PAS";
}

// Ends the StartWait of its scope.
struct TStopWaitGuard {
  TStopWaitGuard() = default;
  TStopWaitGuard(const TStopWaitGuard&) = delete;
  TStopWaitGuard& operator=(const TStopWaitGuard&) = delete;
  // Runs on every way out of ConvertAndReload, including the early return for a cancelled run and
  // any exception passing through. The deleted copy operations keep StopWait to one call per
  // guard.
  ~TStopWaitGuard() { StopWait(); }
};

// The IDE rereads every unit of the project, as a phase of the run's progress.
void ReloadUnits() {
  std::vector<std::string> Units;
  // Collects the units first so that the phase can start with its full count before the first
  // reload.
  for (int I = 0, N = TIDEUtils::GetProjectModuleCount(); I < N; ++I) {
    std::string FileName = TIDEUtils::GetProjectModuleFileName(I);
    if (!FileName.empty() && IsUnitFile(FileName)) Units.push_back(std::move(FileName));
  }
  BeginProgressPhase(res::SPhaseReloading, Units.size());
  for (std::size_t I = 0; I < Units.size(); ++I) {
    ReportProgress(I, Units.size(), Units[I]);
    TIDEUtils::ReloadFile(Units[I]);
  }
  // A final report with the count equal to the total and an empty name closes the phase. With no
  // units this reports 0 of 0.
  ReportProgress(Units.size(), Units.size(), {});
}

}  // namespace

TCompReplaceExpert::TCompReplaceExpert(TWizardFormClass FormClass, TComponentReplacer& Replacer,
                                       TKSMenu& Menu, std::string ProductName)
    : FProductName(std::move(ProductName)), FFormClass(FormClass), FMenu(&Menu) {
  // Must come before MenuItemName, which reads the options through the first replacer.
  AddReplacer(Replacer);
  FMenuItemName = MenuItemName();
  // The item holds a plain pointer: the destructor removes the item before the pointer dangles.
  FMenu->AddWizard(res::SExpertMenuCaption, FMenuItemName, [this] { RunWizard(); });
}

TCompReplaceExpert::~TCompReplaceExpert() {
  // Uses the name stored by the constructor, so the removed item is the one that was added.
  FMenu->RemoveItem(FMenuItemName);
}

void* TCompReplaceExpert::QueryInterface(const TGUID& IID) {
  // Every other interface gets nullptr.
  if (IID == IUnknown::IID || IID == IOTANotifier::IID || IID == IOTAWizard::IID)
    return static_cast<IOTAWizard*>(this);
  return nullptr;
}

std::string TCompReplaceExpert::GetIDString() {
  return std::string(res::SExpertIDPrefix) + MainOptions().Name + res::SExpertIDSuffix + "." +
         RemoveAmpersands(FProductName);
}

std::string TCompReplaceExpert::GetName() {
  return MainOptions().Title();
}

std::string TCompReplaceExpert::MenuItemName() const {
  std::string Name = MainOptions().Name;
  // For example, an options Name of "A/B" becomes "A_B" in the item name.
  for (char& C : Name)
    if (C == '/') C = '_';
  return res::SExpertItemPrefix + Name + RemoveAmpersands(FProductName);
}

void TCompReplaceExpert::AddReplacer(TComponentReplacer& Replacer) {
  FReplacers.push_back(&Replacer);
}

TComponentReplacer& TCompReplaceExpert::GetReplacer(int Index) const {
  // A mode without a replacer must not reach past the list.
  if (Index < 0 || Index >= ReplacerCount())
    throw Exception("There is no conversion for the wizard's mode " + std::to_string(Index) + ".");
  return *FReplacers[static_cast<std::size_t>(Index)];
}

TReplaceOptions& TCompReplaceExpert::MainOptions() const {
  // front() relies on the constructor having added the first replacer.
  return FReplacers.front()->Options();
}

void TCompReplaceExpert::RunWizard() {
  std::unique_ptr<TWizardForm> Form = FFormClass();
  TReplaceOptions& Options = MainOptions();
  const std::string Product = RemoveAmpersands(FProductName);
  Form->FProductName = Product;
  Form->FOptions = &Options;
  Form->SetNames(Options.Name, Product);
  Form->rbModeReplace.Caption = FormatOne(res::SModeReplaceFormat, Options.Name);
  // Loads the settings after the form's names and options are set and before it is shown, so the
  // saved history appears in the dialog.
  LoadSettings(*Form);
  // A cancelled dialog returns before any work and before SaveSettings, so nothing from the dialog
  // is stored.
  if (Form->ShowModal() != mrOk) return;
  const int Mode = Form->GetMode();
  // Restore is checked first. Any other mode goes through GetReplacer, and if that throws, the
  // exception leaves RunWizard before the settings are saved.
  if (Mode == ModeRestore)
    RunRestore(Form->edUndoFile.Text);
  else
    RunReplace(GetReplacer(Mode));
  // Reached after a run that reported its own failure, so the settings are still saved.
  SaveSettings(*Form);
}

std::unique_ptr<TRegIniFile> TCompReplaceExpert::OpenSettings() {
  return OpenUserRegistry(QuarnelRegistryKey);
}

void TCompReplaceExpert::LoadSettings(TWizardForm& Form) {
  std::unique_ptr<TRegIniFile> Reg = OpenSettings();
  // Load and save use the same section, the main options' title, so they read and write the same
  // place.
  const std::string Section = MainOptions().Title();
  MainOptions().Load(*Reg, Section);
  Form.LoadHistory(*Reg, Section);
}

void TCompReplaceExpert::SaveSettings(TWizardForm& Form) {
  std::unique_ptr<TRegIniFile> Reg = OpenSettings();
  const std::string Section = MainOptions().Title();
  MainOptions().Save(*Reg, Section);
  Form.SaveHistory(*Reg, Section);
}

void TCompReplaceExpert::ShowMessage(const std::string& Text, int Icon) const {
  UIServices().MessageBox(Text, MainOptions().Title(), MB_OK | Icon);
}

void TCompReplaceExpert::RunReplace(TComponentReplacer& Replacer) {
  TReplaceOptions& Opt = Replacer.Options();
  const bool InProject = Opt.Dest == sdProject;
  const std::string ProjectFile = TIDEUtils::GetProjectFileName();
  // Asks for confirmation only for a run into an open project. Without a project file, the run
  // goes straight on.
  if (!ProjectFile.empty() && InProject && !ConfirmAction(Opt.Title(), true, false)) return;
  if (InProject) {
    // A project that cannot be saved stops the run before any file changes.
    if (!TIDEUtils::SaveProject()) {
      ShowMessage(res::SCannotStartReplace, MB_ICONINFORMATION);
      return;
    }
    HideProjectForms();
  }
  std::string Error;
  const TRunOutcome Outcome = ConvertAndReload(Replacer, InProject, Error);
  ReportReplace(Replacer, Outcome, Error);
}

TCompReplaceExpert::TRunOutcome TCompReplaceExpert::ConvertAndReload(TComponentReplacer& Replacer,
                                                                     bool InProject,
                                                                     std::string& Error) {
  // One progress display from the first unit converted to the last unit reloaded.
  StartWait();
  TStopWaitGuard Stop;
  TRunOutcome Outcome = TRunOutcome::Failed;
  try {
    // A false result from Replace leaves Outcome at Failed.
    if (Replacer.Replace()) Outcome = TRunOutcome::Done;
  } catch (const ERunCancelled&) {
    // The guard still ends the wait display on this return.
    return TRunOutcome::Cancelled;  // no file changed: nothing to reread
  } catch (const std::exception& E) {
    // The reason goes to the user with the run's other outcomes; the settings are still saved.
    Outcome = TRunOutcome::Raised;
    Error = E.what();
  }
  // A run that failed part way may have replaced some units already (even one that raised:
  // the log can fail after the originals are in place), so the IDE rereads them in any case.
  if (InProject) ReloadUnits();
  return Outcome;
}

void TCompReplaceExpert::ReportReplace(TComponentReplacer& Replacer, TRunOutcome Outcome,
                                       const std::string& Error) const {
  if (Outcome == TRunOutcome::Cancelled) {
    ShowMessage(res::SReplaceCancelled, MB_ICONINFORMATION);
  } else if (Outcome == TRunOutcome::Raised) {
    ShowMessage(WithDetails(res::SReplaceFailed, {Error}), MB_ICONERROR);
  } else if (Outcome == TRunOutcome::Failed) {
    const auto& Failed = Replacer.FailedFiles();
    std::vector<std::string> Lines = FileReasons(Failed);
    const int Changed = Replacer.ChangedFiles();
    // For example, Changed 5 with 2 failed files gives Replaced 3. The "3 of 5" line is added only
    // when backups are made.
    const int Replaced = Changed - static_cast<int>(Failed.size());
    if (Replaced > 0 && Replacer.Options().MakeBackup)
      Lines.push_back(Format(res::SReplacedPart, Replaced, Changed));
    ShowMessage(WithDetails(res::SReplaceFailed, Lines), MB_ICONERROR);
  } else {
    ReportSuccess(Replacer.Result());
  }
}

void TCompReplaceExpert::ReportSuccess(const TReplaceResult& Result) const {
  // The first line holds the counts of files, changed files and warnings.
  std::vector<std::string> Lines{Format(res::SReplaceCounts, static_cast<int>(Result.Files.size()),
                                        Result.ChangedCount(),
                                        static_cast<int>(Result.Warnings.size()))};
  if (!Result.Skipped.empty()) {
    // Empty entries become blank lines in WithDetails, which separate the skipped units and the
    // log notice from the counts.
    Lines.push_back({});
    Lines.push_back(res::SUnitsSkipped);
    Lines.insert(Lines.end(), Result.Skipped.begin(), Result.Skipped.end());
  }
  if (Result.LogNotOpened) {
    Lines.push_back({});
    Lines.push_back(Format(res::SCannotOpenLog, Result.LogFile.c_str()));
  }
  const std::string Text = WithDetails(res::SReplaceSuccess, Lines);
  const std::string Title = MainOptions().Title();
  // Without a log file there is a plain OK box. With one, an extra button opens the log through
  // the shell, and a failed open is reported as a warning with the same cannot-open text.
  if (Result.LogFile.empty()) {
    ShowMessage(Text, MB_ICONINFORMATION);
    return;
  }
  if (UIServices().MessageBoxExtra(Text, Title, MB_OK | MB_ICONINFORMATION, res::SOpenLog) ==
          IDEXTRA &&
      !ShellOpen(Result.LogFile))
    ShowMessage(Format(res::SCannotOpenLog, Result.LogFile.c_str()), MB_ICONWARNING);
}

void TCompReplaceExpert::RunRestore(const std::string& UndoFileName) {
  // Confirmation comes before the project is closed, so declining changes nothing.
  if (!ConfirmAction(MainOptions().Title(), false, true)) return;
  // Read before closing, so that every path, including an exception rethrown below, can reopen the
  // same project.
  const std::string ProjectFile = TIDEUtils::GetProjectFileName();
  TIDEUtils::CloseProjectGroup();
  TComponentReplacer& Main = *FReplacers.front();
  std::string Message;
  int Icon = MB_ICONERROR;
  try {
    // Restores with the main replacer, whatever mode was chosen.
    if (Main.Restore(UndoFileName)) {
      Message = res::SRestoreSuccess;
      Icon = MB_ICONINFORMATION;
    } else {
      Message = WithDetails(res::SRestoreFailed, FileReasons(Main.RestoreFailures()));
    }
  } catch (const std::exception& E) {
    // An unreadable or refused undo file is told like any other failure.
    Message = WithDetails(res::SRestoreFailed, {E.what()});
  } catch (...) {
    // The expert closed the project; whatever this is must not leave it closed.
    TIDEUtils::OpenProject(ProjectFile);
    throw;
  }
  ShowMessage(Message, Icon);
  // The message is shown before the project is reopened.
  TIDEUtils::OpenProject(ProjectFile);
}

void TCompReplaceExpert::HideProjectForms() {
  auto Services = Supports<IOTAModuleServices>(BorlandIDEServices);
  // Without module services nothing is shown.
  if (!Services) return;
  auto Current = TIDEUtils::GetCurrentProject();
  for (int M = 0, NM = Services->GetModuleCount(); M < NM; ++M) {
    auto Module = Services->GetModule(M);
    if (!Module) continue;
    std::shared_ptr<IOTASourceEditor> Source;
    // Takes the first editor of the module that is a source editor.
    for (int E = 0, NE = Module->GetModuleFileCount(); E < NE && !Source; ++E)
      Source = Supports<IOTASourceEditor>(Module->GetModuleFileEditor(E));
    // Skips modules without a source editor and modules that consist of a single file.
    if (!Source || Module->GetModuleFileCount() <= 1) continue;
    for (int O = 0, NO = Module->GetOwnerCount(); O < NO; ++O) {
      auto Owner = Module->GetOwner(O);
      // Compares raw pointers, so only modules owned by the current project are shown, each at
      // most once. With no current project, nothing is shown.
      if (Owner && Current && Owner.get() == Current.get()) {
        Source->Show();
        break;
      }
    }
  }
}

}  // namespace vkr
