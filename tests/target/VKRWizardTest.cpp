/*
 * Tests of the Velkora migration wizard form, driven through scripted UI services with no project
 * open, so the replace path asks for a folder. Show sets the product name, the shared options and
 * the BDE button caption the expert gives it, then runs FormShow and Idle. The tests cover the
 * three mode buttons, the IBX mode on the replace path, the history kept in an in-memory ini
 * store, and the side picture.
 */
#include "support/ScriptedUIServices.h"
#include "target/VKRWizard.h"

#include <gtest/gtest.h>

#include <set>

#include "replace/ReplaceOptions.h"

namespace vkr {
namespace {

// Section name of the stored history; it matches the options title built from the name "BDE/IBX".
const char* const kSection = "BDE/IBX Migration Wizard";

class VKRWizardTest : public ::testing::Test {
 protected:
  // No project is open: the replace path goes through a folder.
  void Show(TWizardForm& form) {
    form.FProductName = "Velkora";
    form.FOptions = &options;
    // FormShow replaces this caption, as the first test checks.
    form.rbModeReplace.Caption = "&Replace BDE/IBX components";  // as the expert sets it
    form.FormShow();
    form.Idle();
  }
  TReplaceOptions options{"BDE/IBX"};
  TMemIniFile store;
  TScriptedUIServices ui;
  TUIServicesScope scope{ui};
};

TEST_F(VKRWizardTest, ThreeModesInOrderWithTheirModeValuesAndStepCounts) {
  TVKRWizardForm form;
  Show(form);
  EXPECT_EQ(form.rbModeReplace.Caption, "&Replace BDE components");
  EXPECT_EQ(form.rbModeReplaceIBX.Caption, "Replace &IBX components");
  EXPECT_FALSE(form.rbModeReplaceIBX.Checked());
  const auto buttons = form.ModeButtons();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0], &form.rbModeReplace);
  EXPECT_EQ(buttons[1], &form.rbModeReplaceIBX);
  EXPECT_EQ(buttons[2], &form.rbModeRestore);
  struct Case {
    TRadioButton* button;
    int mode;
    const char* caption;
  };
  // Clicking back and forth checks that the mode value and step count follow the last button
  // clicked, and that exactly one button stays checked.
  for (const Case c :
       {Case{&form.rbModeReplaceIBX, 1, "Velkora Migration Wizard - Step 1 of 5"},
        Case{&form.rbModeRestore, ModeRestore, "Velkora Migration Wizard - Step 1 of 3"},
        Case{&form.rbModeReplace, 0, "Velkora Migration Wizard - Step 1 of 5"},
        Case{&form.rbModeRestore, ModeRestore, "Velkora Migration Wizard - Step 1 of 3"},
        Case{&form.rbModeReplaceIBX, 1, "Velkora Migration Wizard - Step 1 of 5"}}) {
    c.button->Click();
    EXPECT_EQ(form.GetMode(), c.mode) << c.button->Name;
    EXPECT_EQ(form.Caption, c.caption) << c.button->Name;
    int checked = 0;
    for (auto* b : buttons) checked += b->Checked();
    EXPECT_EQ(checked, 1);
  }
}

TEST_F(VKRWizardTest, IbxModeTakesTheReplacePathWithTheSharedNames) {
  TVKRWizardForm form;
  Show(form);
  form.rbModeReplaceIBX.Click();
  form.btNext.Click();
  EXPECT_EQ(form.StepsPageControl.ActivePage, &form.Step2ReplaceSheet);
  form.btNext.Click();
  // A folder that does not exist stops Next with one message whose caption is the options title.
  form.cbDirectory.UserSetText("/definitely/not/here");
  form.Idle();
  form.btNext.Click();
  ASSERT_EQ(ui.Events().size(), 1u);
  EXPECT_EQ(ui.Events()[0].Caption, "BDE/IBX Migration Wizard");
  form.cbDirectory.UserSetText("/");
  form.btNext.Click();
  form.btNext.Click();
  EXPECT_EQ(form.Caption, "Velkora Migration Wizard - Step 5 of 5");
  // The summary names the mode by the options name, not by the IBX button caption.
  EXPECT_EQ(form.lSummary.Caption.rfind("Mode: Replace BDE/IBX components\n\n", 0), 0u);
  form.Idle();
  form.btFinish.Click();
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_EQ(form.GetMode(), 1);
}

TEST_F(VKRWizardTest, StoredReplaceModeRecordsOnlyTheBdeButton) {
  struct Case {
    const char* name;
    TRadioButton TVKRWizardForm::*chosen;
    bool stored;
    TRadioButton TVKRWizardForm::*reopened;
  };
  const Case cases[] = {
      {"BDE", &TVKRWizardForm::rbModeReplace, true, &TVKRWizardForm::rbModeReplace},
      {"IBX", &TVKRWizardForm::rbModeReplaceIBX, false, &TVKRWizardForm::rbModeRestore},
      {"restore", &TVKRWizardForm::rbModeRestore, false, &TVKRWizardForm::rbModeRestore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVKRWizardForm form;
    form.LoadHistory(store, kSection);
    (form.*c.chosen).Click();
    form.SaveHistory(store, kSection);
    // Reading with the opposite of the expected value as the default fails if the key was never
    // written.
    EXPECT_EQ(store.ReadBool(kSection, "ReplaceMode", !c.stored), c.stored);
    TVKRWizardForm next;
    next.LoadHistory(store, kSection);
    // Only the BDE choice is stored as true, so an IBX choice reopens in restore mode and the IBX
    // button is never restored.
    EXPECT_TRUE((next.*c.reopened).Checked());
    EXPECT_FALSE(next.rbModeReplaceIBX.Checked());
  }
}

TEST_F(VKRWizardTest, SidePictureIsA24BitBitmapOf120By260) {
  TVKRWizardForm form;
  const auto& bmp = form.Image1.Bitmap;
  // A 54-byte header plus 120 × 260 pixels of 3 bytes each gives 93654 bytes; rows of 360 bytes
  // need no padding.
  ASSERT_EQ(bmp.size(), 93654u);
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(bmp[at]) | std::uint32_t(bmp[at + 1]) << 8 |
           std::uint32_t(bmp[at + 2]) << 16 | std::uint32_t(bmp[at + 3]) << 24;
  };
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(2), 93654u);
  // Offsets 18, 22, 28 and 30 of the BMP headers hold width, height, bits per pixel and
  // compression.
  EXPECT_EQ(u32(18), 120u);
  EXPECT_EQ(u32(22), 260u);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(u32(30), 0u);  // uncompressed
  std::set<std::uint32_t> colours;
  // Pixels are read as 3-byte triples starting at the data offset stored at byte 10.
  for (std::size_t i = u32(10); i + 2 < bmp.size(); i += 3)
    colours.insert(std::uint32_t(bmp[i]) << 16 | std::uint32_t(bmp[i + 1]) << 8 | bmp[i + 2]);
  EXPECT_GT(colours.size(), 100u);  // artwork, not a flat fill
  EXPECT_EQ(form.Image1.Width, 120);
  EXPECT_EQ(form.Image1.Height, 260);
  // A plain TWizardForm carries no picture.
  EXPECT_TRUE(TWizardForm().Image1.Bitmap.empty());
}

}  // namespace
}  // namespace vkr
