#pragma once
// The migration expert: the add-in the IDE knows, with the "&Migration Wizard" menu item that
// runs the wizard and then the replace or the restore around the project open in the IDE.

#include <memory>
#include <string>
#include <vector>

#include "host/ToolsAPI.h"
#include "replace/ReplaceResult.h"
#include "wizard/Wizard.h"

namespace vkr {

class TComponentReplacer;
class TKSMenu;
class TRegIniFile;

/// The add-in behind the "&Migration Wizard" menu item. Held by the IDE through a shared
/// pointer (it is reference counted); refers to its replacers without owning them.
class TCompReplaceExpert : public IOTAWizard {
 public:
  /// Keeps FormClass and ProductName, makes Replacer the main one (mode 0) and adds the menu
  /// item to Menu, which must outlive the expert.
  TCompReplaceExpert(TWizardFormClass FormClass, TComponentReplacer& Replacer, TKSMenu& Menu,
                     std::string ProductName);
  /// Takes the menu item away again, so that it never calls an expert that is gone.
  ~TCompReplaceExpert() override;
  TCompReplaceExpert(const TCompReplaceExpert&) = delete;
  TCompReplaceExpert& operator=(const TCompReplaceExpert&) = delete;

  /// Answers for IUnknown, IOTANotifier and IOTAWizard.
  void* QueryInterface(const TGUID& IID) override;
  /// Nothing to do.
  void AfterSave() override {}
  /// Nothing to do.
  void BeforeSave() override {}
  /// Nothing to do.
  void Destroyed() override {}
  /// Nothing to do.
  void Modified() override {}
  /// "Quarnel." + options' Name + "MigrationWizard." + the product name without accelerators.
  std::string GetIDString() override;
  /// The options' Title.
  std::string GetName() override;
  /// The empty set: the expert is run from its menu item only.
  unsigned GetState() override { return 0; }
  /// Nothing to do: the work starts from the menu item.
  void Execute() override {}

  /// Appends Replacer; its position is the mode index the wizard returns for it.
  void AddReplacer(TComponentReplacer& Replacer);
  /// The replacer of mode Index; throws vkr::Exception for an index with no replacer.
  TComponentReplacer& GetReplacer(int Index) const;
  /// Number of replacers.
  int ReplacerCount() const { return static_cast<int>(FReplacers.size()); }
  /// The menu item's handler: the wizard, then the replace or the restore, then the settings.
  void RunWizard();
  /// Confirms, saves the project, runs Replacer's replace, reloads the units, reports the
  /// outcome with the failed files and their reasons, the error raised or the units skipped.
  void RunReplace(TComponentReplacer& Replacer);
  /// Confirms, closes the project, restores from UndoFileName, reports (with the files not
  /// restored and why, or the error raised), reopens the project.
  void RunRestore(const std::string& UndoFileName);
  /// Brings the source editor of every form unit of the current project to the front.
  void HideProjectForms();
  /// Reads the options, then Form's history, from the per-user settings.
  void LoadSettings(TWizardForm& Form);
  /// Writes what LoadSettings reads, in the same order.
  void SaveSettings(TWizardForm& Form);

  /// The name of the menu item: "RExpertItem", the options' Name with '/' as '_', the product.
  std::string MenuItemName() const;

 private:
  /// How a replace run ended.
  enum class TRunOutcome { Done, Failed, Raised, Cancelled };
  /// Runs Replacer and rereads the project's units (InProject) unless it was cancelled; the
  /// error raised goes to Error.
  static TRunOutcome ConvertAndReload(TComponentReplacer& Replacer, bool InProject,
                                      std::string& Error);
  /// Tells the user how the run ended: the failed files and their reasons, the error raised,
  /// or the counts with the way to the log.
  void ReportReplace(TComponentReplacer& Replacer, TRunOutcome Outcome,
                     const std::string& Error) const;
  /// The success message: counts, units skipped, and "Open log" when there is a log.
  void ReportSuccess(const TReplaceResult& Result) const;
  /// The main replacer's options, shared by all replacers.
  TReplaceOptions& MainOptions() const;
  /// A message box with the options' title as caption and an OK button.
  void ShowMessage(const std::string& Text, int Icon) const;
  /// Opens the per-user key that holds the settings.
  static std::unique_ptr<TRegIniFile> OpenSettings();

  std::string FProductName;
  TWizardFormClass FFormClass;
  std::vector<TComponentReplacer*> FReplacers;
  TKSMenu* FMenu;
  std::string FMenuItemName;
};

}  // namespace vkr
