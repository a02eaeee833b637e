/*
 * Shows the progress of a run in a modal dialog. TProgressDialog draws the phase line "Name: Done
 * of Total", the current file elided to the dialog's width, a bar and Cancel. TQtProgressIndicator
 * counts nested StartWait/StopWait pairs: it creates the dialog on the outermost start and deletes
 * it on the matching stop. In between it forwards phase and progress reports to the dialog and
 * pumps events, so a Cancel click can reach reject. reject only sets the flag that CancelRequested
 * reports, and AllowCancel decides whether it may.
 */
#include "ui/qt/ProgressDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/RExpertRes.h"
#include "ui/qt/FormBinder.h"

namespace vkr::qt {

QString ElideMiddle(const QLabel& Label, const QString& Text, int Width) {
  return QFontMetrics(Label.font()).elidedText(Text, Qt::ElideMiddle, Width);
}

void SetElidedText(QLabel& Label, const QString& Text) {
  const QString Shown = ElideMiddle(Label, Text, Label.contentsRect().width());
  Label.setText(Shown);
  // The tooltip is cleared when the whole text fits, so a short path shows no redundant tooltip.
  Label.setToolTip(Shown == Text ? QString() : Text);
}

TProgressDialog::TProgressDialog(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("ProgressDialog");
  setWindowModality(Qt::ApplicationModal);
  auto* outer = new QVBoxLayout(this);
  phase_ = new QLabel(this);
  phase_->setObjectName("lPhase");
  outer->addWidget(phase_);
  file_ = new QLabel(this);
  file_->setObjectName("lFile");
  // A long path is elided in the middle to the dialog's width, never widens it.
  file_->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
  // With the Ignored policy the layout does not use the label's size hint, so a long path cannot
  // stretch the dialog.
  file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  outer->addWidget(file_);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("pbProgress");
  outer->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  buttons->addStretch();
  cancel_ = new QPushButton(ToQ(res::SCancel), this);
  cancel_->setObjectName("btCancel");
  // Without auto-default the focused Cancel button does not become the Enter target.
  cancel_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &TProgressDialog::reject);
  // The dialog takes exactly its layout's size hint and cannot be resized by the user.
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TProgressDialog::BeginPhase(const QString& Name, std::size_t Total) {
  phaseName_ = Name;
  bar_->setRange(0, static_cast<int>(Total));
  // Resets the label to "Name: 0 of Total" and clears the file line until the first real report.
  Progress(0, Total, {});
}

void TProgressDialog::Progress(std::size_t Done, std::size_t Total, const QString& Current) {
  phase_->setText(QString("%1: %2 of %3").arg(phaseName_).arg(Done).arg(Total));
  // The bar's maximum follows a Total that changed within a phase, for example a phase begun with
  // 10 that reports 12.
  if (bar_->maximum() != static_cast<int>(Total)) bar_->setMaximum(static_cast<int>(Total));
  bar_->setValue(static_cast<int>(Done));
  SetElidedText(*file_, Current);
}

void TProgressDialog::AllowCancel(bool Allowed) {
  allowed_ = Allowed;
  // Once cancelled, the button stays disabled even if cancelling is allowed again.
  cancel_->setEnabled(Allowed && !cancelled_);
}

void TProgressDialog::reject() {
  // The dialog goes with the run; Cancel, Escape and the close box only ask the run to stop.
  if (!allowed_ || cancelled_) return;
  cancelled_ = true;
  cancel_->setEnabled(false);
}

void TQtProgressIndicator::StartWait() {
  // For example, two StartWait calls give depth 2, and only the first one builds the dialog.
  if (depth_++ > 0) return;
  dialog_ = new TProgressDialog(parent_);
  dialog_->setWindowTitle(QApplication::applicationDisplayName());
  dialog_->show();
  // Pumps events once so the dialog is painted before the caller's work keeps the event loop busy.
  QApplication::processEvents();
}

void TQtProgressIndicator::StopWait() {
  // An unbalanced StopWait at depth 0 is ignored, and inner stops only decrement the depth.
  if (depth_ == 0 || --depth_ > 0) return;
  // dialog_ is a QPointer: it reads null if the dialog is already gone, and deleting null does
  // nothing. Afterwards every forwarding method sees no dialog.
  delete dialog_.data();
  if (OnIdle) OnIdle();
}

void TQtProgressIndicator::BeginPhase(const std::string& Name, std::size_t Total) {
  if (dialog_) dialog_->BeginPhase(ToQ(Name), Total);
}

void TQtProgressIndicator::Progress(std::size_t Done, std::size_t Total,
                                    const std::string& Current) {
  if (!dialog_) return;
  dialog_->Progress(Done, Total, ToQ(Current));
  // The user's events too: Cancel must be pressable. The modal dialog keeps them off the rest.
  QApplication::processEvents();
}

bool TQtProgressIndicator::CancelRequested() {
  // Reports false between runs, when there is no dialog to ask.
  return dialog_ && dialog_->Cancelled();
}

void TQtProgressIndicator::AllowCancel(bool Allowed) {
  if (dialog_) dialog_->AllowCancel(Allowed);
}

}  // namespace vkr::qt
