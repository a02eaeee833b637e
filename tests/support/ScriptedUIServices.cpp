/*
 * Answers each dialog call from per-kind FIFO queues that the test fills beforehand through
 * OnModal, AnswerMessage, AnswerDirectory and AnswerOpenFile. Each call appends a TEvent to
 * events_, including a call that then throws EScriptedUI because its queue is empty. MessageBox,
 * MessageBoxExtra and MessageDlg all draw from the one messages_ queue, so their answers must be
 * queued in the order the code under test shows them. AllAnswersUsed lets a test check afterwards
 * that nothing queued was left over.
 */
#include "support/ScriptedUIServices.h"

#include "platform/Forms.h"

namespace vkr {

namespace {
// Fills the fields every kind of event shares; Result stays 0 until a dialog is answered.
TScriptedUIServices::TEvent MakeEvent(TScriptedUIServices::TEvent::TKind Kind, std::string Text,
                                      std::string Caption = {}, int Flags = 0) {
  TScriptedUIServices::TEvent event{};
  event.Kind = Kind;
  event.Text = std::move(Text);
  event.Caption = std::move(Caption);
  event.Flags = Flags;
  return event;
}
}  // namespace

void TScriptedUIServices::OnModal(std::function<void(TForm&)> User) {
  modal_.push_back(std::move(User));
}

void TScriptedUIServices::AnswerMessage(int Answer) {
  messages_.push_back(Answer);
}

void TScriptedUIServices::AnswerDirectory(std::optional<std::string> Folder) {
  directories_.push_back(std::move(Folder));
}

void TScriptedUIServices::AnswerOpenFile(std::optional<std::string> FileName) {
  files_.push_back(std::move(FileName));
}

std::vector<TScriptedUIServices::TEvent> TScriptedUIServices::EventsOf(TEvent::TKind Kind) const {
  std::vector<TEvent> result;
  for (const TEvent& event : events_)
    if (event.Kind == Kind) result.push_back(event);
  return result;
}

bool TScriptedUIServices::AllAnswersUsed() const {
  return modal_.empty() && messages_.empty() && directories_.empty() && files_.empty();
}

int TScriptedUIServices::ShowModal(TForm& Form) {
  // The event is recorded before the throw, so a test can see which form found no scripted user.
  TEvent event = MakeEvent(TEvent::TKind::Modal, Form.ClassName(), Form.Caption);
  if (modal_.empty()) {
    events_.push_back(event);
    throw EScriptedUI("No scripted user for the dialog " + Form.ClassName() + " \"" + Form.Caption +
                      "\".");
  }
  // The user is moved out and popped before being called, so a form it opens modally in turn takes
  // the next queued user. Because the outer event is pushed only after the user returns, such a
  // nested dialog's event comes first in events_.
  auto user = std::move(modal_.front());
  modal_.pop_front();
  user(Form);
  // A user who leaves without choosing has closed the window.
  event.Result = Form.ModalResult == mrNone ? mrCancel : Form.ModalResult;
  events_.push_back(event);
  return event.Result;
}

int TScriptedUIServices::MessageBox(const std::string& Text, const std::string& Caption,
                                    int Flags) {
  TEvent event = MakeEvent(TEvent::TKind::MessageBox, Text, Caption, Flags);
  // A queued answer wins even for an OK-only box. MB_TYPEMASK keeps only the button-set bits, so
  // Flags of MB_OK | MB_ICONWARNING still count as OK-only and get IDOK with nothing queued.
  if (!messages_.empty()) {
    event.Result = messages_.front();
    messages_.pop_front();
  } else if ((Flags & MB_TYPEMASK) == MB_OK) {
    event.Result = IDOK;
  } else {
    events_.push_back(event);
    throw EScriptedUI("No scripted answer for the message box \"" + Text + "\".");
  }
  events_.push_back(event);
  return event.Result;
}

int TScriptedUIServices::MessageBoxExtra(const std::string& Text, const std::string& Caption,
                                         int Flags, const std::string& Extra) {
  // MessageBox pushes exactly one event before it returns, so back() is this call's event. If it
  // throws, Extra is not recorded.
  const int Result = MessageBox(Text, Caption, Flags);
  events_.back().Extra = Extra;
  return Result;
}

int TScriptedUIServices::MessageDlg(const std::string& Text, TMsgDlgType DlgType, int Buttons) {
  TEvent event = MakeEvent(TEvent::TKind::MessageDlg, Text, {}, Buttons);
  event.DlgType = DlgType;
  if (!messages_.empty()) {
    event.Result = messages_.front();
    messages_.pop_front();
  } else if (Buttons == mbOK) {
    event.Result = mrOk;
  } else {
    events_.push_back(event);
    throw EScriptedUI("No scripted answer for the message \"" + Text + "\".");
  }
  events_.push_back(event);
  return event.Result;
}

bool TScriptedUIServices::SelectDirectory(const std::string& Caption, const std::string& Root,
                                          std::string& Directory) {
  // Text records the folder the caller proposed, before any answer replaces it.
  TEvent event = MakeEvent(TEvent::TKind::SelectDirectory, Directory, Caption);
  event.InitialDir = Root;
  if (directories_.empty()) {
    events_.push_back(event);
    throw EScriptedUI("No scripted answer for the folder browser \"" + Caption + "\".");
  }
  std::optional<std::string> answer = std::move(directories_.front());
  directories_.pop_front();
  // A nullopt answer records IDCANCEL and leaves Directory as the caller passed it.
  event.Result = answer ? IDOK : IDCANCEL;
  events_.push_back(event);
  if (!answer) return false;
  Directory = *answer;
  return true;
}

bool TScriptedUIServices::ExecuteOpenDialog(TOpenDialog& Dialog) {
  // Text records the dialog's FileName before the answer overwrites it.
  TEvent event = MakeEvent(TEvent::TKind::OpenDialog, Dialog.FileName, Dialog.Title);
  event.Filter = Dialog.Filter;
  event.InitialDir = Dialog.InitialDir;
  if (files_.empty()) {
    events_.push_back(event);
    throw EScriptedUI("No scripted answer for the open-file dialog.");
  }
  std::optional<std::string> answer = std::move(files_.front());
  files_.pop_front();
  event.Result = answer ? IDOK : IDCANCEL;
  events_.push_back(event);
  if (!answer) return false;
  Dialog.FileName = *answer;
  return true;
}

// The exception is only recorded; nothing is shown and nothing is rethrown.
void TScriptedUIServices::HandleException(const std::exception& E) {
  events_.push_back(MakeEvent(TEvent::TKind::Exception, E.what()));
}

}  // namespace vkr
