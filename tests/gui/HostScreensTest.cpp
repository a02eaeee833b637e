// The desktop host as a user sees it: the project open, the wizard over it, a run's progress,
// and the converted unit after the run. The example project lies in an in-memory disk under
// a neutral folder, so the pictures show no test's paths. With VKR_SCREENSHOT_DIR set, each
// is saved as a PNG there (scripts/screenshots).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GuiApp.h"
#include "IdeWindow.h"
#include "host/IDEUtils.h"
#include "platform/FileSystem.h"
#include "support/MemFileSystem.h"
#include "target/VKRReplacer.h"
#include "target/VKRWizard.h"
#include "ui/qt/ProgressDialog.h"
#include "ui/qt/WizardDialog.h"

namespace vkr::testing {
namespace {

namespace fs = std::filesystem;
const char* const kProject = "/home/dev/Orders";

// Host with Dialog drawn over its middle, under a title bar with the dialog's caption (the
// offscreen platform draws no window frames).
QImage Over(QWidget& Host, QWidget& Dialog) {
  QImage image = Host.grab().toImage();
  const QPixmap dialog = Dialog.grab();
  const QSize size = dialog.deviceIndependentSize().toSize();
  const int bar = Dialog.fontMetrics().height() + 10;
  const QRect frame((image.deviceIndependentSize().width() - size.width()) / 2,
                    (image.deviceIndependentSize().height() - size.height() - bar) / 2,
                    size.width(), size.height() + bar);
  QPainter p(&image);
  p.fillRect(frame.translated(5, 5), QColor(0, 0, 0, 70));
  p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), bar)),
             Dialog.palette().color(QPalette::Highlight));
  p.setPen(Dialog.palette().color(QPalette::HighlightedText));
  p.setFont(Dialog.font());
  p.drawText(QRect(frame.topLeft() + QPoint(8, 0), QSize(frame.width() - 16, bar)),
             Qt::AlignVCenter | Qt::AlignLeft, Dialog.windowTitle());
  p.drawPixmap(frame.topLeft() + QPoint(0, bar), dialog);
  p.setPen(QColor(0, 0, 0, 120));
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  return image;
}

void Save(const QImage& Image, const char* Shot) {
  const QByteArray dir = qgetenv("VKR_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromUtf8(dir));
  const QString file = QDir(QString::fromUtf8(dir)).filePath(QString(Shot) + ".png");
  EXPECT_TRUE(Image.save(file)) << file.toStdString();
}

class HostScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApp();
    const std::string project = kProject;
    for (const std::string& dir : {std::string("/home"), std::string("/home/dev"),
                                   std::string("/tmp"), project, project + "/forms"})
      Mem.MakeDir(dir, nullptr);
    const fs::path example = fs::path(VKR_SOURCE_DIR) / "examples" / "bde-orders";
    for (const auto& e : fs::recursive_directory_iterator(example)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      Mem.WriteFile(kProject + ("/" + fs::relative(e.path(), example).generic_string()),
                    bytes.str());
    }
  }

  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
};

TEST_F(HostScreens, HostWithTheWizardTheProgressAndTheResult) {
  ide::TIdeWindow window;
  ASSERT_TRUE(window.OpenProject(std::string(kProject) + "/Orders.dpr"));
  window.resize(980, 640);
  window.show();
  window.SelectModule(1);
  QApplication::processEvents();
  ASSERT_TRUE(window.UnitText().contains("dbOrders: TDatabase;"));
  Save(window.grab().toImage(), "ide-main");

  TVKRReplacers replacers;
  TReplaceOptions& options = replacers.ReplaceOptions();
  TVKRWizardForm form;
  form.FProductName = "Velkora";
  form.FOptions = &options;
  form.SetNames(options.Name, "Velkora");
  form.FormShow();
  {
    qt::TWizardDialog dialog(form, &window);
    dialog.Refresh();
    dialog.show();
    QApplication::processEvents();
    Save(Over(window, dialog), "ide-wizard");
  }

  // A run half way through its units; the path of the unit is cut in the middle.
  {
    qt::TProgressDialog progress(&window);
    progress.setWindowTitle("vkrmig-ide");
    progress.show();
    progress.BeginPhase("Converting units", 5);
    progress.Progress(2, 5, QString(kProject) + "/forms/Customers.pas");
    QApplication::processEvents();
    auto* file = progress.findChild<QLabel*>("lFile");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(), QString(kProject) + "/forms/Customers.pas");
    EXPECT_EQ(progress.findChild<QProgressBar*>("pbProgress")->value(), 2);
    Save(Over(window, progress), "ide-progress");
  }

  // The conversion on the same in-memory project, and the host showing its result.
  options.Dest = sdProject;
  options.ViewLog = false;
  for (int i = 0; i < TIDEUtils::GetProjectModuleCount(); ++i)
    options.Units += fs::path(TIDEUtils::GetProjectModuleFileName(i)).filename().string() + "\r\n";
  options.BackupDir = std::string(kProject) + "/RBackup";
  ASSERT_TRUE(replacers.BDEReplacer().Replace());
  TIDEUtils::ReloadFile(std::string(kProject) + "/DataMod.pas");
  QApplication::processEvents();
  EXPECT_TRUE(window.UnitText().contains("dbOrders: TVKRConnection;"));
  Save(window.grab().toImage(), "ide-after-replace");
}

}  // namespace
}  // namespace vkr::testing
