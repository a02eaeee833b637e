/*
 * Tests ConfirmAction, which asks before a project replace or restore and can remember a "don't
 * ask again" answer per section. The fixture sends the user registry to an in-memory ini store and
 * the dialogs to scripted UI services. Each test scripts a modal answer with ui.OnModal before it
 * calls ConfirmAction, then checks the return value, the dialog's texts and the stored value. A
 * call that shows a dialog with no answer scripted raises.
 */
#include "expert/SaveWarn.h"

#include <gtest/gtest.h>

#include "platform/UserRegistry.h"
#include "support/ScriptedUIServices.h"

namespace vkr {
namespace {

const char* const kSection = "BDE/IBX Migration Wizard";
using TKind = TScriptedUIServices::TEvent::TKind;

class SaveWarnTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the store exists before the registry scope binds to
  // it, and the scripted UI exists before its scope installs it.
  TMemIniFile store;
  TUserRegistryScope registry{store};
  TScriptedUIServices ui;
  TUIServicesScope scope{ui};

  // The user ticks (or not) "Don't ask me this again" and presses Yes or No.
  void Answer(bool dontAsk, bool yes) {
    // Captures by value, because the handler runs later, inside ConfirmAction, after Answer has
    // returned.
    ui.OnModal([=](TForm& form) {
      auto& warn = dynamic_cast<TSaveWarnForm&>(form);
      if (dontAsk) warn.chkDontAsk.Click();
      (yes ? warn.OKBtn : warn.CancelBtn).Click();
    });
  }
  std::string Stored(const std::string& name) { return store.ReadString(kSection, name, "<none>"); }
};

TEST_F(SaveWarnTest, QuestionNoteAndValueFollowTheTwoArguments) {
  struct Case {
    bool isProject, isRestore;
    const char* value;
    const char* question;
    const char* note;
  };
  // isProject picks Proj or Dir in the value name, and isRestore picks Restore or Replace and the
  // question. Only a project replace gets the note about hidden forms; e.g. {true,false} gives
  // ReplaceProjWarn.
  const Case cases[] = {
      {true, false, "ReplaceProjWarn", "Current project will be saved. Continue?",
       "Project forms will be hidden."},
      {false, true, "RestoreDirWarn", "Old files will be restored from backup. Continue?",
       "Current project will be closed."},
      {true, true, "RestoreProjWarn", "Old files will be restored from backup. Continue?",
       "Current project will be closed."},
      {false, false, "ReplaceDirWarn", "Current project will be saved. Continue?",
       "Current project will be closed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string question, note, caption;
    bool iconShown = false;
    ui.OnModal([&](TForm& form) {
      auto& warn = dynamic_cast<TSaveWarnForm&>(form);
      question = warn.lblWarn.Caption;
      note = warn.lblNote.Caption;
      caption = warn.Caption;
      iconShown = warn.Image1.StockIcon == TImage::TStockIcon::Question;
      EXPECT_FALSE(warn.chkDontAsk.Checked);
      warn.OKBtn.Click();
    });
    EXPECT_TRUE(ConfirmAction(kSection, c.isProject, c.isRestore));
    EXPECT_EQ(question, c.question);
    EXPECT_EQ(note, c.note);
    EXPECT_EQ(caption, kSection);
    EXPECT_TRUE(iconShown);
    // Yes with the box clear keeps asking.
    EXPECT_EQ(Stored(c.value), "1");
  }
}

TEST_F(SaveWarnTest, YesWithDontAskIsRememberedAndSkipsTheNextQuestion) {
  Answer(/*dontAsk=*/true, /*yes=*/true);
  EXPECT_TRUE(ConfirmAction(kSection, true, false));
  // "0" means the user chose not to be asked again.
  EXPECT_EQ(Stored("ReplaceProjWarn"), "0");

  // No dialog scripted: showing one would raise.
  EXPECT_TRUE(ConfirmAction(kSection, true, false));
  // One modal event across two calls shows the second call skipped the dialog.
  EXPECT_EQ(ui.EventsOf(TKind::Modal).size(), 1u);

  // The restore is remembered apart from the replace and is still asked.
  Answer(false, false);
  // No returns false, and the restore value is kept apart from ReplaceProjWarn.
  EXPECT_FALSE(ConfirmAction(kSection, false, true));
  EXPECT_EQ(ui.EventsOf(TKind::Modal).size(), 2u);
}

TEST_F(SaveWarnTest, AnythingButYesStopsAndStoresNothing) {
  Answer(/*dontAsk=*/true, /*yes=*/false);
  EXPECT_FALSE(ConfirmAction(kSection, true, false));

  ui.OnModal([](TForm& form) {
    dynamic_cast<TSaveWarnForm&>(form).chkDontAsk.Click();
    form.PressEscape();
  });
  EXPECT_FALSE(ConfirmAction(kSection, true, false));

  ui.OnModal([](TForm& form) { form.CloseBox(); });
  EXPECT_FALSE(ConfirmAction(kSection, false, true));

  // No, Escape and the close box each leave the store empty, even with the box ticked.
  EXPECT_TRUE(store.Values().empty());
  EXPECT_EQ(ui.EventsOf(TKind::Modal).size(), 3u);
}

TEST_F(SaveWarnTest, SectionIsTheCaptionPassedIn) {
  // The section name passed in is also the store section, so a false value written here skips only
  // calls that pass "Other Wizard".
  store.WriteBool("Other Wizard", "ReplaceProjWarn", false);
  EXPECT_TRUE(ConfirmAction("Other Wizard", true, false));  // skipped, no dialog
  Answer(false, true);
  EXPECT_TRUE(ConfirmAction(kSection, true, false));  // a different section still asks
  // The scripted Yes was used, so the kSection call did show a dialog.
  EXPECT_TRUE(ui.AllAnswersUsed());
}

}  // namespace
}  // namespace vkr
