// The desktop host end to end: the IDE window loads the real expert library with dlopen, opens
// a copy of the BDE example, and the Velkora menu's "&Migration Wizard" converts it and then
// restores it, then cancels a run in its progress and meets a read-only unit, clicked through
// the real Qt dialogs headless.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "GuiApp.h"
#include "IdeWindow.h"
#include "ui/qt/QtRegIniFile.h"

namespace vkr::testing {
namespace {

namespace fs = std::filesystem;
const char* const kSection = "BDE/IBX Migration Wizard";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Answers the modal dialogs as they open, in the order given: each step names the object
/// name of the dialog it expects. A dialog that is not expected is closed and fails the test.
class DialogScript {
 public:
  using Step = std::pair<QString, std::function<void(QWidget*)>>;

  DialogScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  void Expect(const QString& name, std::function<void(QWidget*)> user) {
    steps_.push_back({name, std::move(user)});
  }
  bool Done() const { return steps_.empty(); }
  /// The texts of the message boxes answered so far.
  std::vector<std::string> messages;

 private:
  void Poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->property("vkrScripted").toBool()) return;
    // A run's progress comes and goes by itself, unless a step waits for it.
    if (w->objectName() == "ProgressDialog" &&
        (steps_.empty() || steps_.front().first != w->objectName()))
      return;
    w->setProperty("vkrScripted", true);
    if (steps_.empty() || steps_.front().first != w->objectName()) {
      ADD_FAILURE() << "unexpected dialog " << w->objectName().toStdString() << ": "
                    << (qobject_cast<QMessageBox*>(w)
                            ? qobject_cast<QMessageBox*>(w)->text().toStdString()
                            : "");
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      return;
    }
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (auto* box = qobject_cast<QMessageBox*>(w)) messages.push_back(box->text().toStdString());
    step.second(w);
  }
  std::deque<Step> steps_;
  QTimer timer_;
};

template <class W = QWidget>
W* Child(QWidget* dialog, const char* name) {
  W* w = dialog->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void Click(QWidget* dialog, const char* name) {
  auto* button = Child<QAbstractButton>(dialog, name);
  if (!button) return;
  EXPECT_TRUE(button->isEnabled()) << name;
  const QPoint at =
      button->isCheckable() ? QPoint(6, button->height() / 2) : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

QString Page(QWidget* dialog) {
  auto* stack = Child<QStackedWidget>(dialog, "StepsPageControl");
  return stack ? stack->currentWidget()->objectName() : QString();
}

void Ok(QWidget* w) {
  qobject_cast<QMessageBox*>(w)->accept();
}

class IdeEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    root = fs::temp_directory_path() / "vkr-ide-gui" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root / "config");
    fs::copy(fs::path(VKR_SOURCE_DIR) / "examples" / "bde-orders", root / "Orders",
             fs::copy_options::recursive);
    // The settings store of the desktop goes into the test's own configuration folder.
    oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
  }
  void TearDown() override {
    qputenv("XDG_CONFIG_HOME", oldConfig);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string Original(const char* file) {
    return ReadFile(fs::path(VKR_SOURCE_DIR) / "examples" / "bde-orders" / file);
  }

  fs::path root;
  QByteArray oldConfig;
};

// Every file below Dir with its bytes, the log left out.
std::map<std::string, std::string> Tree(const fs::path& Dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(Dir))
    if (e.path().filename() != "Wiz_Log.txt")
      files[fs::relative(e.path(), Dir).string()] = e.is_directory() ? "<dir>" : ReadFile(e.path());
  return files;
}

// Opens the wizard from the Velkora menu of Window and replaces in the open project; Confirm
// answers the confirmation; the message at the end is answered OK.
void ReplaceInProject(ide::TIdeWindow& window, DialogScript& script,
                      std::function<void(QWidget*)> confirm) {
  script.Expect("WizardForm", [](QWidget* d) {
    Click(d, "rbModeReplace");
    for (int step = 0; step < 4; ++step) Click(d, "btNext");
    Click(d, "btFinish");
  });
  script.Expect("SaveWarnForm", std::move(confirm));
  script.Expect("MessageBox", Ok);
  window.ProductMenu().GetSubMenu().Click("RExpertItemBDE_IBXVelkora");
}

TEST_F(IdeEndToEndTest, MigrationWizardConvertsAndRestoresTheOpenProject) {
  ide::TIdeWindow window;
  std::string error;
  ASSERT_TRUE(window.LoadExpert(VKR_EXPERT_LIBRARY, error)) << error;
  const std::string project = (root / "Orders" / "Orders.dpr").string();
  ASSERT_TRUE(window.OpenProject(project));
  window.show();

  auto* modules = window.findChild<QListWidget*>("lbModules");
  ASSERT_NE(modules, nullptr);
  EXPECT_EQ(modules->count(), 6);  // the project file and its five units
  auto* menu = window.findChild<QMenu*>("mnuVelkora");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "&Velkora");
  QAction* item = nullptr;
  for (QAction* a : menu->actions())
    if (a->objectName() == "RExpertItemBDE_IBXVelkora") item = a;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "&Migration Wizard");

  window.SelectModule(1);
  ASSERT_TRUE(window.UnitText().contains("dbOrders: TDatabase;"));

  // Replace in the project: Next through the pages with what the wizard proposes.
  DialogScript script;
  const fs::path shots = fs::path(VKR_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  script.Expect("WizardForm", [&](QWidget* d) {
    EXPECT_TRUE(Child<QAbstractButton>(d, "rbModeReplace")->isChecked());
    d->grab().save(QString::fromStdString((shots / "ide-wizard.png").string()));
    for (const char* page :
         {"Step2ReplaceSheet", "Step3ProjSheet", "Step4Sheet", "FinalStepSheet"}) {
      Click(d, "btNext");
      EXPECT_EQ(Page(d), page);
    }
    Click(d, "btFinish");
  });
  script.Expect("SaveWarnForm", [](QWidget* d) { Click(d, "OKBtn"); });
  script.Expect("MessageBox", [](QWidget* w) {
    EXPECT_NE(w->findChild<QAbstractButton*>("btExtra"), nullptr) << "the way to the log";
    Ok(w);
  });
  item->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.messages,
            std::vector<std::string>{"Replace procedure was performed sucessfully.\n\n"
                                     "Files processed: 9, changed: 9, warnings: 0."});

  const fs::path dir = root / "Orders";
  EXPECT_NE(ReadFile(dir / "DataMod.pas").find("dbOrders: TVKRConnection;"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "DataMod.dfm").find("TVKRConnection"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "RBackup" / "RExpert.reu"));
  EXPECT_TRUE(fs::exists(dir / "Wiz_Log.txt"));
  // The unit shown was reread from disk after the replace.
  EXPECT_TRUE(window.UnitText().contains("dbOrders: TVKRConnection;"));
  window.grab().save(QString::fromStdString((shots / "ide-after-replace.png").string()));

  {
    auto settings = qt::TQtRegIniFile::OpenFile(qt::UserIniFileName("Software\\Quarnel"));
    EXPECT_EQ(settings->ReadString(kSection, "Dest", ""), "0");
    EXPECT_TRUE(settings->ReadBool(kSection, "ReplaceMode", false));
    EXPECT_TRUE(settings->ReadBool(kSection, "ReplaceProjWarn", false));
    EXPECT_NE(settings->ReadString(kSection, "BackDirHistory", "").find("RBackup"),
              std::string::npos);
  }

  // Restore from the undo file the replace wrote.
  const std::string undo = (dir / "RBackup" / "RExpert.reu").string();
  script.Expect("WizardForm", [&](QWidget* d) {
    Click(d, "rbModeRestore");
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "Step2RestoreSheet");
    auto* edit = Child<QLineEdit>(d, "edUndoFile");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(undo));
    Click(d, "btNext");
    EXPECT_EQ(Page(d), "FinalStepSheet");
    Click(d, "btFinish");
  });
  script.Expect("SaveWarnForm", [](QWidget* d) { Click(d, "OKBtn"); });
  script.Expect("MessageBox", Ok);
  item->trigger();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.messages.back(), "Files were succefully restored.");
  for (const char* file :
       {"DataMod.pas", "DataMod.dfm", "Main.pas", "Main.dfm", "Reports.DFM", "OrderUtils.pas"})
    EXPECT_EQ(ReadFile(dir / file), Original(file)) << file;
  // The project was closed around the restore and is open again.
  EXPECT_EQ(window.Host().CloseCount(), 1);
  EXPECT_EQ(modules->count(), 6);
  window.SelectModule(1);
  EXPECT_TRUE(window.UnitText().contains("dbOrders: TDatabase;"));
  {
    auto settings = qt::TQtRegIniFile::OpenFile(qt::UserIniFileName("Software\\Quarnel"));
    EXPECT_EQ(settings->ReadString(kSection, "LastUndo", ""), undo);
    EXPECT_FALSE(settings->ReadBool(kSection, "ReplaceMode", true));
  }

  // Cancel in the progress of the next replace. Every file the undo file lists changed since
  // (they were restored), so the run began by retiring them: all of that is taken back.
  const auto before = Tree(dir);
  QTimer cancel;
  cancel.setInterval(0);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != "ProgressDialog") return;
    cancel.stop();
    Click(w, "btCancel");
  });
  const std::size_t reloadsBefore = window.Host().ReloadedFiles().size();
  ReplaceInProject(window, script, [&](QWidget* d) {
    cancel.start();
    Click(d, "OKBtn");
  });
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(script.messages.back(), "Replace was cancelled. No file was changed.");
  EXPECT_EQ(Tree(dir), before);
  EXPECT_NE(ReadFile(dir / "Wiz_Log.txt").find("Replace was cancelled."), std::string::npos);
  EXPECT_EQ(window.Host().ReloadedFiles().size(), reloadsBefore);

  // A unit the user keeps read-only: the message names it and points to Restore, and the units
  // that were replaced are reread.
  fs::permissions(dir / "Main.pas",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  window.SelectModule(1);
  ReplaceInProject(window, script, [](QWidget* d) { Click(d, "OKBtn"); });
  EXPECT_TRUE(script.Done());
  const std::string& failed = script.messages.back();
  EXPECT_EQ(failed.rfind("Replace failed.\n\n" + (dir / "Main.pas").string() + ": ", 0), 0u)
      << failed;
  EXPECT_NE(failed.find("8 of 9 files were replaced; use Restore to bring back the originals."),
            std::string::npos)
      << failed;
  EXPECT_TRUE(window.UnitText().contains("dbOrders: TVKRConnection;"));
  fs::permissions(dir / "Main.pas", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(IdeEndToEndTest, ProgramStartsOnAProjectAndSavesAPicture) {
  const QString picture = QString::fromStdString((root / "ide.png").string());
  QProcess ide;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  ide.setProcessEnvironment(env);
  ide.start(VKR_IDE_PROGRAM, {"--expert", VKR_EXPERT_LIBRARY, "--screenshot", picture,
                              QString::fromStdString((root / "Orders" / "Orders.dpr").string())});
  ASSERT_TRUE(ide.waitForFinished(120000));
  const std::string err = ide.readAllStandardError().toStdString();
  EXPECT_EQ(ide.exitCode(), 0) << err;
  EXPECT_EQ(err.find("vkrmig-ide:"), std::string::npos) << err;
  EXPECT_GT(fs::file_size(root / "ide.png"), 1000u);
  fs::create_directories(fs::path(VKR_BINARY_DIR) / "screenshots");
  if (fs::exists(root / "ide.png"))
    fs::copy_file(root / "ide.png", fs::path(VKR_BINARY_DIR) / "screenshots" / "ide-main.png",
                  fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace vkr::testing
