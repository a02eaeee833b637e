#pragma once
#include <string>

#include "platform/Forms.h"

namespace vkr {

/// The confirmation asked before a replace in the open project and before a restore: a
/// question, a note, and "Don't ask me this again".
class TSaveWarnForm : public TForm {
 public:
  /// Creates the dialog with its controls in their initial state (FormCreate included).
  TSaveWarnForm();
  std::string ClassName() const override { return "TSaveWarnForm"; }

  TImage Image1;         ///< the system's question icon
  TLabel lblWarn;        ///< the question
  TLabel Label2;         ///< "Note:"
  TLabel lblNote;        ///< the note
  TCheckBox chkDontAsk;  ///< "&Don't ask me this again"
  TButton OKBtn;         ///< "&Yes": the default button, closes with mrYes
  TButton CancelBtn;     ///< "&No": the cancel button, closes with mrNo

 protected:
  /// Loads the question icon, as the dialog's creation handler does.
  void FormCreate();
};

/// The registry value that remembers "Don't ask me this again" for one kind of confirmation.
std::string ConfirmValueName(bool IsProject, bool IsRestore);

/// Asks the user to confirm a replace (IsRestore false) or a restore, unless the answer was
/// remembered under the per-user key "Software\Quarnel", section Caption. Caption is also the
/// dialog's caption. Yes remembers the check box; true means go on.
bool ConfirmAction(const std::string& Caption, bool IsProject, bool IsRestore);

}  // namespace vkr
