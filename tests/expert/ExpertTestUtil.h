#pragma once
// Helpers of the expert tests: a scratch copy of the BDE example project and a user who walks
// through the wizard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/Forms.h"
#include "target/VKRWizard.h"

namespace vkr::testing {

/// A copy of examples/bde-orders in a fresh folder, removed at the end.
class ExampleCopy {
 public:
  ExampleCopy() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() / "vkr-expert-test" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::copy(std::filesystem::path(VKR_SOURCE_DIR) / "examples" / "bde-orders",
                          root / "Orders", std::filesystem::copy_options::recursive);
  }
  ~ExampleCopy() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  ExampleCopy(const ExampleCopy&) = delete;
  ExampleCopy& operator=(const ExampleCopy&) = delete;

  /// The full name of a file of the project.
  std::string File(const std::string& relative) const {
    return (root / "Orders" / relative).string();
  }
  /// The project file.
  std::string Project() const { return File("Orders.dpr"); }
  /// The content of a file of the project.
  std::string Read(const std::string& relative) const {
    std::ifstream in(File(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// Puts the original example back: every file as it was, no backup folder, no log.
  void Reset() const {
    std::filesystem::remove_all(root / "Orders" / "RBackup");
    std::filesystem::remove(root / "Orders" / "Wiz_Log.txt");
    std::filesystem::copy(std::filesystem::path(VKR_SOURCE_DIR) / "examples" / "bde-orders",
                          root / "Orders",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  /// The content of the original example file.
  static std::string Original(const std::string& relative) {
    std::ifstream in(std::filesystem::path(VKR_SOURCE_DIR) / "examples" / "bde-orders" / relative,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path root;
};

/// What the user chooses in the wizard.
struct WizardChoice {
  int mode = 0;           ///< 0 BDE, 1 IBX, 100 restore
  std::string folder;     ///< non-empty: convert this folder instead of the project
  std::string backupDir;  ///< non-empty: the backup folder typed on step 4
  std::string undoFile;   ///< the undo file of a restore
  bool backup = true;     ///< "&Make backup" stays checked

  WizardChoice& Mode(int m) {
    mode = m;
    return *this;
  }
  WizardChoice& Folder(std::string f) {
    folder = std::move(f);
    return *this;
  }
  WizardChoice& BackupDir(std::string b) {
    backupDir = std::move(b);
    return *this;
  }
  WizardChoice& Restore(std::string u) {
    mode = 100;
    undoFile = std::move(u);
    return *this;
  }
  WizardChoice& NoBackup() {
    backup = false;
    return *this;
  }
};

/// A user who walks through every page with "Next >" and presses "Finish".
inline std::function<void(TForm&)> Walk(WizardChoice choice) {
  return [choice](TForm& form) {
    auto& wizard = dynamic_cast<TVKRWizardForm&>(form);
    auto next = [&] {
      wizard.Idle();
      wizard.btNext.Click();
      wizard.Idle();
    };
    wizard.Idle();
    if (choice.mode == 100) {
      wizard.rbModeRestore.Click();
      next();
      wizard.edUndoFile.UserSetText(choice.undoFile);
      next();
    } else {
      (choice.mode == 1 ? wizard.rbModeReplaceIBX : wizard.rbModeReplace).Click();
      next();
      if (!choice.folder.empty()) {
        wizard.rbDestFolder.Click();
        next();
        wizard.cbDirectory.UserSetText(choice.folder);
      } else {
        next();  // the units, all checked
      }
      next();
      if (!choice.backupDir.empty()) wizard.cbBackupDir.UserSetText(choice.backupDir);
      if (!choice.backup) wizard.chMakeBackup.Click();
      next();
    }
    ASSERT_EQ(wizard.StepsPageControl.ActivePage, &wizard.FinalStepSheet)
        << wizard.StepsPageControl.ActivePage->Name;
    wizard.Idle();
    wizard.btFinish.Click();
  };
}

}  // namespace vkr::testing
