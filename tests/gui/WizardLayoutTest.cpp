// The dialogs laid out from their content: at larger fonts (and, run again by CTest with
// QT_SCALE_FACTOR=2, at twice the scale) no text on any page is cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>

#include "GuiApp.h"
#include "expert/SaveWarn.h"
#include "replace/ReplaceOptions.h"
#include "target/VKRWizard.h"
#include "ui/qt/SaveWarnDialog.h"
#include "ui/qt/WizardDialog.h"

namespace vkr::testing {
namespace {

// Sets the application font to Points for the scope.
class TFontScope {
 public:
  // Keeps the current application font so the destructor can put it back.
  explicit TFontScope(int Points) : old_(QApplication::font()) {
    QFont font = old_;
    font.setPointSize(Points);
    QApplication::setFont(font);
  }
  // Restores the font so later tests start with the usual size.
  ~TFontScope() { QApplication::setFont(old_); }
  // Copying is deleted so that only one object ever restores the saved font.
  TFontScope(const TFontScope&) = delete;
  TFontScope& operator=(const TFontScope&) = delete;

 private:
  QFont old_;
};

bool InScrollArea(const QWidget* w) {
  // Walks up the parent chain. A widget anywhere inside a scroll area may be larger than what is
  // visible by design, so callers skip it.
  for (; w; w = w->parentWidget())
    if (qobject_cast<const QScrollArea*>(w)) return true;
  return false;
}

// The texts of Dialog shown now that do not fit their widget, one line each.
std::vector<std::string> Clipped(QWidget& Dialog) {
  std::vector<std::string> out;
  for (QLabel* label : Dialog.findChildren<QLabel*>()) {
    // Hidden, empty and scrolled labels are skipped. Only text a user can see and that cannot
    // scroll is judged.
    if (!label->isVisibleTo(&Dialog) || label->text().isEmpty() || InScrollArea(label)) continue;
    const QString name = label->objectName();
    if (label->wordWrap()) {
      // For a wrapping label the height it needs at its current width is compared with its actual
      // height.
      const int needs = label->heightForWidth(label->width());
      if (needs > label->height())
        out.push_back(name.toStdString() + ": needs " + std::to_string(needs) + " px, has " +
                      std::to_string(label->height()));
    } else {
      QString text = label->text();
      // The ampersand only marks the mnemonic and is not drawn. "&Next" is therefore measured as
      // "Next".
      text.remove('&');
      const int needs = label->fontMetrics().horizontalAdvance(text);
      if (needs > label->contentsRect().width())
        out.push_back(name.toStdString() + ": needs " + std::to_string(needs) + " px, has " +
                      std::to_string(label->contentsRect().width()));
    }
  }
  for (QAbstractButton* button : Dialog.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&Dialog) || InScrollArea(button)) continue;
    // A button's size hint covers its text and any indicator, so a button smaller than its hint in
    // either direction cuts something.
    const QSize needs = button->sizeHint();
    if (needs.width() > button->width() || needs.height() > button->height())
      out.push_back(button->objectName().toStdString() + ": needs " +
                    std::to_string(needs.width()) + "x" + std::to_string(needs.height()));
  }
  return out;
}

TEST(WizardLayout, NoTextIsCutOnAnyPageAtAnyFontSize) {
  GuiApp();
  TReplaceOptions options{"BDE/IBX"};
  // Three font sizes are tried, each with a fresh form and dialog built under that font.
  for (int points : {9, 12, 14}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    TFontScope font(points);
    TVKRWizardForm form;
    form.FProductName = "Velkora";
    form.FOptions = &options;
    form.SetNames(options.Name, "Velkora");
    // The form is readied before the dialog is built, as the expert would do before showing it.
    form.FormShow();
    qt::TWizardDialog dialog(form);
    dialog.show();
    // Processing events lets layout and show handling finish before anything is measured.
    QApplication::processEvents();
    // Taken on the first page. Every other page must show at the same size.
    const QSize size = dialog.size();
    auto* stack = dialog.findChild<QStackedWidget*>("StepsPageControl");
    ASSERT_NE(stack, nullptr);
    for (int page = 0; page < stack->count(); ++page) {
      stack->setCurrentIndex(page);
      QApplication::processEvents();
      EXPECT_EQ(Clipped(dialog), std::vector<std::string>{})
          << stack->currentWidget()->objectName().toStdString();
      EXPECT_EQ(dialog.size(), size) << "the dialog keeps one size from step to step";
    }
    // Sized from its content, not by the user.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    auto* summary = dialog.findChild<QScrollArea*>("SummaryScrollBox");
    ASSERT_NE(summary, nullptr);
    // The summary area must have room for at least eight lines at the current font.
    EXPECT_GE(summary->height(), summary->fontMetrics().lineSpacing() * 8);
    dialog.done(0);
  }
}

TEST(WizardLayout, ConfirmationFitsItsTextAtAnyFontSize) {
  GuiApp();
  for (int points : {9, 14}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    TFontScope font(points);
    TSaveWarnForm form;
    // The restore texts are used, the longer of the two confirmation captions.
    form.lblWarn.Caption = "Old files will be restored from backup. Continue?";
    form.lblNote.Caption = "Current project will be closed.";
    qt::TSaveWarnDialog dialog(form);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(Clipped(dialog), std::vector<std::string>{});
    dialog.done(0);
  }
}

}  // namespace
}  // namespace vkr::testing
