#pragma once
// The main window of the desktop host: the open project's modules, the text of the selected
// unit and its form, the File menu of the project group and the Velkora menu that expert
// libraries fill.

#include <QMainWindow>
#include <memory>
#include <string>

#include "ExpertLoader.h"
#include "HostServices.h"
#include "host/ProductMenu.h"
#include "ui/qt/ProgressDialog.h"
#include "ui/qt/QtUIServices.h"

class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QLabel;

namespace vkr::ide {

/// The IDE stand-in. It installs itself as the IDE of this process (BorlandIDEServices, the UI
/// services, the settings store) for its lifetime.
class TIdeWindow : public QMainWindow {
  Q_OBJECT
 public:
  /// Builds the window; nothing is loaded yet.
  explicit TIdeWindow(QWidget* Parent = nullptr);
  /// Unloads the expert library before the services it holds go away.
  ~TIdeWindow() override;

  /// Opens a project file (.dpr) as the new project group; false when it cannot be read.
  bool OpenProject(const std::string& FileName);
  /// Loads the expert library FileName and calls its entry point; false (with the reason in
  /// the status bar and in Error) when that fails.
  bool LoadExpert(const std::string& FileName, std::string& Error);
  /// The Velkora product menu the experts add their items to.
  TKSProductMenu& ProductMenu() { return FProductMenu; }
  /// The project host behind the window.
  THostIDE& Host() const { return FServices->Host(); }
  /// The desktop dialogs (tests set the next picker answers through them).
  qt::TQtUIServices& UI() { return FUI; }
  /// The progress display of runs.
  qt::TQtProgressIndicator& Progress() { return FBusy; }
  /// The loaded expert library.
  const TExpertLoader& Expert() const { return FLoader; }
  /// Shows the module Row of the list (0 is the project file).
  void SelectModule(int Row);
  /// The text shown for the unit (or project file) selected.
  QString UnitText() const;
  /// The text shown for its form.
  QString FormText() const;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void BuildMenus();
  void ShowProjectPath();
  void RenderProductMenu();
  void RefreshProject();
  void ShowSelected();
  void FileReloaded(const std::string& FileName);
  void ShowStatus(const std::string& Text);
  void Run(const std::function<void()>& Action);

  void actOpenProjectExecute();
  void actSaveProjectExecute();
  void actCloseProjectExecute();
  void actReloadExecute();

  TKSProductMenu FProductMenu{"&Velkora"};
  qt::TQtUIServices FUI{this};
  qt::TQtProgressIndicator FBusy{this};
  std::shared_ptr<TIdeServices> FServices;
  std::shared_ptr<IUnknown> FPreviousServices;
  TUIServices* FPreviousUI = nullptr;
  TBusyIndicator* FPreviousBusy = nullptr;
  TUserRegistryOpener FPreviousOpener;
  TExpertLoader FLoader;

  QListWidget* lbModules = nullptr;
  QTabWidget* tabsEditor = nullptr;
  QPlainTextEdit* edUnit = nullptr;
  QPlainTextEdit* edForm = nullptr;
  QMenu* mnuProduct = nullptr;
  QLabel* lblProject = nullptr;
  std::string FShownUnit;
  std::string FShownForm;
  bool FForgetListingsPosted = false;
  QString FProjectPath;
};

/// The text of a unit or form file for display: a binary form as its text form, ANSI bytes as
/// Windows-1252, UTF-8 and UTF-16 by their mark.
QString DisplayText(const std::string& FileName);

}  // namespace vkr::ide
