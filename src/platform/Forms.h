#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vkr {

// Dialogs are models: every control is plain data that a view mirrors and a test drives
// directly. Handlers are bound as std::function, the way the toolkit binds its events.

/// The modal results a dialog can end with (the toolkit's mr* values).
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

/// Where a form appears when it is shown.
enum class TPosition { poDesigned, poScreenCenter };

class TForm;
class TAction;

/// The state every control shares: its name, caption, enabled and visible flags, and the
/// page (or other container) it sits on.
class TControl {
 public:
  /// Creates the control and registers it with its form under Name.
  TControl(TForm& Owner, std::string Name, std::string Caption = {}, std::string Parent = {});
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  /// The form that owns the control.
  TForm& Owner() const { return *owner_; }
  /// Gives the control the input focus.
  void SetFocus();
  /// True when the control holds the input focus.
  bool Focused() const;

  std::string Name;     ///< the control's name, also the object name of its view
  std::string Caption;  ///< the text shown on or beside the control
  std::string Parent;   ///< the name of the page or container it sits on; empty for the form
  bool Enabled = true;  ///< whether the user can operate it
  bool Visible = true;  ///< whether it is shown

 private:
  TForm* owner_;
};

/// A command shared by a button or check box: its update handler decides its enabled state.
class TAction {
 public:
  /// Creates the action and registers it with its form.
  TAction(TForm& Owner, std::string Name, std::string Caption = {});
  TAction(const TAction&) = delete;
  TAction& operator=(const TAction&) = delete;

  /// Runs the update handler, as the toolkit does while the application is idle.
  void Update();
  /// Updates, then runs the execute handler if the action is enabled; true when it ran.
  bool Execute();

  std::string Name;                 ///< the action's name
  std::string Caption;              ///< the caption its linked controls show
  bool Enabled = true;              ///< set by the update handler
  std::function<void()> OnExecute;  ///< the execute handler
  std::function<void()> OnUpdate;   ///< the update handler
};

/// A static text.
class TLabel : public TControl {
 public:
  using TControl::TControl;
  bool Bold = false;                 ///< headings are bold
  bool WordWrap = false;             ///< long texts wrap
  TControl* FocusControl = nullptr;  ///< the control its accelerator focuses
};

/// A push button, optionally bound to an action.
class TButton : public TControl {
 public:
  using TControl::TControl;
  /// A user's click: nothing when disabled; otherwise the action or the click handler runs and
  /// the form takes the button's modal result.
  void Click();

  TAction* Action = nullptr;      ///< the linked action; its caption and enabled state win
  std::function<void()> OnClick;  ///< the click handler when there is no action
  int ModalResult = mrNone;       ///< given to the form on a click
  bool Default = false;           ///< pressed by the Enter key
  bool Cancel = false;            ///< pressed by the Escape key
};

/// A check box, optionally bound to an action.
class TCheckBox : public TControl {
 public:
  using TControl::TControl;
  /// A user's click: toggles when enabled, then runs the action or the click handler.
  void Click();

  bool Checked = false;           ///< the check mark
  TAction* Action = nullptr;      ///< the linked action
  std::function<void()> OnClick;  ///< the click handler when there is no action
};

/// A radio button; the checked one excludes the others on the same container.
class TRadioButton : public TControl {
 public:
  using TControl::TControl;
  /// A user's click: checks the button when enabled and runs the click handler.
  void Click();
  /// Sets the check mark as the program does; checking unchecks the siblings.
  void SetChecked(bool Value);
  /// The check mark.
  bool Checked() const { return checked_; }

  std::function<void()> OnClick;  ///< the click handler

 private:
  bool checked_ = false;
};

/// A one-line edit box.
class TEdit : public TControl {
 public:
  using TControl::TControl;
  /// The user types or pastes: sets the text and runs the change handler.
  void UserSetText(const std::string& Value);

  std::string Text;                ///< the edited text (set by the program without events)
  std::function<void()> OnChange;  ///< runs on the user's changes only
};

/// An editable drop-down list: free text with a list of entries to choose from.
class TComboBox : public TControl {
 public:
  using TControl::TControl;
  /// The user types or picks an entry: sets the text and runs the change handler.
  void UserSetText(const std::string& Value);

  std::string Text;                ///< the edited text
  std::vector<std::string> Items;  ///< the entries of the list
  std::function<void()> OnChange;  ///< runs on the user's changes only
};

/// A list with one check box per line.
class TCheckListBox : public TControl {
 public:
  /// One line of the list.
  struct TItem {
    /// A line with its text and check mark, enabled and without a note.
    TItem(std::string Text = {}, bool Checked = false) : Text(std::move(Text)), Checked(Checked) {}

    std::string Text;      ///< the line's text
    bool Checked = false;  ///< its check mark
    bool Enabled = true;   ///< false: the line cannot be ticked and is shown greyed
    std::string Note;      ///< shown after the text, not part of it; empty for none
  };
  using TControl::TControl;
  /// Sets the check mark of line Index as a click on its box does; a line that is not enabled
  /// is never ticked. False when the line did not take Value.
  bool SetItemChecked(std::size_t Index, bool Value);

  std::vector<TItem> Items;  ///< the lines in display order
};

/// One page of a page control.
class TTabSheet : public TControl {
 public:
  using TControl::TControl;
};

/// Pages of which exactly one is shown.
class TPageControl : public TControl {
 public:
  using TControl::TControl;

  std::vector<TTabSheet*> Pages;    ///< the pages in their fixed order
  TTabSheet* ActivePage = nullptr;  ///< the page shown
  bool ShowTabs = true;             ///< false: only the program changes the page
};

/// The picture of a form: a stock icon or a bitmap file image.
class TImage : public TControl {
 public:
  /// Stock pictures of the system.
  enum class TStockIcon { None, Question };
  using TControl::TControl;

  TStockIcon StockIcon = TStockIcon::None;  ///< a system icon to show
  std::vector<std::uint8_t> Bitmap;         ///< a bitmap file image (BMP) to show
  int Width = 0;                            ///< the picture's width in pixels
  int Height = 0;                           ///< the picture's height in pixels
};

/// The toolkit's file-open dialog as data: the caller sets it up, the UI services run it.
struct TOpenDialog {
  std::string Title;          ///< the window title; empty for the platform's default
  std::string Filter;         ///< "Description|pattern|Description|pattern..."
  std::string InitialDir;     ///< the folder the dialog starts in
  std::string FileName;       ///< in: the proposed name; out: the chosen file
  bool PathMustExist = true;  ///< refuse a path that does not exist
  bool FileMustExist = true;  ///< refuse a file that does not exist
  bool HideReadOnly = true;   ///< no read-only check box
  bool EnableSizing = true;   ///< the dialog can be resized
};

/// A dialog: its controls, its caption and position, and the modal result it ends with.
class TForm {
 public:
  /// Creates an empty form named Name.
  explicit TForm(std::string Name);
  virtual ~TForm() = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  /// The class name the views are chosen by ("TWizardForm", ...).
  virtual std::string ClassName() const = 0;
  /// Runs the show handler, lets the UI services run the dialog, then the close handler.
  int ShowModal();
  /// The idle-time work: every action's update handler and the state it drives.
  virtual void Idle();
  /// Presses the button that the Escape key presses (the cancel button); mrCancel without one.
  void PressEscape();
  /// The window's close box: ends the dialog with mrCancel.
  void CloseBox() { ModalResult = mrCancel; }

  /// The control registered under Name; nullptr when there is none.
  TControl* FindControl(const std::string& Name) const;
  /// The action registered under Name; nullptr when there is none.
  TAction* FindAction(const std::string& Name) const;
  /// Every control in creation order.
  const std::vector<TControl*>& Controls() const { return controls_; }
  /// Every action in creation order.
  const std::vector<TAction*>& Actions() const { return actions_; }

  std::string Name;                                ///< the form's name
  std::string Caption;                             ///< the window title
  int Left = 0;                                    ///< the left edge on the screen
  int Top = 0;                                     ///< the top edge on the screen
  int ClientWidth = 0;                             ///< designed inner width
  int ClientHeight = 0;                            ///< designed inner height
  TPosition Position = TPosition::poScreenCenter;  ///< where it appears when shown
  int ModalResult = mrNone;                        ///< non-zero ends the modal loop
  TControl* ActiveControl = nullptr;               ///< the control with the focus

 protected:
  /// The show handler (FormShow).
  virtual void DoShow() {}
  /// The close handler (FormClose).
  virtual void DoClose() {}

 private:
  friend class TControl;
  friend class TAction;
  std::vector<TControl*> controls_;
  std::vector<TAction*> actions_;
};

}  // namespace vkr
