/*
 * Gives the dialog model its behaviour. Controls and actions register themselves with their form
 * when they are constructed, and clicks, focus and Escape act directly on that state. The form
 * holds only pointers to them and does not own them. In ShowModal, Idle updates the actions and
 * copies their state onto linked controls before the UI services run the dialog, and a modal
 * result set by a click ends the dialog.
 */
#include "platform/Forms.h"

#include "platform/UIServices.h"

namespace vkr {

TControl::TControl(TForm& Owner, std::string Name, std::string Caption, std::string Parent)
    : Name(std::move(Name)),
      Caption(std::move(Caption)),
      Parent(std::move(Parent)),
      owner_(&Owner) {
  // Registration order is kept, and it decides which cancel button PressEscape picks and which
  // control FindControl finds when names repeat.
  Owner.controls_.push_back(this);
}

void TControl::SetFocus() {
  owner_->ActiveControl = this;
}

bool TControl::Focused() const {
  return owner_->ActiveControl == this;
}

TAction::TAction(TForm& Owner, std::string Name, std::string Caption)
    : Name(std::move(Name)), Caption(std::move(Caption)) {
  Owner.actions_.push_back(this);
}

void TAction::Update() {
  if (OnUpdate) OnUpdate();
}

bool TAction::Execute() {
  // A shortcut or a stale view may fire a command the dialog no longer allows; the update
  // handler has the last word, as it has before every execution in the toolkit.
  Update();
  if (!Enabled) return false;
  if (OnExecute) OnExecute();
  return true;
}

bool TCheckListBox::SetItemChecked(std::size_t Index, bool Value) {
  if (Index >= Items.size()) return false;
  TItem& item = Items[Index];
  // Unticking is always allowed, even on a line that is not enabled.
  if (Value && !item.Enabled) return false;
  item.Checked = Value;
  return true;
}

void TButton::Click() {
  if (!Enabled || !Visible) return;
  if (Action) {
    // When the action refuses, the form's modal result is left unchanged.
    if (!Action->Execute()) return;
  } else if (OnClick) {
    OnClick();
  }
  if (ModalResult != mrNone) Owner().ModalResult = ModalResult;
}

void TCheckBox::Click() {
  if (!Enabled || !Visible) return;
  // The toggle comes before the handler, so the handler sees the new state. The toggle is kept
  // even when a disabled action does not run.
  Checked = !Checked;
  if (Action) {
    Action->Execute();
  } else if (OnClick) {
    OnClick();
  }
}

void TRadioButton::Click() {
  if (!Enabled || !Visible) return;
  SetChecked(true);
  if (OnClick) OnClick();
}

void TRadioButton::SetChecked(bool Value) {
  checked_ = Value;
  if (!Value) return;
  for (TControl* control : Owner().Controls()) {
    auto* sibling = dynamic_cast<TRadioButton*>(control);
    // Siblings are the form's radio buttons with an equal Parent name. They are unchecked
    // directly, and their click handlers do not run.
    if (sibling && sibling != this && sibling->Parent == Parent) sibling->checked_ = false;
  }
}

void TEdit::UserSetText(const std::string& Value) {
  Text = Value;
  if (OnChange) OnChange();
}

void TComboBox::UserSetText(const std::string& Value) {
  Text = Value;
  if (OnChange) OnChange();
}

TForm::TForm(std::string Name) : Name(std::move(Name)) {}

int TForm::ShowModal() {
  ModalResult = mrNone;
  DoShow();
  // Idle runs before the dialog appears, so linked controls already show the actions' captions and
  // enabled states.
  Idle();
  int result = UIServices().ShowModal(*this);
  if (result == mrNone) result = mrCancel;
  // The result is stored before DoClose, so the close handler can read how the dialog ended.
  ModalResult = result;
  DoClose();
  return result;
}

void TForm::Idle() {
  // Every action is updated first, so the loop below copies fresh states. Only buttons and check
  // boxes are linked to actions.
  for (TAction* action : actions_) action->Update();
  // Controls linked to an action show its caption and follow its enabled state.
  for (TControl* control : controls_) {
    TAction* action = nullptr;
    if (auto* button = dynamic_cast<TButton*>(control)) action = button->Action;
    if (auto* check = dynamic_cast<TCheckBox*>(control)) action = check->Action;
    if (!action) continue;
    control->Enabled = action->Enabled;
    if (!action->Caption.empty()) control->Caption = action->Caption;
  }
}

void TForm::PressEscape() {
  for (TControl* control : controls_) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button && button->Cancel && button->Enabled && button->Visible) {
      button->Click();
      // A cancel button without its own modal result, or whose action refused, still ends the
      // dialog with mrCancel.
      if (ModalResult == mrNone) ModalResult = mrCancel;
      return;
    }
  }
  ModalResult = mrCancel;
}

TControl* TForm::FindControl(const std::string& Name) const {
  for (TControl* control : controls_)
    if (control->Name == Name) return control;
  return nullptr;
}

TAction* TForm::FindAction(const std::string& Name) const {
  for (TAction* action : actions_)
    if (action->Name == Name) return action;
  return nullptr;
}

}  // namespace vkr
