// The wizard's remembered settings, the backup folder and the summary texts.
#include "platform/UIServices.h"
#include "replace/ReplaceOptions.h"
#include "resources/RExpertRes.h"
#include "util/StringUtils.h"
#include "wizard/Wizard.h"
#include "wizard/WizardText.h"

namespace vkr {

void TWizardForm::LoadHistory(TRegIniFile& File, const std::string& Section) {
  // A stored position wins over centring; without one the dialog stays centred.
  if (File.ValueExists(Section, "Left") && File.ValueExists(Section, "Top"))
    Position = TPosition::poDesigned;
  Left = File.ReadInteger(Section, "Left", Left);
  Top = File.ReadInteger(Section, "Top", Top);
  cbDirectory.Items = HistoryFromText(File.ReadString(Section, "DirHistory", ""));
  cbBackupDir.Items = HistoryFromText(File.ReadString(Section, "BackDirHistory", ""));
  rbModeReplace.SetChecked(File.ReadBool(Section, "ReplaceMode", rbModeReplace.Checked()));
  rbModeRestore.SetChecked(!rbModeReplace.Checked());
  edUndoFile.Text = File.ReadString(Section, "LastUndo", "");
}

void TWizardForm::SaveHistory(TRegIniFile& File, const std::string& Section) {
  File.WriteInteger(Section, "Left", Left);
  File.WriteInteger(Section, "Top", Top);
  File.WriteString(Section, "DirHistory", HistoryToText(cbDirectory.Items));
  File.WriteString(Section, "BackDirHistory", HistoryToText(cbBackupDir.Items));
  File.WriteBool(Section, "ReplaceMode", rbModeReplace.Checked());
  std::string lastUndo;
  if (rbModeRestore.Checked())
    // See note [last undo file after a restore].
    lastUndo = edUndoFile.Text;
  else if (chMakeBackup.Checked)
    lastUndo = JoinPath(GetBackupDir(), res::SUndoFileName, PathRules);
  File.WriteString(Section, "LastUndo", lastUndo);
}

// Note [last undo file after a restore]: a restore run never looks at the backup folder of the
// replace pages (it is not even proposed on that path), so building "LastUndo" from it would
// store the undo file of a folder that was never backed up to, and the next restore page would
// start with a file that does not exist. The undo file just restored from is still on disk and
// is the one the user most likely wants again, so a restore keeps it.

void TWizardForm::AddToHistory(TComboBox& Combo) {
  if (Combo.Text.empty()) return;
  for (const std::string& entry : Combo.Items)
    if (SameText(entry, Combo.Text)) return;
  Combo.Items.insert(Combo.Items.begin(), Combo.Text);
  if (Combo.Items.size() > MaxHistoryCount) Combo.Items.pop_back();
}

std::string TWizardForm::BackupBase() {
  return rbDestProject.Checked() ? ExtractFileDir(FProjectFileName, PathRules) : cbDirectory.Text;
}

void TWizardForm::SetDefaultBackupDir() {
  if (FBackupDirEdited) return;
  cbBackupDir.Text = JoinPath(BackupBase(), res::SDefaultBackupSubDir, PathRules);
}

std::string TWizardForm::GetBackupDir() {
  if (!cbBackupDir.Text.empty() && !ExtractFileDrive(cbBackupDir.Text, PathRules).empty())
    return cbBackupDir.Text;
  return JoinPath(BackupBase(), cbBackupDir.Text, PathRules);
}

void TWizardForm::BuildReplaceSummary() {
  const std::string name = FOptions ? FOptions->Name : std::string();
  std::string text = res::SSummaryMode;
  text += FormatText(res::SSummaryReplace, {name});
  text += res::SSummaryDest;
  if (rbDestProject.Checked())
    text += res::SSummaryProject;
  else
    text += FormatText(res::SSummaryFolder, {cbDirectory.Text});
  if (chMakeBackup.Checked) text += FormatText(res::SSummaryBackupDir, {GetBackupDir()});
  if (chWriteLog.Checked) {
    text += res::SSummaryWriteLog;
    if (chViewLog.Checked) text += res::SSummaryViewLog;
  }
  if (chComplete.Checked) text += res::SSummaryComplete;
  if (rbDestProject.Checked()) {
    text += res::SSummaryUnits;
    for (const auto& item : lbModules.Items)
      if (item.Checked) text += item.Text + "\n";
  }
  lSummary.Caption = text;
}

void TWizardForm::BuildRestoreSummary() {
  lSummary.Caption = std::string(res::SSummaryMode) + res::SSummaryRestore +
                     FormatText(res::SSummaryUndoFile, {edUndoFile.Text});
}

}  // namespace vkr
