#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeProject.h"
#include "replace/ReplaceOptions.h"
#include "support/ScriptedUIServices.h"
#include "wizard/Wizard.h"

namespace vkr::testing {

using TKind = TScriptedUIServices::TEvent::TKind;

/// A wizard over a scratch folder with a project App.dpr and scripted dialogs.
class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() / "vkr-wizard-test" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "App");
    project = (root / "App" / "App.dpr").string();
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  /// Opens a project with these module files: a relative name is made on disk in the project
  /// folder; an absolute one is taken as it stands (made by the test, or not on disk).
  void OpenProject(std::vector<std::string> modules) {
    for (auto& m : modules)
      if (!m.empty() && m[0] != '/') m = MakeFile("App/" + m);
    ide.reset();
    ide = std::make_unique<FakeIDE>(project, std::move(modules));
  }
  void NoProject() {
    ide.reset();
    ide = std::make_unique<FakeIDE>("", std::vector<std::string>{});
  }

  /// Shows the form (FormShow as the expert's ShowModal runs it) without a modal loop.
  void Show(TWizardForm& form) {
    form.FProductName = "Velkora";
    form.FOptions = &options;
    form.FormShow();
    form.Idle();
  }
  /// A user's click on "Next >" or "< Back" after the idle update.
  static void Next(TWizardForm& form) {
    form.Idle();
    form.btNext.Click();
    form.Idle();
  }
  static void Back(TWizardForm& form) {
    form.Idle();
    form.btPrev.Click();
    form.Idle();
  }
  static std::string PageOf(const TWizardForm& form) {
    return form.StepsPageControl.ActivePage->Name;
  }

  std::string MakeFile(const std::string& relative) {
    auto path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path.string();
  }
  std::string MakeDir(const std::string& relative) {
    std::filesystem::create_directories(root / relative);
    return (root / relative).string();
  }

  std::filesystem::path root;
  std::string project;
  std::unique_ptr<FakeIDE> ide;
  TReplaceOptions options{"BDE/IBX"};
  TMemIniFile store;
  TScriptedUIServices ui;
  TUIServicesScope uiScope{ui};
};

}  // namespace vkr::testing
