/*
 * A multi-page wizard that gathers the settings for a replace or restore run into the shared
 * FOptions. The constructor lays out the controls on their sheets and binds events and actions to
 * the handlers. FormShow copies FOptions (when set) into the controls and opens step 1. NextPage
 * and PrevPage choose the following sheet from the mode and destination buttons, and NextPage
 * checks the input before leaving a page. ShowPage moves the default button and refreshes the step
 * caption. actFinishExecute writes the controls back into FOptions.
 */
#include "wizard/Wizard.h"

#include <algorithm>

#include "host/IDEUtils.h"
#include "platform/FileSystem.h"
#include "platform/UIServices.h"
#include "replace/ReplaceOptions.h"
#include "resources/RExpertRes.h"
#include "util/StringUtils.h"
#include "wizard/WizardText.h"

namespace vkr {

TWizardForm::TWizardForm()
    : TForm("WizardForm"),
      Image1(*this, "Image1"),
      StepsPageControl(*this, "StepsPageControl"),
      Step1Sheet(*this, "Step1Sheet", {}, "StepsPageControl"),
      lStep1Title(*this, "lStep1Title", res::SStep1Heading1, "Step1Sheet"),
      lStep1Heading(*this, "lStep1Heading", res::SStep1Heading2, "Step1Sheet"),
      Label2(*this, "Label2", {}, "Step1Sheet"),
      Label11(*this, "Label11", res::SStep1Note, "Step1Sheet"),
      rbModeReplace(*this, "rbModeReplace", res::SModeReplace, "Step1Sheet"),
      rbModeRestore(*this, "rbModeRestore", res::SModeRestore, "Step1Sheet"),
      Step2RestoreSheet(*this, "Step2RestoreSheet", {}, "StepsPageControl"),
      lStep2RestoreHeading(*this, "lStep2RestoreHeading", res::SStep2RestoreHeading,
                           "Step2RestoreSheet"),
      lUndoFile(*this, "lUndoFile", res::SBackupFileLabel, "Step2RestoreSheet"),
      edUndoFile(*this, "edUndoFile", {}, "Step2RestoreSheet"),
      btRestoreBrowse(*this, "btRestoreBrowse", res::SRestoreBrowse, "Step2RestoreSheet"),
      lRestoreNote(*this, "lRestoreNote", res::SStep2RestoreNote, "Step2RestoreSheet"),
      Step2ReplaceSheet(*this, "Step2ReplaceSheet", {}, "StepsPageControl"),
      lStep2ReplaceHeading(*this, "lStep2ReplaceHeading", res::SStep2ReplaceHeading,
                           "Step2ReplaceSheet"),
      rbDestProject(*this, "rbDestProject", res::SDestProject, "Step2ReplaceSheet"),
      rbDestFolder(*this, "rbDestFolder", res::SDestFolder, "Step2ReplaceSheet"),
      lReplaceNote(*this, "lReplaceNote", res::SStep2ReplaceNote, "Step2ReplaceSheet"),
      Step3ProjSheet(*this, "Step3ProjSheet", {}, "StepsPageControl"),
      lStep3ProjHeading(*this, "lStep3ProjHeading", res::SStep3ProjHeading, "Step3ProjSheet"),
      lbModules(*this, "lbModules", {}, "Step3ProjSheet"),
      btSelect(*this, "btSelect", res::SSelectAll, "Step3ProjSheet"),
      btDeselect(*this, "btDeselect", res::SDeselectAll, "Step3ProjSheet"),
      Step3DirSheet(*this, "Step3DirSheet", {}, "StepsPageControl"),
      lStep3DirHeading(*this, "lStep3DirHeading", res::SStep3DirHeading, "Step3DirSheet"),
      lDirectory(*this, "lDirectory", res::STargetFolderLabel, "Step3DirSheet"),
      cbDirectory(*this, "cbDirectory", {}, "Step3DirSheet"),
      btBrowseFolder(*this, "btBrowseFolder", res::SBrowse, "Step3DirSheet"),
      chSubDirs(*this, "chSubDirs", res::SIncludeSubDirs, "Step3DirSheet"),
      Step4Sheet(*this, "Step4Sheet", {}, "StepsPageControl"),
      lStep4Heading(*this, "lStep4Heading", res::SStep4Heading, "Step4Sheet"),
      actMakeBackup(*this, "actMakeBackup", res::SMakeBackup),
      chMakeBackup(*this, "chMakeBackup", res::SMakeBackup, "Step4Sheet"),
      lBackupFolder(*this, "lBackupFolder", res::SBackupFolderLabel, "Step4Sheet"),
      cbBackupDir(*this, "cbBackupDir", {}, "Step4Sheet"),
      btBrowseBackFolder(*this, "btBrowseBackFolder", res::SBrowse, "Step4Sheet"),
      actWriteLog(*this, "actWriteLog", res::SWriteLog),
      chWriteLog(*this, "chWriteLog", res::SWriteLog, "Step4Sheet"),
      lblLogNote(*this, "lblLogNote", res::SLogNote, "Step4Sheet"),
      chViewLog(*this, "chViewLog", res::SViewLog, "Step4Sheet"),
      chComplete(*this, "chComplete", res::SComplete, "Step4Sheet"),
      FinalStepSheet(*this, "FinalStepSheet", {}, "StepsPageControl"),
      lFinalHeading(*this, "lFinalHeading", res::SFinalHeading, "FinalStepSheet"),
      Label15(*this, "Label15", res::SFinalNote, "FinalStepSheet"),
      lSummaryTitle(*this, "lSummaryTitle", res::SSummaryLabel, "FinalStepSheet"),
      SummaryScrollBox(*this, "SummaryScrollBox", {}, "FinalStepSheet"),
      lSummary(*this, "lSummary", {}, "SummaryScrollBox"),
      actBack(*this, "actBack", res::SBack),
      actNext(*this, "actNext", res::SNext),
      actFinish(*this, "actFinish", res::SFinish),
      btPrev(*this, "btPrev", res::SBack),
      btNext(*this, "btNext", res::SNext),
      btFinish(*this, "btFinish", res::SFinish),
      btCancel(*this, "btCancel", res::SCancel) {
  Position = TPosition::poScreenCenter;
  StepsPageControl.ShowTabs = false;
  // The order of Pages counts: GetStepCount takes its size less 2, since the two step-2 sheets and
  // the two step-3 sheets are alternatives, so seven sheets give five replace steps.
  StepsPageControl.Pages = {&Step1Sheet,    &Step2RestoreSheet, &Step2ReplaceSheet, &Step3ProjSheet,
                            &Step3DirSheet, &Step4Sheet,        &FinalStepSheet};
  StepsPageControl.ActivePage = &Step1Sheet;
  for (TLabel* heading :
       {&lStep1Title, &lStep1Heading, &lStep2RestoreHeading, &lStep2ReplaceHeading,
        &lStep3ProjHeading, &lStep3DirHeading, &lStep4Heading, &lFinalHeading})
    heading->Bold = true;
  // The summary keeps its own line breaks; a long folder name scrolls rather than wraps.
  for (TLabel* text : {&Label2, &Label11, &lRestoreNote, &lReplaceNote, &lblLogNote, &Label15})
    text->WordWrap = true;
  lUndoFile.FocusControl = &edUndoFile;
  lDirectory.FocusControl = &cbDirectory;
  lBackupFolder.FocusControl = &cbBackupDir;

  rbModeReplace.SetChecked(true);
  rbDestProject.SetChecked(true);
  chMakeBackup.Checked = true;
  chWriteLog.Checked = true;

  // Both mode buttons share one handler: switching mode changes only the step count shown in the
  // caption.
  rbModeReplace.OnClick = [this] { rbModeReplaceClick(); };
  rbModeRestore.OnClick = [this] { rbModeReplaceClick(); };
  btRestoreBrowse.OnClick = [this] { btRestoreBrowseClick(); };
  btBrowseFolder.OnClick = [this] { btBrowseFolderClick(); };
  btBrowseBackFolder.OnClick = [this] { btBrowseBackFolderClick(); };
  cbBackupDir.OnChange = [this] { cbBackupDirChange(); };
  btSelect.OnClick = [this] { btSelectClick(); };
  btDeselect.OnClick = [this] { btDeselectClick(); };

  actMakeBackup.OnExecute = [this] { actMakeBackupExecute(); };
  actMakeBackup.OnUpdate = [this] { actMakeBackupUpdate(); };
  // The check box runs through its action, so the action's OnUpdate can enable or disable the
  // backup folder controls to match it.
  chMakeBackup.Action = &actMakeBackup;
  actWriteLog.OnExecute = [this] { actWriteLogExecute(); };
  actWriteLog.OnUpdate = [this] { actWriteLogUpdate(); };
  chWriteLog.Action = &actWriteLog;
  actBack.OnExecute = [this] { actBackExecute(); };
  actBack.OnUpdate = [this] { actBackUpdate(); };
  btPrev.Action = &actBack;
  actNext.OnExecute = [this] { actNextExecute(); };
  actNext.OnUpdate = [this] { actNextUpdate(); };
  btNext.Action = &actNext;
  btNext.Default = true;
  actFinish.OnExecute = [this] { actFinishExecute(); };
  actFinish.OnUpdate = [this] { actFinishUpdate(); };
  btFinish.Action = &actFinish;
  // Finish and Cancel close the modal form with their own result; Cancel also answers Esc.
  btFinish.ModalResult = mrOk;
  btCancel.ModalResult = mrCancel;
  btCancel.Cancel = true;

  Image1.Width = 120;
  Image1.Height = 260;

  OpenDialog.Filter = res::SUndoFileFilter;
  OpenDialog.PathMustExist = true;
  OpenDialog.FileMustExist = true;
  OpenDialog.HideReadOnly = true;
  OpenDialog.EnableSizing = true;
}

std::unique_ptr<TWizardForm> CreateWizardForm() {
  return std::make_unique<TWizardForm>();
}

int TWizardForm::GetMode() {
  // ModeRestore for a restore, 0 for a replace.
  return rbModeRestore.Checked() ? ModeRestore : 0;
}

void TWizardForm::SetNames(const std::string& SourceName, const std::string& ProductName) {
  // The welcome text takes the product name twice, around the source name.
  Label2.Caption = FormatText(res::SWizardWelcome, {ProductName, SourceName, ProductName});
}

std::vector<TRadioButton*> TWizardForm::ModeButtons() {
  return {&rbModeReplace, &rbModeRestore};
}

void TWizardForm::FormShow() {
  // The project is read again at every showing; without one, the project destination is disabled.
  FProjectFileName = TIDEUtils::GetProjectFileName();
  const bool hasProject = !FProjectFileName.empty();
  rbDestProject.Enabled = hasProject;
  // The project destination is picked only when a project is open and the saved options chose it
  // (Dest 0); otherwise the folder destination is picked.
  if (hasProject && FOptions && FOptions->Dest == 0)
    rbDestProject.SetChecked(true);
  else
    rbDestFolder.SetChecked(true);
  if (FOptions) {
    cbDirectory.Text = FOptions->Directory;
    chSubDirs.Checked = FOptions->IncludeSubDirs;
    chMakeBackup.Checked = FOptions->MakeBackup;
    chWriteLog.Checked = FOptions->WriteLog;
    chViewLog.Checked = FOptions->ViewLog;
    chComplete.Checked = FOptions->CompleteConversion;
  }
  // The backup folder starts empty at each showing.
  cbBackupDir.Text.clear();
  ShowPage(Step1Sheet);
}

void TWizardForm::FormClose() {
  // With the list empty again, the next FillUnitList fills it from the project afresh.
  lbModules.Items.clear();
}

void TWizardForm::rbModeReplaceClick() {
  UpdateCaption();
}

void TWizardForm::btRestoreBrowseClick() {
  // The dialog opens in the folder of the file already entered.
  OpenDialog.InitialDir = ExtractFileDir(edUndoFile.Text, PathRules);
  OpenDialog.FileName.clear();
  if (UIServices().ExecuteOpenDialog(OpenDialog)) edUndoFile.Text = OpenDialog.FileName;
}

void TWizardForm::btBrowseFolderClick() {
  std::string folder;
  if (UIServices().SelectDirectory(res::SSelectDirectory, "", folder)) cbDirectory.Text = folder;
}

void TWizardForm::btBrowseBackFolderClick() {
  std::string folder;
  if (UIServices().SelectDirectory(res::SSelectDirectory, "", folder)) {
    cbBackupDir.Text = folder;
    // The flag records that the user chose the backup folder; any edit of the box sets it as well.
    FBackupDirEdited = true;
  }
}

void TWizardForm::cbBackupDirChange() {
  FBackupDirEdited = true;
}

void TWizardForm::btSelectClick() {
  for (std::size_t i = 0; i < lbModules.Items.size(); ++i) lbModules.SetItemChecked(i, true);
}

void TWizardForm::btDeselectClick() {
  for (auto& item : lbModules.Items) item.Checked = false;
}

void TWizardForm::actNextExecute() {
  NextPage();
}

void TWizardForm::actBackExecute() {
  PrevPage();
}

void TWizardForm::actFinishExecute() {
  if (!FOptions) return;
  // Dest 0 names the project destination, 1 the folder destination.
  if (rbDestProject.Checked()) {
    FOptions->Dest = 0;
    // The units not on disk go last, for the run to name them as skipped.
    using TItem = TCheckListBox::TItem;
    auto& items = lbModules.Items;
    // Unchecked enabled entries go; disabled ones (units not found on disk) stay whatever their
    // mark. The partition then puts checked entries first, order kept. Example: A checked, B
    // unchecked, C disabled and unchecked, D checked gives A, D, C; missing points at C, so
    // SkipMissing is true and Units is "A\r\nD\r\nC\r\n". The list box itself is changed.
    std::erase_if(items, [](const TItem& item) { return !item.Checked && item.Enabled; });
    const auto missing = std::stable_partition(items.begin(), items.end(),
                                               [](const TItem& item) { return item.Checked; });
    std::string units;
    for (const auto& item : items) units += item.Text + "\r\n";
    FOptions->Units = units;
    FOptions->SkipMissing = missing != items.end();
  } else {
    FOptions->Dest = 1;
  }
  FOptions->Directory = cbDirectory.Text;
  FOptions->IncludeSubDirs = chSubDirs.Checked;
  FOptions->MakeBackup = chMakeBackup.Checked;
  FOptions->BackupDir = GetBackupDir();
  FOptions->WriteLog = chWriteLog.Checked;
  FOptions->ViewLog = chViewLog.Checked;
  FOptions->CompleteConversion = chComplete.Checked;
  // Both folders go into the boxes' drop-down history.
  AddToHistory(cbDirectory);
  AddToHistory(cbBackupDir);
}

void TWizardForm::actNextUpdate() {
  const TTabSheet* page = StepsPageControl.ActivePage;
  // Next needs an undo file on the restore page and a folder on the folder page, and is off on the
  // final page, where Finish takes over.
  if (page == &Step2RestoreSheet)
    actNext.Enabled = !edUndoFile.Text.empty();
  else if (page == &Step3DirSheet)
    actNext.Enabled = !cbDirectory.Text.empty();
  else
    actNext.Enabled = page != &FinalStepSheet;
}

void TWizardForm::actBackUpdate() {
  actBack.Enabled = StepsPageControl.ActivePage != &Step1Sheet;
}

void TWizardForm::actFinishUpdate() {
  actFinish.Enabled = StepsPageControl.ActivePage == &FinalStepSheet;
}

void TWizardForm::actMakeBackupUpdate() {
  // Run through the action's OnUpdate, so the folder controls follow the check box.
  const bool on = chMakeBackup.Checked;
  lBackupFolder.Enabled = on;
  cbBackupDir.Enabled = on;
  btBrowseBackFolder.Enabled = on;
}

void TWizardForm::actWriteLogUpdate() {
  // The view-log option and its note are only meaningful while a log is written.
  const bool on = chWriteLog.Checked;
  chViewLog.Enabled = on;
  lblLogNote.Enabled = on;
}

void TWizardForm::ShowPage(TTabSheet& Page) {
  StepsPageControl.ActivePage = &Page;
  // Enter goes on to the next step, and finishes on the last: "Next >" is disabled there,
  // and a disabled default would leave Enter to whatever button has the focus.
  const bool last = &Page == &FinalStepSheet;
  btNext.Default = !last;
  btFinish.Default = last;
  UpdateCaption();
}

void TWizardForm::Inform(const std::string& Text) {
  // With no options the message box has an empty caption.
  const std::string caption = FOptions ? FOptions->Title() : std::string();
  UIServices().MessageBox(Text, caption, MB_OK | MB_ICONINFORMATION);
}

void TWizardForm::NextPage() {
  TTabSheet* page = StepsPageControl.ActivePage;
  if (page == &Step1Sheet) {
    // Step 1 branches on the mode: restore and replace have different second pages.
    ShowPage(rbModeRestore.Checked() ? Step2RestoreSheet : Step2ReplaceSheet);
  } else if (page == &Step2RestoreSheet) {
    // A missing undo file keeps the wizard on this page, with a message and the focus back on the
    // file name.
    if (FileSystem().FileExists(edUndoFile.Text)) {
      BuildRestoreSummary();
      ShowPage(FinalStepSheet);
    } else {
      Inform(FormatText(res::SUndoFileNotExist, {edUndoFile.Text}));
      edUndoFile.SetFocus();
    }
  } else if (page == &Step2ReplaceSheet) {
    if (rbDestProject.Checked()) {
      // The unit list is built before its page is shown; FillUnitList leaves a list already filled
      // as it is.
      FillUnitList();
      ShowPage(Step3ProjSheet);
    } else {
      ShowPage(Step3DirSheet);
    }
  } else if (page == &Step3ProjSheet) {
    // CheckUnitsSelected shows its own message when it fails, so nothing else is needed here.
    if (CheckUnitsSelected()) {
      SetDefaultBackupDir();
      ShowPage(Step4Sheet);
    }
  } else if (page == &Step3DirSheet) {
    // As on the restore page, a missing folder keeps the wizard here with the focus on the folder
    // box.
    if (FileSystem().DirExists(cbDirectory.Text)) {
      SetDefaultBackupDir();
      ShowPage(Step4Sheet);
    } else {
      Inform(FormatText(res::STargetDirNotExist, {cbDirectory.Text}));
      cbDirectory.SetFocus();
    }
  } else if (page == &Step4Sheet) {
    // The summary is built from the current controls each time the final page is reached.
    BuildReplaceSummary();
    ShowPage(FinalStepSheet);
  }
}

void TWizardForm::PrevPage() {
  TTabSheet* page = StepsPageControl.ActivePage;
  // Mirrors NextPage: the final page goes back to the restore page in restore mode and to step 4
  // in replace mode.
  if (page == &Step2RestoreSheet || page == &Step2ReplaceSheet)
    ShowPage(Step1Sheet);
  else if (page == &Step3ProjSheet || page == &Step3DirSheet)
    ShowPage(Step2ReplaceSheet);
  else if (page == &Step4Sheet)
    ShowPage(rbDestProject.Checked() ? Step3ProjSheet : Step3DirSheet);
  else if (page == &FinalStepSheet)
    ShowPage(rbModeRestore.Checked() ? Step2RestoreSheet : Step4Sheet);
}

void TWizardForm::UpdateCaption() {
  Caption = FormatText(res::SWizardCaption, {FProductName, std::to_string(GetCurrentStep()),
                                             std::to_string(GetStepCount())});
}

int TWizardForm::GetCurrentStep() {
  const TTabSheet* page = StepsPageControl.ActivePage;
  if (page == &Step1Sheet) return 1;
  if (page == &Step2RestoreSheet || page == &Step2ReplaceSheet) return 2;
  if (page == &Step3ProjSheet || page == &Step3DirSheet) return 3;
  if (page == &Step4Sheet) return 4;
  // Only the final page is left: it is step 3 of a restore (1, 2, final) and step 5 of a replace.
  return rbModeRestore.Checked() ? 3 : 5;
}

int TWizardForm::GetStepCount() {
  return rbModeRestore.Checked() ? 3 : static_cast<int>(StepsPageControl.Pages.size()) - 2;
}

void TWizardForm::FillUnitList() {
  // Only an empty list is filled, so that going back and forth keeps the check marks.
  if (!lbModules.Items.empty()) return;
  const int count = TIDEUtils::GetProjectModuleCount();
  for (int i = 0; i < count; ++i) {
    const std::string fileName = TIDEUtils::GetProjectModuleFileName(i);
    // Only files ending in ".pas" in any letter case are listed: "Main.PAS" and "main.pas" both
    // pass, and names shorter than four characters are skipped.
    if (fileName.size() < 4 || UpperCase(fileName.substr(fileName.size() - 4)) != ".PAS") continue;
    // Entries start unchecked with the bare file name; a unit missing on disk is disabled and
    // given a note.
    TCheckListBox::TItem item{ExtractFileName(fileName, PathRules), false};
    if (!FileSystem().FileExists(fileName)) {
      item.Enabled = false;
      item.Note = res::SUnitNotFound;
    }
    lbModules.Items.push_back(std::move(item));
  }
  // Every entry is then checked, so a fresh list starts with all units selected.
  btSelectClick();
}

bool TWizardForm::CheckUnitsSelected() {
  // At least one checked entry lets the wizard go on.
  for (const auto& item : lbModules.Items)
    if (item.Checked) return true;
  UIServices().MessageDlg(res::SNoUnitsSelected, TMsgDlgType::mtInformation, mbOK);
  lbModules.SetFocus();
  return false;
}

}  // namespace vkr
