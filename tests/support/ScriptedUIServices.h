#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/UIServices.h"

namespace vkr {

/// Raised when a dialog opens that the test did not script an answer for.
class EScriptedUI : public Exception {
 public:
  using Exception::Exception;
};

/// UI services that answer from a script and record every dialog shown, for tests that
/// drive forms without a display. A form shown modally is handed to the next scripted
/// user (who clicks its controls); message boxes with only an OK button are answered OK
/// unless an answer is queued; every other dialog needs a queued answer.
class TScriptedUIServices : public TUIServices {
 public:
  /// What was shown, in order.
  struct TEvent {
    enum class TKind { Modal, MessageBox, MessageDlg, SelectDirectory, OpenDialog, Exception };
    TKind Kind;           ///< the kind of dialog
    std::string Text;     ///< message text, exception message or form class name
    std::string Caption;  ///< message box caption, window or browser title
    int Flags = 0;        ///< MessageBox flags, or MessageDlg buttons
    TMsgDlgType DlgType = TMsgDlgType::mtCustom;  ///< the MessageDlg kind
    std::string Filter;                           ///< the open dialog's filter
    std::string InitialDir;  ///< the open dialog's start folder, or the browser's root
    int Result = 0;          ///< the answer given
    std::string Extra;       ///< the extra button of a message box; empty without
  };

  /// The next form shown modally is driven by User; its ModalResult afterwards is the result.
  void OnModal(std::function<void(TForm&)> User);
  /// The next message box or MessageDlg is answered with Answer (IDYES, mrNo, ...).
  void AnswerMessage(int Answer);
  /// The next folder browser returns Folder, or is cancelled when Folder is empty (nullopt).
  void AnswerDirectory(std::optional<std::string> Folder);
  /// The next open-file dialog returns FileName, or is cancelled (nullopt).
  void AnswerOpenFile(std::optional<std::string> FileName);

  /// Every dialog shown so far.
  const std::vector<TEvent>& Events() const { return events_; }
  /// The events of one kind.
  std::vector<TEvent> EventsOf(TEvent::TKind Kind) const;
  /// True when every scripted answer has been used.
  bool AllAnswersUsed() const;

  int ShowModal(TForm& Form) override;
  int MessageBox(const std::string& Text, const std::string& Caption, int Flags) override;
  /// Recorded as a message box with Extra; answered as one (IDEXTRA can be queued).
  int MessageBoxExtra(const std::string& Text, const std::string& Caption, int Flags,
                      const std::string& Extra) override;
  int MessageDlg(const std::string& Text, TMsgDlgType DlgType, int Buttons) override;
  bool SelectDirectory(const std::string& Caption, const std::string& Root,
                       std::string& Directory) override;
  bool ExecuteOpenDialog(TOpenDialog& Dialog) override;
  void HandleException(const std::exception& E) override;

 private:
  std::deque<std::function<void(TForm&)>> modal_;
  std::deque<int> messages_;
  std::deque<std::optional<std::string>> directories_;
  std::deque<std::optional<std::string>> files_;
  std::vector<TEvent> events_;
};

}  // namespace vkr
