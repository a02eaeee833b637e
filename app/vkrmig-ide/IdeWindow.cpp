/*
 * Builds the desktop IDE window, which installs itself as the process's IDE for its lifetime. Its
 * services object becomes BorlandIDEServices, and its dialogs, busy indicator and Qt settings
 * store replace the global ones; the previous values are kept and put back by the destructor. The
 * module list is rebuilt from the open project after a project open, a close or a product menu
 * command. Selecting a row shows the unit and its form file as text, with binary forms converted
 * to their text form. The Velkora menu is rebuilt whenever the expert's submenu reports a change.
 */
#include "IdeWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

#include "host/IDEUtils.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/UserRegistry.h"
#include "ui/qt/FormBinder.h"
#include "ui/qt/QtRegIniFile.h"
#include "util/FileUtils.h"

namespace vkr::ide {

namespace fs = std::filesystem;

namespace {

// The bytes of a file; empty when it cannot be read.
std::string ReadAll(const std::string& FileName) {
  std::string Bytes;
  FileSystem().ReadFile(FileName, Bytes);
  return Bytes;
}

// The form file beside a unit, found the way the engine finds it (any letter case).
std::string FormFileOf(const std::string& UnitFile) {
  fs::path P(UnitFile);
  // .dfm is tried before .nfm, so a unit with both shows the .dfm. Example: for /p/Main.pas a file
  // named MAIN.DFM in /p matches.
  for (const char* Ext : {".dfm", ".nfm"}) {
    std::string Found = FindIgnoringCase(P.parent_path().string(), P.stem().string() + Ext);
    if (!Found.empty()) return Found;
  }
  return {};
}

}  // namespace

QString DisplayText(const std::string& FileName) {
  // With no file selected the result is empty text, and no read of an empty path is attempted.
  if (FileName.empty()) return {};
  const std::string Bytes = ReadAll(FileName);
  try {
    // A binary form is converted from the data offset that follows its resource header; the offset
    // is passed along with the file name.
    if (IsBinaryForm(Bytes)) {
      TFormResourceHeader Header = ReadFormResourceHeader(Bytes, FileName);
      std::string Text = ObjectBinaryToText(std::string_view(Bytes).substr(Header.DataOffset),
                                            FileName, Header.DataOffset);
      // The converted text is taken byte for byte as Latin-1.
      return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
    }
  } catch (const std::exception& E) {
    // A form that cannot be converted shows the error message in place of its text, so the window
    // stays usable.
    return QString::fromUtf8(E.what());
  }
  TDecodedText Decoded = DecodeText(Bytes);
  // Text with a detected encoding is already UTF-8 here; only bytes with the default encoding go
  // on to the Windows-1252 decoder.
  if (Decoded.Enc != Encoding::Default) return QString::fromUtf8(Decoded.Text);
  QStringDecoder Ansi("windows-1252");
  if (Ansi.isValid()) return Ansi.decode(QByteArray::fromStdString(Decoded.Text));
  // This is the fallback when this Qt build has no Windows-1252 decoder.
  return QString::fromLatin1(Decoded.Text.data(), qsizetype(Decoded.Text.size()));
}

TIdeWindow::TIdeWindow(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName("IdeWindow");
  setWindowTitle("vkrmig-ide");
  resize(980, 640);

  auto* Split = new QSplitter(this);
  lbModules = new QListWidget(Split);
  lbModules->setObjectName("lbModules");
  tabsEditor = new QTabWidget(Split);
  tabsEditor->setObjectName("tabsEditor");
  edUnit = new QPlainTextEdit(tabsEditor);
  edUnit->setObjectName("edUnit");
  edForm = new QPlainTextEdit(tabsEditor);
  edForm->setObjectName("edForm");
  for (QPlainTextEdit* Ed : {edUnit, edForm}) {
    Ed->setReadOnly(true);
    Ed->setLineWrapMode(QPlainTextEdit::NoWrap);
    Ed->setFont(QFont("Monospace"));
  }
  tabsEditor->addTab(edUnit, "Unit");
  tabsEditor->addTab(edForm, "Form");
  // The editor side takes three times the list's share of extra space; the split starts at 260 and
  // 720 pixels.
  Split->setStretchFactor(1, 3);
  Split->setSizes({260, 720});
  setCentralWidget(Split);
  lblProject = new QLabel(this);
  lblProject->setObjectName("lblProject");
  statusBar()->addPermanentWidget(lblProject);
  connect(lbModules, &QListWidget::currentRowChanged, this, [this](int) { ShowSelected(); });

  // This window is the IDE of the process: the host's own copy of the engine (the Qt views run
  // it) sees the same services, dialogs and settings store as the expert library.
  FServices = std::make_shared<TIdeServices>(THostIDE::Create(), FProductMenu, FUI, FBusy);
  FServices->OnProjectOpened = [this] { RefreshProject(); };
  FServices->OnFileReloaded = [this](const std::string& F) { FileReloaded(F); };
  FPreviousServices = BorlandIDEServices;
  // The aliasing constructor shares ownership with FServices while pointing at its
  // IOTAActionServices base, the same identity QueryInterface gives for IUnknown.
  BorlandIDEServices =
      std::shared_ptr<IUnknown>(FServices, static_cast<IOTAActionServices*>(FServices.get()));
  FPreviousUI = SetUIServices(&FUI);
  FPreviousBusy = SetBusyIndicator(&FBusy);
  FPreviousOpener =
      SetUserRegistryOpener([](const std::string& Key) -> std::unique_ptr<TRegIniFile> {
        return std::make_unique<qt::TQtRegIniFile>(Key);
      });

  // When a run goes idle, the host's cached folder listings are dropped so that later lookups see
  // new files.
  FBusy.OnIdle = [this] { Host().ForgetListings(); };
  FProductMenu.GetSubMenu().OnChange = [this] { RenderProductMenu(); };
  BuildMenus();
  RefreshProject();
}

TIdeWindow::~TIdeWindow() {
  // OnChange is cleared first so that clearing the menu during Unload does not call
  // RenderProductMenu on a window being destroyed.
  FProductMenu.GetSubMenu().OnChange = nullptr;
  // The library is unloaded before the globals are restored and before the members go. Its menu
  // items and wizards leave while the services they use still exist.
  FLoader.Unload(&FProductMenu.GetSubMenu());
  SetUserRegistryOpener(std::move(FPreviousOpener));
  SetBusyIndicator(FPreviousBusy);
  SetUIServices(FPreviousUI);
  BorlandIDEServices = FPreviousServices;
}

void TIdeWindow::BuildMenus() {
  QMenu* File = menuBar()->addMenu("&File");
  File->setObjectName("mnuFile");
  auto Add = [&](QMenu* Menu, const char* Name, const QString& Text, QKeySequence Keys,
                 void (TIdeWindow::*Slot)()) {
    QAction* A = Menu->addAction(Text);
    A->setObjectName(Name);
    A->setShortcut(Keys);
    // Each action goes through Run, so an exception from the slot is shown instead of escaping the
    // Qt signal handler.
    connect(A, &QAction::triggered, this, [this, Slot] { Run([this, Slot] { (this->*Slot)(); }); });
    return A;
  };
  Add(File, "actOpenProject", "&Open Project...", QKeySequence::Open,
      &TIdeWindow::actOpenProjectExecute);
  Add(File, "actSaveProject", "&Save Project", QKeySequence::Save,
      &TIdeWindow::actSaveProjectExecute);
  Add(File, "actCloseProject", "&Close Project", QKeySequence(),
      &TIdeWindow::actCloseProjectExecute);
  Add(File, "actReload", "&Reload From Disk", QKeySequence(Qt::Key_F5),
      &TIdeWindow::actReloadExecute);
  File->addSeparator();
  QAction* Quit = File->addAction("E&xit");
  Quit->setObjectName("actExit");
  Quit->setShortcut(QKeySequence::Quit);
  connect(Quit, &QAction::triggered, this, &QWidget::close);

  mnuProduct = menuBar()->addMenu(qt::ToQ(FProductMenu.Caption()));
  mnuProduct->setObjectName("mnuVelkora");
  RenderProductMenu();
}

void TIdeWindow::RenderProductMenu() {
  if (!mnuProduct) return;
  // The items can change while one of them is being chosen: its action must outlive the handler.
  for (QAction* Old : mnuProduct->actions()) {
    mnuProduct->removeAction(Old);
    Old->deleteLater();
  }
  for (const TKSMenuItem& Item : FProductMenu.GetSubMenu().Items()) {
    QAction* A = mnuProduct->addAction(qt::ToQ(Item.Caption));
    A->setObjectName(qt::ToQ(Item.Name));
    const std::string Name = Item.Name;
    // Looked up again when chosen: the item may have gone with its expert.
    connect(A, &QAction::triggered, this, [this, Name] {
      Run([this, Name] { FProductMenu.GetSubMenu().Click(Name); });
      // The project is refreshed after the item even when it threw, since an expert command may
      // have opened or changed the project.
      RefreshProject();
    });
  }
  // An empty submenu gets a disabled placeholder so the menu never opens blank.
  if (FProductMenu.GetSubMenu().Items().empty()) {
    QAction* None = mnuProduct->addAction("(no experts loaded)");
    None->setEnabled(false);
  }
}

void TIdeWindow::Run(const std::function<void()>& Action) {
  // The IDE's menu handling: an error of a command is shown, the IDE goes on.
  try {
    Action();
  } catch (const std::exception& E) {
    FUI.HandleException(E);
  }
}

bool TIdeWindow::OpenProject(const std::string& FileName) {
  // Every open from the window starts a new project group.
  return FServices->OpenProject(FileName, true);
}

bool TIdeWindow::LoadExpert(const std::string& FileName, std::string& Error) {
  // The global BorlandIDEServices installed by the constructor is passed, so the library sees this
  // window's services.
  if (!FLoader.Load(FileName, BorlandIDEServices, Error)) {
    ShowStatus(Error);
    return false;
  }
  return true;
}

void TIdeWindow::RefreshProject() {
  // The row is remembered before the list is cleared, so the same module stays selected after a
  // refresh.
  const int Row = lbModules->currentRow();
  // Signals are blocked so that clearing and refilling do not call ShowSelected for each change;
  // it runs once at the end.
  lbModules->blockSignals(true);
  lbModules->clear();
  const std::string Project = TIDEUtils::GetProjectFileName();
  if (!Project.empty()) {
    lbModules->addItem(QString::fromStdString(fs::path(Project).filename().string()));
    // Row 0 is the project file itself. Each row keeps its full path under UserRole, which
    // ShowSelected reads.
    lbModules->item(0)->setData(Qt::UserRole, QString::fromStdString(Project));
    for (int I = 0, N = TIDEUtils::GetProjectModuleCount(); I < N; ++I) {
      const std::string F = TIDEUtils::GetProjectModuleFileName(I);
      auto* It =
          new QListWidgetItem(QString::fromStdString(fs::path(F).filename().string()), lbModules);
      It->setData(Qt::UserRole, QString::fromStdString(F));
      It->setToolTip(QString::fromStdString(F));
    }
  }
  lbModules->blockSignals(false);
  setWindowTitle(Project.empty()
                     ? QString("vkrmig-ide")
                     : QString("vkrmig-ide - %1")
                           .arg(QString::fromStdString(fs::path(Project).filename().string())));
  FProjectPath = QString::fromStdString(Project.empty() ? "No project open" : Project);
  ShowProjectPath();
  const int Count = lbModules->count();
  // The earlier row is kept if still in range; otherwise row 1, the first module, is chosen.
  // Example: a project with no modules has Count 1, so min(1, 0) selects row 0.
  if (Count > 0) lbModules->setCurrentRow(Row >= 0 && Row < Count ? Row : std::min(1, Count - 1));
  // This is called explicitly because setCurrentRow emits nothing when the row is unchanged, and
  // with no project the editors must still be cleared.
  ShowSelected();
}

void TIdeWindow::ShowProjectPath() {
  // A deep project folder is cut in the middle, keeping the file name; the tooltip has it all.
  lblProject->setText(qt::ElideMiddle(*lblProject, FProjectPath, width() / 2));
  lblProject->setToolTip(FProjectPath);
}

void TIdeWindow::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // The elision depends on the window width, so it is redone on every resize.
  ShowProjectPath();
}

void TIdeWindow::SelectModule(int Row) {
  lbModules->setCurrentRow(Row);
}

void TIdeWindow::ShowSelected() {
  QListWidgetItem* It = lbModules->currentItem();
  FShownUnit = It ? It->data(Qt::UserRole).toString().toStdString() : std::string();
  FShownForm = FShownUnit.empty() ? std::string() : FormFileOf(FShownUnit);
  edUnit->setPlainText(DisplayText(FShownUnit));
  edForm->setPlainText(FShownForm.empty() ? QString("(no form)") : DisplayText(FShownForm));
  tabsEditor->setTabText(0, FShownUnit.empty()
                                ? QString("Unit")
                                : QString::fromStdString(fs::path(FShownUnit).filename().string()));
  tabsEditor->setTabText(1, FShownForm.empty()
                                ? QString("Form")
                                : QString::fromStdString(fs::path(FShownForm).filename().string()));
}

void TIdeWindow::FileReloaded(const std::string& FileName) {
  // The reloads of one run share their folder listings; once the window is idle again (the
  // run's progress is down), a form added since must be seen.
  if (!FBusy.Dialog() && !FForgetListingsPosted) {
    FForgetListingsPosted = true;
    QTimer::singleShot(0, this, [this] {
      FForgetListingsPosted = false;
      Host().ForgetListings();
    });
  }
  if (!FShownUnit.empty() &&
      (FShownUnit == FileName || FileSystem().SameFile(FShownUnit, FileName)))
    ShowSelected();
}

QString TIdeWindow::UnitText() const {
  return edUnit->toPlainText();
}
QString TIdeWindow::FormText() const {
  return edForm->toPlainText();
}

void TIdeWindow::ShowStatus(const std::string& Text) {
  if (Text.empty())
    statusBar()->clearMessage();
  else
    statusBar()->showMessage(QString::fromStdString(Text));
}

void TIdeWindow::actOpenProjectExecute() {
  TOpenDialog Dialog;
  Dialog.Title = "Open Project";
  Dialog.Filter = "Delphi projects (*.dpr)|*.dpr|All files (*.*)|*.*";
  const std::string Current = TIDEUtils::GetProjectFileName();
  // The dialog starts in the open project's folder, when there is one.
  if (!Current.empty()) Dialog.InitialDir = fs::path(Current).parent_path().string();
  if (!FUI.ExecuteOpenDialog(Dialog)) return;
  if (!OpenProject(Dialog.FileName))
    FUI.MessageBox("Cannot open the project " + Dialog.FileName + ".", "vkrmig-ide",
                   MB_OK | MB_ICONERROR);
}

void TIdeWindow::actSaveProjectExecute() {
  // A false result from SaveProject is reported as there being no project.
  ShowStatus(TIDEUtils::SaveProject() ? "Project saved." : "No project to save.");
}

void TIdeWindow::actCloseProjectExecute() {
  TIDEUtils::CloseProjectGroup();
  RefreshProject();
}

void TIdeWindow::actReloadExecute() {
  // The view is redrawn after the reread, and also when nothing was shown.
  if (!FShownUnit.empty()) TIDEUtils::ReloadFile(FShownUnit);
  ShowSelected();
}

}  // namespace vkr::ide
