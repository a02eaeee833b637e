// The dialog model's controls behave as the user sees them, and the scripted UI answers only
// what a test scripted.
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include "platform/UserRegistry.h"
#include "support/ScriptedUIServices.h"

namespace vkr {
namespace {

// DemoForm links one action to the run button and gives both buttons modal results, so a test can
// tell whether a click reached the action, closed the dialog or was ignored; the counters record
// calls to DoShow, DoClose and the action's execute handler.
class DemoForm : public TForm {
 public:
  DemoForm() : TForm("Demo") {
    // The action's enabled state follows the check box only when this update handler runs, and the
    // tests expect Idle to run it; until then the button keeps whatever state it had.
    act.OnUpdate = [this] { act.Enabled = allow.Checked; };
    act.OnExecute = [this] { ++executed; };
    // The button is given an empty caption, and linking the action makes it show "&Run", as the
    // first test checks.
    run.Action = &act;
    run.ModalResult = mrOk;
    cancel.ModalResult = mrCancel;
    // The modal test expects PressEscape to end the dialog with mrCancel, the result set on this
    // button.
    cancel.Cancel = true;
  }
  std::string ClassName() const override { return "DemoForm"; }
  void DoShow() override { ++shown; }
  void DoClose() override { ++closed; }

  TAction act{*this, "actRun", "&Run"};
  TCheckBox allow{*this, "chAllow", "Allow", "Page"};
  TButton run{*this, "btRun", "", "Page"};
  TButton cancel{*this, "btCancel", "Cancel"};
  // a and b share the "Page" container and exclude each other, while c sits on "Other", so
  // checking b leaves c checked.
  TRadioButton a{*this, "rbA", "A", "Page"}, b{*this, "rbB", "B", "Page"},
      c{*this, "rbC", "C", "Other"};
  int executed = 0, shown = 0, closed = 0;
};

TEST(Forms, ActionDecidesWhetherItsButtonRuns) {
  DemoForm form;
  form.Idle();
  EXPECT_FALSE(form.run.Enabled);
  EXPECT_EQ(form.run.Caption, "&Run");
  form.run.Click();
  EXPECT_EQ(form.executed, 0);
  // A click on a disabled button neither runs the action nor sets the form's modal result.
  EXPECT_EQ(form.ModalResult, mrNone);
  // A stale enabled state does not let a disabled action run.
  form.run.Enabled = true;
  form.run.Click();
  EXPECT_EQ(form.executed, 0);
  // Checking the box is not enough on its own: the button becomes enabled only after the next
  // Idle.
  form.allow.Click();
  form.Idle();
  EXPECT_TRUE(form.run.Enabled);
  form.run.Click();
  EXPECT_EQ(form.executed, 1);
  EXPECT_EQ(form.ModalResult, mrOk);
  EXPECT_EQ(form.FindControl("btRun"), &form.run);
  EXPECT_EQ(form.FindAction("actRun"), &form.act);
  EXPECT_EQ(form.FindControl("nothing"), nullptr);
}

TEST(Forms, RadioButtonsExcludeSiblingsOnTheirContainerOnly) {
  DemoForm form;
  form.a.Click();
  // SetChecked on a radio button in another container does not clear a.
  form.c.SetChecked(true);
  EXPECT_TRUE(form.a.Checked());
  form.b.Click();
  EXPECT_FALSE(form.a.Checked());
  EXPECT_TRUE(form.b.Checked());
  EXPECT_TRUE(form.c.Checked());
  // A disabled radio button ignores clicks, so a stays unchecked after b took the check.
  form.a.Enabled = false;
  form.a.Click();
  EXPECT_FALSE(form.a.Checked());
}

TEST(Forms, ShowModalRunsTheHandlersAndClosingMeansCancel) {
  TScriptedUIServices ui;
  TUIServicesScope scope(ui);
  DemoForm form;
  // An empty script returns without pressing any button, which stands for the user closing the
  // window, and ShowModal reports mrCancel.
  ui.OnModal([](TForm&) {});  // the user closes the window
  EXPECT_EQ(form.ShowModal(), mrCancel);
  ui.OnModal([](TForm& f) { f.PressEscape(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  ui.OnModal([](TForm& f) {
    auto& demo = dynamic_cast<DemoForm&>(f);
    demo.allow.Click();
    demo.Idle();
    demo.run.Click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  // Each of the three completed ShowModal calls runs DoShow and DoClose once, whatever its result.
  EXPECT_EQ(form.shown, 3);
  EXPECT_EQ(form.closed, 3);
  // Nothing scripted: the dialog is refused loudly rather than answered.
  EXPECT_THROW(form.ShowModal(), EScriptedUI);
}

TEST(Forms, ScriptedMessagesAnswerOkOnlyBoxesByThemselves) {
  TScriptedUIServices ui;
  EXPECT_EQ(ui.MessageBox("Done.", "Title", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_THROW(ui.MessageBox("Sure?", "Title", MB_YESNO), EScriptedUI);
  // One queued answer is used by the next box that needs one; the Yes/No MessageDlg after it
  // throws again because nothing is left.
  ui.AnswerMessage(IDNO);
  EXPECT_EQ(ui.MessageBox("Sure?", "Title", MB_YESNO), IDNO);
  EXPECT_EQ(ui.MessageDlg("Note.", TMsgDlgType::mtInformation, mbOK), mrOk);
  EXPECT_THROW(ui.MessageDlg("Go?", TMsgDlgType::mtConfirmation, mbYes | mbNo), EScriptedUI);
  std::string folder = "unchanged";
  EXPECT_THROW(ui.SelectDirectory("Select directory", "", folder), EScriptedUI);
  // nullopt scripts a cancelled folder choice: SelectDirectory returns false and leaves folder as
  // it was.
  ui.AnswerDirectory(std::nullopt);
  EXPECT_FALSE(ui.SelectDirectory("Select directory", "", folder));
  EXPECT_EQ(folder, "unchanged");
  EXPECT_TRUE(ui.AllAnswersUsed());
  // The seven events are the calls at 97, 98, 100, 101, 102, 104 and 106, so index 2 is the box
  // answered with IDNO.
  ASSERT_EQ(ui.Events().size(), 7u);  // refused dialogs are recorded too
  EXPECT_EQ(ui.Events()[2].Result, IDNO);
}

TEST(Forms, NoUserInterfaceMeansNoDialog) {
  // With no TUIServicesScope in effect, ShowModal throws instead of showing anything.
  ASSERT_FALSE(HasUIServices());
  DemoForm form;
  EXPECT_THROW(form.ShowModal(), Exception);
}

TEST(UserRegistry, ScopeRoutesEveryKeyToTheStoreAndRestoresTheDefault) {
  TMemIniFile store;
  {
    TUserRegistryScope scope(store);
    // Inside the scope, keys opened through OpenUserRegistry read and write store; once the scope
    // ends, the in-memory default takes over again and store keeps "1".
    OpenUserRegistry("Software\\Quarnel")->WriteString("S", "V", "1");
  }
  EXPECT_EQ(store.ReadString("S", "V", ""), "1");
  // The default keeps values in memory for the life of the process, per key.
  OpenUserRegistry("Software\\Quarnel")->WriteString("S", "V", "2");
  EXPECT_EQ(OpenUserRegistry("Software\\Quarnel")->ReadString("S", "V", ""), "2");
  EXPECT_FALSE(OpenUserRegistry("Software\\Other")->ValueExists("S", "V"));
  EXPECT_EQ(store.ReadString("S", "V", ""), "1");
}

}  // namespace
}  // namespace vkr
