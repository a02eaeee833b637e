#pragma once
#include <exception>
#include <string>

namespace vkr {

class TForm;
struct TOpenDialog;

// Flags and answers of TApplication.MessageBox, with the host's values.
inline constexpr int MB_OK = 0x00;               ///< an OK button only
inline constexpr int MB_OKCANCEL = 0x01;         ///< OK and Cancel
inline constexpr int MB_YESNO = 0x04;            ///< Yes and No
inline constexpr int MB_ICONERROR = 0x10;        ///< the error icon
inline constexpr int MB_ICONQUESTION = 0x20;     ///< the question icon
inline constexpr int MB_ICONWARNING = 0x30;      ///< the warning icon
inline constexpr int MB_ICONINFORMATION = 0x40;  ///< the information icon
inline constexpr int MB_TYPEMASK = 0x0F;         ///< the bits that choose the buttons
inline constexpr int MB_ICONMASK = 0xF0;         ///< the bits that choose the icon
inline constexpr int IDOK = 1;                   ///< answer: OK
inline constexpr int IDCANCEL = 2;               ///< answer: Cancel
inline constexpr int IDYES = 6;                  ///< answer: Yes
inline constexpr int IDNO = 7;                   ///< answer: No
inline constexpr int IDEXTRA = 0x100;            ///< answer: the extra button of MessageBoxExtra

/// The kind of a MessageDlg, which chooses its icon and caption.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

/// The buttons of a MessageDlg, as a bit set.
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

/// Everything a dialog needs from the desktop: modal showing, message boxes, the two
/// pickers and the display of an exception. The desktop implements it with Qt; tests with
/// scripted answers (tests/support/ScriptedUIServices.h).
class TUIServices {
 public:
  virtual ~TUIServices() = default;

  /// Runs the form modally (its show handler has run) until its ModalResult is set; returns it.
  virtual int ShowModal(TForm& Form) = 0;
  /// TApplication.MessageBox: Text under Caption with the buttons and icon of Flags; IDOK...
  virtual int MessageBox(const std::string& Text, const std::string& Caption, int Flags) = 0;
  /// MessageBox with one more button captioned Extra before the others ("Open log"); IDEXTRA
  /// when the user chose it. Services without such a box show the plain one.
  virtual int MessageBoxExtra(const std::string& Text, const std::string& Caption, int Flags,
                              const std::string& Extra) {
    (void)Extra;
    return MessageBox(Text, Caption, Flags);
  }
  /// MessageDlg: Text with the icon of DlgType and the Buttons (TMsgDlgBtn bits); mrOk...
  virtual int MessageDlg(const std::string& Text, TMsgDlgType DlgType, int Buttons) = 0;
  /// The folder browser titled Caption below Root; on OK Directory holds the folder.
  virtual bool SelectDirectory(const std::string& Caption, const std::string& Root,
                               std::string& Directory) = 0;
  /// Runs the open-file dialog; on OK its FileName holds the chosen file.
  virtual bool ExecuteOpenDialog(TOpenDialog& Dialog) = 0;
  /// TApplication.HandleException: shows the error to the user.
  virtual void HandleException(const std::exception& E) = 0;
};

/// The UI services in use; raises vkr::Exception when none are installed.
TUIServices& UIServices();
/// True when UI services are installed.
bool HasUIServices();
/// Installs Services (not owned; nullptr removes them) and returns the previous ones.
TUIServices* SetUIServices(TUIServices* Services);

/// Installs UI services for a scope and puts the previous ones back at its end.
class TUIServicesScope {
 public:
  /// Installs Services until the scope ends.
  explicit TUIServicesScope(TUIServices& Services) : previous_(SetUIServices(&Services)) {}
  ~TUIServicesScope() { SetUIServices(previous_); }
  TUIServicesScope(const TUIServicesScope&) = delete;
  TUIServicesScope& operator=(const TUIServicesScope&) = delete;

 private:
  TUIServices* previous_;
};

}  // namespace vkr
