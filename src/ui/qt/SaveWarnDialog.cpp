/*
 * Shows the save warning for a TSaveWarnForm. The binder creates one widget per model control, and
 * the constructor arranges them in a grid with the check box and the buttons below. After each
 * user action the binder's callback closes the dialog with the model's result, if the model has
 * set one. Escape and the close box do not close it directly: they go through DismissedResult, so
 * the model decides the answer.
 */
#include "ui/qt/SaveWarnDialog.h"

#include <utility>

#include "ui/qt/WizardDialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vkr::qt {

TSaveWarnDialog::TSaveWarnDialog(TSaveWarnForm& Form, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      form_(Form),
      binder_(
          Form,
          [this] {
            // The dialog stays open while the model has set no result, for example after the check
            // box is toggled.
            if (form_.ModalResult != mrNone) done(form_.ModalResult);
          },
          this) {
  setObjectName(ToQ(Form.Name));
  auto* outer = new QVBoxLayout(this);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  outer->setContentsMargins(14, 14, 14, 12);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  auto* icon = static_cast<QLabel*>(binder_.Make(Form.Image1, this));
  icon->setFixedSize(Form.Image1.Width, Form.Image1.Height);
  // The icon spans both text rows and stays top-aligned beside them.
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  auto* warn = binder_.Make(Form.lblWarn, this);
  warn->setMinimumWidth(320);
  grid->addWidget(warn, 0, 1, 1, 2);
  grid->addWidget(binder_.Make(Form.Label2, this), 1, 1, Qt::AlignTop);
  grid->addWidget(binder_.Make(Form.lblNote, this), 1, 2, Qt::AlignTop);
  // Column 2, the note, takes any spare width, so the question and the note line up at column 1.
  grid->setColumnStretch(2, 1);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  outer->addSpacing(10);
  outer->addWidget(binder_.Make(Form.chkDontAsk, this));
  outer->addSpacing(6);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  buttons->addStretch();
  buttons->addWidget(binder_.Make(Form.OKBtn, this));
  buttons->addWidget(binder_.Make(Form.CancelBtn, this));
  // Idle and Sync run before the focus is set, so the widgets already show the model's enabled
  // states.
  Refresh();
  // The question is answered with Enter or Space; the check box would take the focus first.
  binder_.WidgetOf(Form.OKBtn)->setFocus();
}

void TSaveWarnDialog::Refresh() {
  form_.Idle();
  binder_.Sync();
  setWindowTitle(ToQ(form_.Caption));
}

void TSaveWarnDialog::reject() {
  // exchange reads the close-box flag and clears it, so a later Escape is not taken for the close
  // box.
  done(DismissedResult(form_, std::exchange(closing_, false)));
}

void TSaveWarnDialog::closeEvent(QCloseEvent* Event) {
  // QDialog::closeEvent calls reject, which reads this flag to tell the close box apart from
  // Escape.
  closing_ = true;
  QDialog::closeEvent(Event);
}

}  // namespace vkr::qt
