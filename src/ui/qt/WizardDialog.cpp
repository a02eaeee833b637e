#include "ui/qt/WizardDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vkr::qt {

namespace {
constexpr int kPageWidth = 440;
}

void PlaceDialog(QDialog& Dialog, const TForm& Form) {
  Dialog.adjustSize();
  const QRect wanted(Form.Left, Form.Top, Dialog.width(), Dialog.height());
  if (Form.Position == TPosition::poDesigned) {
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().contains(wanted.topLeft()) &&
          screen->availableGeometry().intersects(wanted)) {
        Dialog.move(wanted.topLeft());
        return;
      }
  }
  QScreen* screen = Dialog.screen() ? Dialog.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = Dialog.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  Dialog.move(frame.topLeft());
}

TWizardDialog::TWizardDialog(TWizardForm& Form, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      form_(Form),
      binder_(
          Form, [this] { AfterEvent(); }, this) {
  setObjectName(ToQ(Form.Name));
  auto* outer = new QVBoxLayout(this);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto* body = new QHBoxLayout;
  outer->addLayout(body);

  auto* picture = static_cast<QLabel*>(binder_.Make(Form.Image1, this));
  picture->setFixedSize(Form.Image1.Width, Form.Image1.Height);
  picture->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  body->addWidget(picture, 0, Qt::AlignTop);

  auto* stack = static_cast<QStackedWidget*>(binder_.Make(Form.StepsPageControl, this));
  stack->setFixedWidth(kPageWidth);
  body->addWidget(stack, 1);

  auto page = [&](TTabSheet& sheet) {
    QWidget* widget = binder_.Make(sheet, stack);
    stack->addWidget(widget);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(8, 0, 0, 0);
    return layout;
  };
  auto add = [&](QBoxLayout* layout, TControl& control) {
    QWidget* w = binder_.Make(control, layout->parentWidget() ? layout->parentWidget() : this);
    layout->addWidget(w);
    return w;
  };
  auto row = [&](QVBoxLayout* layout, TControl& wide, TControl& button) {
    auto* line = new QHBoxLayout;
    layout->addLayout(line);
    QWidget* parent = layout->parentWidget();
    line->addWidget(binder_.Make(wide, parent), 1);
    line->addWidget(binder_.Make(button, parent));
  };

  QVBoxLayout* p = page(Form.Step1Sheet);
  add(p, Form.lStep1Title);
  add(p, Form.lStep1Heading);
  p->addSpacing(6);
  add(p, Form.Label2);
  add(p, Form.Label11);
  p->addSpacing(6);
  for (TRadioButton* mode : Form.ModeButtons()) add(p, *mode);
  p->addStretch();

  p = page(Form.Step2RestoreSheet);
  add(p, Form.lStep2RestoreHeading);
  p->addSpacing(6);
  add(p, Form.lUndoFile);
  row(p, Form.edUndoFile, Form.btRestoreBrowse);
  p->addSpacing(6);
  add(p, Form.lRestoreNote);
  p->addStretch();

  p = page(Form.Step2ReplaceSheet);
  add(p, Form.lStep2ReplaceHeading);
  p->addSpacing(6);
  add(p, Form.rbDestProject);
  add(p, Form.rbDestFolder);
  p->addSpacing(6);
  add(p, Form.lReplaceNote);
  p->addStretch();

  p = page(Form.Step3ProjSheet);
  add(p, Form.lStep3ProjHeading);
  {
    auto* line = new QHBoxLayout;
    p->addLayout(line);
    QWidget* parent = p->parentWidget();
    line->addWidget(binder_.Make(Form.lbModules, parent), 1);
    auto* buttons = new QVBoxLayout;
    line->addLayout(buttons);
    buttons->addWidget(binder_.Make(Form.btSelect, parent));
    buttons->addWidget(binder_.Make(Form.btDeselect, parent));
    buttons->addStretch();
  }

  p = page(Form.Step3DirSheet);
  add(p, Form.lStep3DirHeading);
  p->addSpacing(6);
  add(p, Form.lDirectory);
  row(p, Form.cbDirectory, Form.btBrowseFolder);
  add(p, Form.chSubDirs);
  p->addStretch();

  p = page(Form.Step4Sheet);
  add(p, Form.lStep4Heading);
  p->addSpacing(6);
  add(p, Form.chMakeBackup);
  add(p, Form.lBackupFolder);
  row(p, Form.cbBackupDir, Form.btBrowseBackFolder);
  p->addSpacing(6);
  add(p, Form.chWriteLog);
  add(p, Form.lblLogNote);
  add(p, Form.chViewLog);
  p->addStretch();

  p = page(Form.FinalStepSheet);
  add(p, Form.lFinalHeading);
  p->addSpacing(6);
  add(p, Form.Label15);
  add(p, Form.lSummaryTitle);
  auto* scroll = new QScrollArea(p->parentWidget());
  scroll->setObjectName(ToQ(Form.SummaryScrollBox.Name));
  scroll->setWidgetResizable(true);
  auto* summary = static_cast<QLabel*>(binder_.Make(Form.lSummary, scroll));
  summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary->setMargin(4);
  scroll->setWidget(summary);
  p->addWidget(scroll, 1);

  // One height for every page, so the dialog keeps its size from step to step.
  stack->setFixedHeight(Form.Image1.Height + 40);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  buttons->addStretch();
  buttons->addWidget(binder_.Make(Form.btPrev, this));
  buttons->addWidget(binder_.Make(Form.btNext, this));
  buttons->addWidget(binder_.Make(Form.btFinish, this));
  buttons->addSpacing(12);
  buttons->addWidget(binder_.Make(Form.btCancel, this));

  Refresh();
}

void TWizardDialog::Refresh() {
  form_.Idle();
  binder_.Sync();
  setWindowTitle(ToQ(form_.Caption));
}

void TWizardDialog::PlaceOnScreen() {
  PlaceDialog(*this, form_);
}

void TWizardDialog::AfterEvent() {
  setWindowTitle(ToQ(form_.Caption));
  if (form_.ModalResult != mrNone) done(form_.ModalResult);
}

void TWizardDialog::reject() {
  if (form_.ModalResult == mrNone) {
    if (closing_)
      form_.CloseBox();
    else
      form_.PressEscape();
  }
  closing_ = false;
  done(form_.ModalResult == mrNone ? mrCancel : form_.ModalResult);
}

void TWizardDialog::closeEvent(QCloseEvent* Event) {
  closing_ = true;
  QDialog::closeEvent(Event);
}

}  // namespace vkr::qt
