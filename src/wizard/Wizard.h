#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/RegIniFile.h"
#include "util/FileUtils.h"

namespace vkr {

class TReplaceOptions;

/// The wizard's mode value for a restore; any other mode is an index into the replacers.
inline constexpr int ModeRestore = 100;
/// The most entries a folder history keeps.
inline constexpr std::size_t MaxHistoryCount = 10;

/// The migration wizard: mode, files and options on up to five steps, with the remembered
/// folders and the summary. The expert sets it up, shows it and reads the choices back.
class TWizardForm : public TForm {
 public:
  /// Creates the dialog with its pages and controls in their initial state.
  TWizardForm();
  std::string ClassName() const override { return "TWizardForm"; }

  /// The mode chosen on step 1: ModeRestore, or 0 for the first replacer.
  virtual int GetMode();
  /// Fills the welcome text with the source family and the product name.
  virtual void SetNames(const std::string& SourceName, const std::string& ProductName);
  /// The mode radio buttons of step 1, top to bottom.
  virtual std::vector<TRadioButton*> ModeButtons();

  // Handlers, bound to the controls by the constructor.
  /// Initialises the pages from the options and the open project.
  virtual void FormShow();
  /// Empties the unit list.
  void FormClose();
  /// A mode radio button was clicked: the step count may change.
  void rbModeReplaceClick();
  /// Lets the user pick the undo file.
  void btRestoreBrowseClick();
  /// Lets the user pick the target folder.
  void btBrowseFolderClick();
  /// Lets the user pick the backup folder, which then stays as chosen.
  void btBrowseBackFolderClick();
  /// The user changed the backup folder, which then stays as typed.
  void cbBackupDirChange();
  /// Checks every unit that is on disk.
  void btSelectClick();
  /// Unchecks every unit.
  void btDeselectClick();
  /// "Next >".
  void actNextExecute();
  /// "< Back".
  void actBackExecute();
  /// "Finish": writes the choices into the options; the units not on disk follow the checked
  /// ones, to be skipped by the run.
  void actFinishExecute();
  /// The "Make backup" check box toggles by itself; nothing else to do.
  void actMakeBackupExecute() {}
  /// The "Write log" check box toggles by itself; nothing else to do.
  void actWriteLogExecute() {}
  /// "Next >" is enabled unless the page lacks its input or is the last.
  void actNextUpdate();
  /// "< Back" is enabled past the first page.
  void actBackUpdate();
  /// "Finish" is enabled on the last page.
  void actFinishUpdate();
  /// The backup folder controls follow "Make backup".
  void actMakeBackupUpdate();
  /// The log viewing controls follow "Write log".
  void actWriteLogUpdate();

  // Page flow.
  /// Validates the page shown and moves to the next one.
  void NextPage();
  /// Moves to the previous page.
  void PrevPage();
  /// Shows the product, the step and the step count in the caption.
  void UpdateCaption();
  /// The step the page shown stands for.
  int GetCurrentStep();
  /// 3 steps for a restore, 5 for a replace.
  int GetStepCount();
  /// Lists the project's units, those on disk checked and the others marked as not found,
  /// unless the list already holds them.
  void FillUnitList();
  /// True when a unit is checked; otherwise tells the user.
  bool CheckUnitsSelected();

  // Settings and summary.
  /// Reads the position, the histories, the last mode and the last undo file.
  void LoadHistory(TRegIniFile& File, const std::string& Section);
  /// Writes what LoadHistory reads.
  void SaveHistory(TRegIniFile& File, const std::string& Section);
  /// Puts the combo's text first in its history unless it is empty or already there.
  void AddToHistory(TComboBox& Combo);
  /// Proposes the "RBackup" folder beside the files unless the user chose a backup folder.
  void SetDefaultBackupDir();
  /// The backup folder, a relative one taken from the project's or the target folder.
  std::string GetBackupDir();
  /// The summary of a replace.
  void BuildReplaceSummary();
  /// The summary of a restore.
  void BuildRestoreSummary();

  std::string FProjectFileName;              ///< the open project's file; empty when none
  std::string FProductName;                  ///< "Velkora", without accelerators
  TReplaceOptions* FOptions = nullptr;       ///< the shared options; not owned
  bool FBackupDirEdited = false;             ///< the user typed or browsed the backup folder
  TPathRules PathRules = NativePathRules();  ///< how the folder names are read

  TImage Image1;                  ///< the side picture
  TPageControl StepsPageControl;  ///< the pages, without tabs

  TTabSheet Step1Sheet;        ///< step 1: the mode
  TLabel lStep1Title;          ///< "Welcome to Migration Wizard"
  TLabel lStep1Heading;        ///< "Step 1 - Select mode"
  TLabel Label2;               ///< the welcome text
  TLabel Label11;              ///< the advice to keep a copy
  TRadioButton rbModeReplace;  ///< replace components
  TRadioButton rbModeRestore;  ///< restore from backup

  TTabSheet Step2RestoreSheet;  ///< step 2 of a restore: the undo file
  TLabel lStep2RestoreHeading;  ///< "Step 2 - Select backup file"
  TLabel lUndoFile;             ///< "&Backup file:"
  TEdit edUndoFile;             ///< the undo file
  TButton btRestoreBrowse;      ///< "Bro&wse..."
  TLabel lRestoreNote;          ///< where undo files come from

  TTabSheet Step2ReplaceSheet;  ///< step 2 of a replace: where to look
  TLabel lStep2ReplaceHeading;  ///< "Step 2 - Select location of files to search"
  TRadioButton rbDestProject;   ///< the open project
  TRadioButton rbDestFolder;    ///< a folder on disk
  TLabel lReplaceNote;          ///< the advice to use the project

  TTabSheet Step3ProjSheet;  ///< step 3 in the project: the units
  TLabel lStep3ProjHeading;  ///< "Step 3 - Select units to replace components"
  TCheckListBox lbModules;   ///< the units with check marks
  TButton btSelect;          ///< "Select All"
  TButton btDeselect;        ///< "Deselect All"

  TTabSheet Step3DirSheet;  ///< step 3 on disk: the folder
  TLabel lStep3DirHeading;  ///< "Step 3 - Select folder to search units"
  TLabel lDirectory;        ///< "Target &folder:"
  TComboBox cbDirectory;    ///< the folder, with its history
  TButton btBrowseFolder;   ///< "&Browse..."
  TCheckBox chSubDirs;      ///< "Include &subfolders"

  TTabSheet Step4Sheet;        ///< step 4: backup and log
  TLabel lStep4Heading;        ///< "Step 4 - Set advanced options"
  TAction actMakeBackup;       ///< drives the backup folder controls
  TCheckBox chMakeBackup;      ///< "&Make backup"
  TLabel lBackupFolder;        ///< "Backup &folder:"
  TComboBox cbBackupDir;       ///< the backup folder, with its history
  TButton btBrowseBackFolder;  ///< "&Browse..."
  TAction actWriteLog;         ///< drives the log viewing controls
  TCheckBox chWriteLog;        ///< "&Write log"
  TLabel lblLogNote;           ///< where the log goes
  TCheckBox chViewLog;         ///< "View log after replace"
  TCheckBox chComplete;        ///< "Also complete uses clauses, descendant forms and connections"

  TTabSheet FinalStepSheet;   ///< the last page: the summary
  TLabel lFinalHeading;       ///< "Step 5 - Start units converting"
  TLabel Label15;             ///< how to go on
  TLabel lSummaryTitle;       ///< "Summary:"
  TControl SummaryScrollBox;  ///< the scrolling area around the summary
  TLabel lSummary;            ///< the summary

  TAction actBack;    ///< "< Back"
  TAction actNext;    ///< "Next >"
  TAction actFinish;  ///< "Finish"
  TButton btPrev;     ///< bound to actBack
  TButton btNext;     ///< bound to actNext
  TButton btFinish;   ///< bound to actFinish; closes with OK
  TButton btCancel;   ///< closes with Cancel; also Escape

  TOpenDialog OpenDialog;  ///< the undo file picker

 protected:
  void DoShow() override { FormShow(); }
  void DoClose() override { FormClose(); }
  /// Shows Page and updates the caption.
  void ShowPage(TTabSheet& Page);
  /// The folder a relative backup folder is taken from.
  std::string BackupBase();
  /// TApplication.MessageBox with the options' title and the information icon.
  void Inform(const std::string& Text);
};

/// Creates a wizard dialog; the expert is handed one of these to choose the dialog class.
using TWizardFormClass = std::unique_ptr<TWizardForm> (*)();

/// The class reference of TWizardForm.
std::unique_ptr<TWizardForm> CreateWizardForm();

}  // namespace vkr
