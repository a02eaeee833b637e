/*
 * Builds the wizard's view and places dialogs on screen. TWizardDialog creates every page of
 * StepsPageControl through the binder into a stacked widget, in the order of the Build calls. It
 * syncs the widgets, then fixes the page size once so that every step has the same dialog size.
 * After each user action AfterEvent either ends the dialog with the model's result or moves the
 * focus on a page change. DismissedResult, used by this dialog and the save warning, lets the
 * model answer Escape and the close box before the dialog ends.
 */
#include "ui/qt/WizardDialog.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace vkr::qt {

namespace {

// Page widths and heights in lines of the dialog's font, so that the pages grow with it.
constexpr int kPageColumns = 58;
// The summary box shows at least this many lines before it scrolls.
constexpr int kSummaryLines = 9;

// The indent of a control that depends on the check box above it: under the box's text.
int CheckIndent(const QWidget& Widget) {
  // The width of the check box indicator plus the gap before its text, in the current style.
  const QStyle* style = Widget.style();
  return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &Widget) +
         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &Widget);
}

}  // namespace

void PlaceDialog(QDialog& Dialog, const TForm& Form) {
  // Sizes the dialog first, so the width and height it is placed with are final.
  Dialog.adjustSize();
  const QRect wanted(Form.Left, Form.Top, Dialog.width(), Dialog.height());
  // A stored position is used only if its top-left lies in some screen's available area.
  // Left=-2000 off every screen, for example, falls through to centring.
  if (Form.Position == TPosition::poDesigned) {
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().contains(wanted.topLeft()) &&
          screen->availableGeometry().intersects(wanted)) {
        Dialog.move(wanted.topLeft());
        return;
      }
  }
  // Centres on the dialog's own screen, or on the primary screen; with no screen at all, Qt's
  // placement is kept.
  QScreen* screen = Dialog.screen() ? Dialog.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // frameGeometry includes the title bar, so the centred box is the whole window.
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

  // The stack is the view of StepsPageControl. The three Build calls below add its pages in order.
  stack_ = static_cast<QStackedWidget*>(binder_.Make(Form.StepsPageControl, this));
  // The pages are as wide as some sixty characters of the font in use.
  stack_->setMinimumWidth(fontMetrics().averageCharWidth() * kPageColumns);
  body->addWidget(stack_, 1);
  BuildModePages();
  BuildFilePages();
  BuildLastPages();
  BuildButtons(outer);
  // Refresh also records the starting page, so the first AfterEvent does not treat it as a page
  // change.
  Refresh();
  FitPages();
}

void TWizardDialog::FitPages() {
  // Every page as high as the highest needs at the page width (wrapped text included), and
  // never lower than the picture: the dialog keeps one size from step to step, whatever the
  // font, and nothing is cut. Measured with the texts in place, after the style has set the
  // widgets' fonts.
  ensurePolished();
  // The width is at least the minimum set from the font, more if a page asks for it.
  const int width = std::max(stack_->minimumWidth(), stack_->sizeHint().width());
  int height = form_.Image1.Height;
  for (int i = 0; i < stack_->count(); ++i) {
    QWidget* page = stack_->widget(i);
    const int needs =
        page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    height = std::max({height, needs, page->minimumSizeHint().height()});
  }
  // The fixed size keeps the dialog the same size on every page.
  stack_->setFixedSize(width, height);
}

QVBoxLayout* TWizardDialog::Page(TTabSheet& sheet) {
  QWidget* widget = binder_.Make(sheet, stack_);
  stack_->addWidget(widget);
  auto* layout = new QVBoxLayout(widget);
  // Only a left margin of 8 pixels, separating the page from the picture.
  layout->setContentsMargins(8, 0, 0, 0);
  return layout;
}

QWidget* TWizardDialog::Add(QBoxLayout* layout, TControl& control) {
  // A nested layout reports the page widget it lies in; the dialog is the parent only when no
  // widget is found.
  QWidget* w = binder_.Make(control, layout->parentWidget() ? layout->parentWidget() : this);
  layout->addWidget(w);
  return w;
}

QVBoxLayout* TWizardDialog::Indented(QVBoxLayout* layout) {
  auto* under = new QVBoxLayout;
  // Indents the dependent controls by CheckIndent, so they start under the check box's text.
  under->setContentsMargins(CheckIndent(*this), 0, 0, 0);
  layout->addLayout(under);
  return under;
}

void TWizardDialog::Row(QVBoxLayout* layout, TControl& wide, TControl& button) {
  auto* line = new QHBoxLayout;
  layout->addLayout(line);
  QWidget* parent = layout->parentWidget();
  // The wide control takes the row's spare width, and the button keeps its own size.
  line->addWidget(binder_.Make(wide, parent), 1);
  line->addWidget(binder_.Make(button, parent));
}

void TWizardDialog::BuildModePages() {
  TWizardForm& Form = form_;
  QVBoxLayout* p = Page(Form.Step1Sheet);
  Add(p, Form.lStep1Title);
  Add(p, Form.lStep1Heading);
  p->addSpacing(6);
  Add(p, Form.Label2);
  Add(p, Form.Label11);
  p->addSpacing(6);
  // One radio button per mode, in the order ModeButtons returns them.
  for (TRadioButton* mode : Form.ModeButtons()) Add(p, *mode);
  p->addStretch();

  p = Page(Form.Step2RestoreSheet);
  Add(p, Form.lStep2RestoreHeading);
  p->addSpacing(6);
  Add(p, Form.lUndoFile);
  Row(p, Form.edUndoFile, Form.btRestoreBrowse);
  p->addSpacing(6);
  Add(p, Form.lRestoreNote);
  p->addStretch();

  p = Page(Form.Step2ReplaceSheet);
  Add(p, Form.lStep2ReplaceHeading);
  p->addSpacing(6);
  Add(p, Form.rbDestProject);
  Add(p, Form.rbDestFolder);
  p->addSpacing(6);
  Add(p, Form.lReplaceNote);
  p->addStretch();
}

void TWizardDialog::BuildFilePages() {
  TWizardForm& Form = form_;
  QVBoxLayout* p = Page(Form.Step3ProjSheet);
  Add(p, Form.lStep3ProjHeading);
  auto* line = new QHBoxLayout;
  p->addLayout(line);
  QWidget* parent = p->parentWidget();
  line->addWidget(binder_.Make(Form.lbModules, parent), 1);
  auto* buttons = new QVBoxLayout;
  line->addLayout(buttons);
  buttons->addWidget(binder_.Make(Form.btSelect, parent));
  buttons->addWidget(binder_.Make(Form.btDeselect, parent));
  buttons->addStretch();

  p = Page(Form.Step3DirSheet);
  Add(p, Form.lStep3DirHeading);
  p->addSpacing(6);
  Add(p, Form.lDirectory);
  Row(p, Form.cbDirectory, Form.btBrowseFolder);
  Add(p, Form.chSubDirs);
  p->addStretch();
}

void TWizardDialog::BuildLastPages() {
  TWizardForm& Form = form_;
  QVBoxLayout* p = Page(Form.Step4Sheet);
  Add(p, Form.lStep4Heading);
  p->addSpacing(6);
  Add(p, Form.chMakeBackup);
  QVBoxLayout* under = Indented(p);
  Add(under, Form.lBackupFolder);
  Row(under, Form.cbBackupDir, Form.btBrowseBackFolder);
  p->addSpacing(6);
  Add(p, Form.chWriteLog);
  under = Indented(p);
  Add(under, Form.lblLogNote);
  Add(under, Form.chViewLog);
  p->addSpacing(6);
  Add(p, Form.chComplete);
  p->addStretch();

  p = Page(Form.FinalStepSheet);
  Add(p, Form.lFinalHeading);
  p->addSpacing(6);
  Add(p, Form.Label15);
  Add(p, Form.lSummaryTitle);
  // The scroll area has no model control of its own, so it only takes the summary box's name.
  auto* scroll = new QScrollArea(p->parentWidget());
  scroll->setObjectName(ToQ(Form.SummaryScrollBox.Name));
  // Resizable, so the label gets the area's width and wraps its text instead of scrolling
  // sideways.
  scroll->setWidgetResizable(true);
  scroll->setMinimumHeight(fontMetrics().lineSpacing() * kSummaryLines);
  auto* summary = static_cast<QLabel*>(binder_.Make(Form.lSummary, scroll));
  summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  summary->setMargin(4);
  scroll->setWidget(summary);
  p->addWidget(scroll, 1);
}

void TWizardDialog::BuildButtons(QVBoxLayout* outer) {
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  buttons->addStretch();
  buttons->addWidget(binder_.Make(form_.btPrev, this));
  buttons->addWidget(binder_.Make(form_.btNext, this));
  buttons->addWidget(binder_.Make(form_.btFinish, this));
  // The gap sets Cancel apart from the Back/Next/Finish group.
  buttons->addSpacing(12);
  buttons->addWidget(binder_.Make(form_.btCancel, this));
}

void TWizardDialog::Refresh() {
  form_.Idle();
  binder_.Sync();
  setWindowTitle(ToQ(form_.Caption));
  // Records the page shown now, the reference AfterEvent uses to detect a page change.
  shownPage_ = form_.StepsPageControl.ActivePage;
}

void TWizardDialog::PlaceOnScreen() {
  PlaceDialog(*this, form_);
}

void TWizardDialog::AfterEvent() {
  setWindowTitle(ToQ(form_.Caption));
  // Once the model sets a result, the dialog ends with it and nothing else runs.
  if (form_.ModalResult != mrNone) {
    done(form_.ModalResult);
    return;
  }
  // A new page: the focus goes to the button Enter presses. Left to Qt, it would leave the
  // button just disabled ("Next >" on the last page) for the next one in line, Cancel.
  if (form_.StepsPageControl.ActivePage != shownPage_) {
    shownPage_ = form_.StepsPageControl.ActivePage;
    // The focus goes to Finish when the model made it the default button, otherwise to Next.
    TButton& press = form_.btFinish.Default ? form_.btFinish : form_.btNext;
    if (QWidget* button = binder_.WidgetOf(press)) button->setFocus();
  }
}

int DismissedResult(TForm& Form, bool ByCloseBox) {
  // The model is asked only if it has no result yet: CloseBox for the close box, PressEscape for
  // Escape. If it still sets none, the answer is mrCancel.
  if (Form.ModalResult == mrNone) {
    if (ByCloseBox)
      Form.CloseBox();
    else
      Form.PressEscape();
  }
  return Form.ModalResult == mrNone ? mrCancel : Form.ModalResult;
}

void TWizardDialog::reject() {
  // Same dismissal path as the save warning; exchange clears the close-box flag after one use.
  done(DismissedResult(form_, std::exchange(closing_, false)));
}

void TWizardDialog::closeEvent(QCloseEvent* Event) {
  // QDialog::closeEvent calls reject, which reads this flag to tell the close box apart from
  // Escape.
  closing_ = true;
  QDialog::closeEvent(Event);
}

}  // namespace vkr::qt
