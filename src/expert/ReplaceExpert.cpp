#include "expert/ReplaceExpert.h"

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

TCompReplaceExpert::~TCompReplaceExpert() { FMenu->RemoveItem(FMenuItemName); }

void* TCompReplaceExpert::QueryInterface(const TGUID& IID) {
  if (IID == IUnknown::IID || IID == IOTANotifier::IID || IID == IOTAWizard::IID)
    return static_cast<IOTAWizard*>(this);
  return nullptr;
}

std::string TCompReplaceExpert::GetIDString() {
  return std::string(res::SExpertIDPrefix) + MainOptions().Name + res::SExpertIDSuffix + "." +
         RemoveAmpersands(FProductName);
}

std::string TCompReplaceExpert::GetName() { return MainOptions().Title(); }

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
    throw Exception("There is no conversion for the wizard's mode " + std::to_string(Index) +
                    ".");
  return *FReplacers[static_cast<std::size_t>(Index)];
}

TReplaceOptions& TCompReplaceExpert::MainOptions() const { return FReplacers.front()->Options(); }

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
  if (!Replacer.Replace()) {
    ShowMessage(res::SReplaceFailed, MB_ICONERROR);
    return;
  }
  if (InProject) {
    for (int I = 0, N = TIDEUtils::GetProjectModuleCount(); I < N; ++I) {
      std::string FileName = TIDEUtils::GetProjectModuleFileName(I);
      if (!FileName.empty() && IsUnitFile(FileName)) TIDEUtils::ReloadFile(FileName);
    }
  }
  ShowMessage(res::SReplaceSuccess, MB_ICONINFORMATION);
}

void TCompReplaceExpert::RunRestore(const std::string& UndoFileName) {
  if (!ConfirmAction(MainOptions().Title(), false, true)) return;
  const std::string ProjectFile = TIDEUtils::GetProjectFileName();
  TIDEUtils::CloseProjectGroup();
  bool Restored = false;
  try {
    Restored = FReplacers.front()->Restore(UndoFileName);
  } catch (...) {
    // The expert closed the project; an unreadable undo file must not leave it closed.
    TIDEUtils::OpenProject(ProjectFile);
    throw;
  }
  if (Restored)
    ShowMessage(res::SRestoreSuccess, MB_ICONINFORMATION);
  else
    ShowMessage(res::SRestoreFailed, MB_ICONERROR);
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
