#pragma once
#include <QDialog>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/BusyIndicator.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vkr::qt {

/// The modal progress of a run: the phase with its fixed total, the file being worked on (its
/// path elided in the middle, the whole path as tooltip), a bar and Cancel.
class TProgressDialog : public QDialog {
  Q_OBJECT
 public:
  /// A dialog over Parent (nullptr: over the screen).
  explicit TProgressDialog(QWidget* Parent = nullptr);
  /// Shows phase Name with Total files.
  void BeginPhase(const QString& Name, std::size_t Total);
  /// Done of Total files are through; Current is the file being worked on.
  void Progress(std::size_t Done, std::size_t Total, const QString& Current);
  /// Whether the user pressed Cancel (or Escape, or the close box) while it was allowed.
  bool Cancelled() const { return cancelled_; }
  /// Lets the user cancel, or no longer.
  void AllowCancel(bool Allowed);

 protected:
  void reject() override;

 private:
  QLabel* phase_ = nullptr;
  QLabel* file_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QString phaseName_;
  bool cancelled_ = false;
  bool allowed_ = true;
};

/// The busy display of the desktop: a TProgressDialog over Parent from the outermost
/// StartWait to its StopWait. While it is up, progress reports let the user's events through,
/// so that Cancel can be pressed; the dialog is modal, so nothing else can be.
class TQtProgressIndicator : public TBusyIndicator {
 public:
  /// Dialogs open over Parent (the host's main window; nullptr for none).
  explicit TQtProgressIndicator(QWidget* Parent = nullptr) : parent_(Parent) {}
  void StartWait() override;
  void StopWait() override;
  void BeginPhase(const std::string& Name, std::size_t Total) override;
  void Progress(std::size_t Done, std::size_t Total, const std::string& Current) override;
  bool CancelRequested() override;
  void AllowCancel(bool Allowed) override;
  /// The dialog shown now; nullptr between runs.
  TProgressDialog* Dialog() const { return dialog_; }
  /// Called when the outermost StopWait took the dialog down.
  std::function<void()> OnIdle;

 private:
  QPointer<QWidget> parent_;
  QPointer<TProgressDialog> dialog_;
  int depth_ = 0;
};

/// Text elided in the middle to fit Width pixels in Label's font (a path keeps its drive and
/// its file name).
QString ElideMiddle(const QLabel& Label, const QString& Text, int Width);
/// Shows Text in Label elided in the middle to the label's width, with the whole text as
/// tooltip when it had to be shortened.
void SetElidedText(QLabel& Label, const QString& Text);

}  // namespace vkr::qt
