#include "expert/ReplaceExpert.h"

#include <exception>
#include <utility>
#include <vector>

#include "expert/SaveWarn.h"
#include "host/IDEUtils.h"
#include "host/ProductMenu.h"
#include "platform/Exception.h"
#include "platform/UIServices.h"
#include "platform/UserRegistry.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/StringUtils.h"

namespace vkr {

namespace {

// Fills the one "%s" of Pattern with Value.
std::string FormatOne(const std::string& Pattern, const std::string& Value) {
  std::string R = Pattern;
  if (auto Pos = R.find("%s"); Pos != std::string::npos) R.replace(Pos, 2, Value);
  return R;
}

// Text, then a blank line and one line per detail; Text alone without details.
std::string WithDetails(const std::string& Text, const std::vector<std::string>& Details) {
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
  return FileName.size() >= 4 && UpperCase(FileName.substr(FileName.size() - 4)) == ".PAS";
}

}  // namespace

TCompReplaceExpert::TCompReplaceExpert(TWizardFormClass FormClass, TComponentReplacer& Replacer,
                                       TKSMenu& Menu, std::string ProductName)
    : FProductName(std::move(ProductName)), FFormClass(FormClass), FMenu(&Menu) {
  AddReplacer(Replacer);
  FMenuItemName = MenuItemName();
  // The item holds a plain pointer: the destructor removes the item before the pointer dangles.
  FMenu->AddWizard(res::SExpertMenuCaption, FMenuItemName, [this] { RunWizard(); });
}

TCompReplaceExpert::~TCompReplaceExpert() {
  FMenu->RemoveItem(FMenuItemName);
}

void* TCompReplaceExpert::QueryInterface(const TGUID& IID) {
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
  LoadSettings(*Form);
  if (Form->ShowModal() != mrOk) return;
  const int Mode = Form->GetMode();
  if (Mode == ModeRestore)
    RunRestore(Form->edUndoFile.Text);
  else
    RunReplace(GetReplacer(Mode));
  SaveSettings(*Form);
}

std::unique_ptr<TRegIniFile> TCompReplaceExpert::OpenSettings() {
  return OpenUserRegistry(QuarnelRegistryKey);
}

void TCompReplaceExpert::LoadSettings(TWizardForm& Form) {
  std::unique_ptr<TRegIniFile> Reg = OpenSettings();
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
  if (!ProjectFile.empty() && InProject && !ConfirmAction(Opt.Title(), true, false)) return;
  if (InProject) {
    if (!TIDEUtils::SaveProject()) {
      ShowMessage(res::SCannotStartReplace, MB_ICONINFORMATION);
      return;
    }
    HideProjectForms();
  }
  bool Done = false;
  bool Raised = false;
  std::string Error;
  try {
    Done = Replacer.Replace();
  } catch (const std::exception& E) {
    // The reason goes to the user with the run's other outcomes; the settings are still saved.
    Raised = true;
    Error = E.what();
  }
  // A run that failed part way may have replaced some units already (even one that raised:
  // the log can fail after the originals are in place), so the IDE rereads them in any case.
  if (InProject) {
    for (int I = 0, N = TIDEUtils::GetProjectModuleCount(); I < N; ++I) {
      std::string FileName = TIDEUtils::GetProjectModuleFileName(I);
      if (!FileName.empty() && IsUnitFile(FileName)) TIDEUtils::ReloadFile(FileName);
    }
  }
  if (Raised) {
    ShowMessage(WithDetails(res::SReplaceFailed, {Error}), MB_ICONERROR);
  } else if (!Done) {
    const auto& Failed = Replacer.FailedFiles();
    std::vector<std::string> Lines = FileReasons(Failed);
    const int Changed = Replacer.ChangedFiles();
    const int Replaced = Changed - static_cast<int>(Failed.size());
    if (Replaced > 0 && Opt.MakeBackup)
      Lines.push_back(Format(res::SReplacedPart, Replaced, Changed));
    ShowMessage(WithDetails(res::SReplaceFailed, Lines), MB_ICONERROR);
  } else if (!Replacer.SkippedFiles().empty()) {
    std::vector<std::string> Lines{res::SUnitsSkipped};
    Lines.insert(Lines.end(), Replacer.SkippedFiles().begin(), Replacer.SkippedFiles().end());
    ShowMessage(WithDetails(res::SReplaceSuccess, Lines), MB_ICONINFORMATION);
  } else {
    ShowMessage(res::SReplaceSuccess, MB_ICONINFORMATION);
  }
}

void TCompReplaceExpert::RunRestore(const std::string& UndoFileName) {
  if (!ConfirmAction(MainOptions().Title(), false, true)) return;
  const std::string ProjectFile = TIDEUtils::GetProjectFileName();
  TIDEUtils::CloseProjectGroup();
  TComponentReplacer& Main = *FReplacers.front();
  std::string Message;
  int Icon = MB_ICONERROR;
  try {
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
  TIDEUtils::OpenProject(ProjectFile);
}

void TCompReplaceExpert::HideProjectForms() {
  auto Services = Supports<IOTAModuleServices>(BorlandIDEServices);
  if (!Services) return;
  auto Current = TIDEUtils::GetCurrentProject();
  for (int M = 0, NM = Services->GetModuleCount(); M < NM; ++M) {
    auto Module = Services->GetModule(M);
    if (!Module) continue;
    std::shared_ptr<IOTASourceEditor> Source;
    for (int E = 0, NE = Module->GetModuleFileCount(); E < NE && !Source; ++E)
      Source = Supports<IOTASourceEditor>(Module->GetModuleFileEditor(E));
    if (!Source || Module->GetModuleFileCount() <= 1) continue;
    for (int O = 0, NO = Module->GetOwnerCount(); O < NO; ++O) {
      auto Owner = Module->GetOwner(O);
      if (Owner && Current && Owner.get() == Current.get()) {
        Source->Show();
        break;
      }
    }
  }
}

}  // namespace vkr
