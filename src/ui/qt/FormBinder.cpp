/*
 * Mirrors a model form of T-controls in Qt widgets. Make creates one widget per control and
 * connects its user signals back to the model. After each such event, Changed runs the form's Idle
 * step, then Sync copies every control's state into its widget, then the caller's callback runs.
 * The widgets_ map ties each control to its widget and is the only route from model to view. The
 * syncing_ flag marks the span in which Sync itself writes into the view.
 */
#include "ui/qt/FormBinder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>

#include "resources/RExpertRes.h"
#include "util/StringUtils.h"

namespace vkr::qt {

// Both directions treat std::string as UTF-8. Passing the size keeps embedded zero bytes.
QString ToQ(const std::string& Text) {
  return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

std::string FromQ(const QString& Text) {
  return Text.toUtf8().toStdString();
}

namespace {

// A line of a check list as shown: its text, then its note in brackets.
QString ItemText(const TCheckListBox::TItem& Item) {
  // With a note, SItemWithNote formats text and note together; an empty note shows the bare text.
  if (Item.Note.empty()) return ToQ(Item.Text);
  return ToQ(Format(res::SItemWithNote, Item.Text.c_str(), Item.Note.c_str()));
}

}  // namespace

TFormBinder::TFormBinder(TForm& Form, std::function<void()> AfterEvent, QObject* Parent)
    : QObject(Parent), form_(Form), afterEvent_(std::move(AfterEvent)) {}

QWidget* TFormBinder::Make(TControl& Control, QWidget* Parent) {
  QWidget* widget = nullptr;
  // Labels and images both become a QLabel; an image gets its pixmap later in SyncImage. A control
  // of any unlisted class gets a plain QWidget, which Sync still enables and shows. Qt parenting
  // makes Parent own every new widget.
  if (dynamic_cast<TLabel*>(&Control) || dynamic_cast<TImage*>(&Control)) {
    auto* label = new QLabel(Parent);
    if (auto* text = dynamic_cast<TLabel*>(&Control)) {
      label->setWordWrap(text->WordWrap);
      // PlainText keeps a caption that contains markup characters from being read as rich text.
      label->setTextFormat(Qt::PlainText);
      if (text->Bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
      }
    }
    widget = label;
  } else if (dynamic_cast<TButton*>(&Control)) {
    widget = new QPushButton(Parent);
  } else if (dynamic_cast<TCheckBox*>(&Control)) {
    widget = new QCheckBox(Parent);
  } else if (auto* radio = dynamic_cast<TRadioButton*>(&Control)) {
    auto* button = new QRadioButton(Parent);
    // Buttons on one container exclude one another, in the model as in the view.
    QButtonGroup*& group = radioGroups_[ToQ(radio->Parent)];
    if (!group) group = new QButtonGroup(this);
    group->addButton(button);
    widget = button;
  } else if (dynamic_cast<TEdit*>(&Control)) {
    widget = new QLineEdit(Parent);
  } else if (dynamic_cast<TComboBox*>(&Control)) {
    auto* combo = new QComboBox(Parent);
    // The user may type a value, but Enter does not add it to the list, which SyncCombo compares
    // against the model's Items.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    widget = combo;
  } else if (dynamic_cast<TCheckListBox*>(&Control)) {
    widget = new QListWidget(Parent);
  } else if (dynamic_cast<TPageControl*>(&Control)) {
    // A page control becomes a stacked widget with no tabs; SyncControl alone switches its pages.
    widget = new QStackedWidget(Parent);
  } else {
    widget = new QWidget(Parent);
  }
  widget->setObjectName(ToQ(Control.Name));
  widgets_[&Control] = widget;
  Connect(Control, widget);
  return widget;
}

QWidget* TFormBinder::WidgetOf(const TControl& Control) const {
  auto it = widgets_.find(&Control);
  return it == widgets_.end() ? nullptr : it->second;
}

// Only user-driven signals are connected (clicked, textEdited, activated), so the setText and
// setChecked calls in Sync do not feed back into the model. itemChanged has no user-only form,
// hence the syncing_ test.
void TFormBinder::Connect(TControl& Control, QWidget* Widget) {
  if (auto* button = dynamic_cast<TButton*>(&Control)) {
    // The static_cast holds because Make created the matching widget type under the same cast
    // test.
    connect(static_cast<QPushButton*>(Widget), &QPushButton::clicked, this, [this, button] {
      button->Click();
      Changed();
    });
  } else if (auto* check = dynamic_cast<TCheckBox*>(&Control)) {
    connect(static_cast<QCheckBox*>(Widget), &QCheckBox::clicked, this, [this, check] {
      check->Click();
      Changed();
    });
  } else if (auto* radio = dynamic_cast<TRadioButton*>(&Control)) {
    connect(static_cast<QRadioButton*>(Widget), &QRadioButton::clicked, this, [this, radio] {
      radio->Click();
      Changed();
    });
  } else if (auto* edit = dynamic_cast<TEdit*>(&Control)) {
    connect(static_cast<QLineEdit*>(Widget), &QLineEdit::textEdited, this,
            [this, edit](const QString& text) {
              edit->UserSetText(FromQ(text));
              Changed();
            });
  } else if (auto* combo = dynamic_cast<TComboBox*>(&Control)) {
    auto* box = static_cast<QComboBox*>(Widget);
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, combo](const QString& text) {
      combo->UserSetText(FromQ(text));
      Changed();
    });
    // Picking an item from the list does not emit textEdited, so the chosen text is taken from the
    // item here.
    connect(box, &QComboBox::activated, this, [this, combo, box](int index) {
      combo->UserSetText(FromQ(box->itemText(index)));
      Changed();
    });
  } else if (auto* list = dynamic_cast<TCheckListBox*>(&Control)) {
    connect(static_cast<QListWidget*>(Widget), &QListWidget::itemChanged, this,
            [this, list](QListWidgetItem* item) {
              if (syncing_) return;
              const int row = item->listWidget()->row(item);
              // A row outside the model's Items is ignored.
              if (row < 0 || row >= int(list->Items.size())) return;
              list->SetItemChecked(std::size_t(row), item->checkState() == Qt::Checked);
              // A tick the model refused goes back in the view too.
              Changed();
            });
  }
}

// Idle runs before Sync, so whatever it changes in the model is shown in the same pass.
// afterEvent_ runs last, with the view up to date.
void TFormBinder::Changed() {
  form_.Idle();
  Sync();
  if (afterEvent_) afterEvent_();
}

void TFormBinder::Sync() {
  syncing_ = true;
  // An exclusive QButtonGroup will not let setChecked(false) clear its checked button, so
  // exclusivity is off while model states are copied. Without this, a model with no radio checked
  // could not be shown.
  for (auto& group : radioGroups_) group.second->setExclusive(false);
  for (auto [control, widget] : widgets_) {
    widget->setEnabled(control->Enabled);
    // Pages are shown by their page control alone.
    if (!dynamic_cast<const TTabSheet*>(control) &&
        widget->isVisibleTo(widget->parentWidget()) != control->Visible)
      widget->setVisible(control->Visible);
    SyncControl(*control, widget);
  }
  for (auto& group : radioGroups_) group.second->setExclusive(true);
  // Focus moves only when ActiveControl changes, so focus moves made by the user are not undone on
  // every sync.
  if (form_.ActiveControl != lastFocus_) {
    lastFocus_ = form_.ActiveControl;
    if (QWidget* widget = lastFocus_ ? WidgetOf(*lastFocus_) : nullptr) widget->setFocus();
  }
  syncing_ = false;
}

void TFormBinder::SyncControl(const TControl& control, QWidget* widget) {
  if (auto* label = dynamic_cast<const TLabel*>(&control)) {
    auto* view = static_cast<QLabel*>(widget);
    // Compared before setting so an unchanged caption is not laid out again.
    if (view->text() != ToQ(label->Caption)) view->setText(ToQ(label->Caption));
    // Set once, so the label's mnemonic moves focus to the control's widget. WidgetOf gives null
    // for a focus control without a widget.
    if (label->FocusControl && !view->buddy()) view->setBuddy(WidgetOf(*label->FocusControl));
  } else if (auto* image = dynamic_cast<const TImage*>(&control)) {
    SyncImage(*image, static_cast<QLabel*>(widget));
  } else if (auto* button = dynamic_cast<const TButton*>(&control)) {
    auto* view = static_cast<QPushButton*>(widget);
    view->setText(ToQ(button->Caption));
    view->setDefault(button->Default);
  } else if (auto* check = dynamic_cast<const TCheckBox*>(&control)) {
    auto* view = static_cast<QCheckBox*>(widget);
    view->setText(ToQ(check->Caption));
    view->setChecked(check->Checked);
  } else if (auto* radio = dynamic_cast<const TRadioButton*>(&control)) {
    auto* view = static_cast<QRadioButton*>(widget);
    view->setText(ToQ(radio->Caption));
    view->setChecked(radio->Checked());
  } else if (auto* edit = dynamic_cast<const TEdit*>(&control)) {
    auto* view = static_cast<QLineEdit*>(widget);
    // Setting the same text would still move the cursor to the end while the user types, so it is
    // written only when it differs.
    if (view->text() != ToQ(edit->Text)) view->setText(ToQ(edit->Text));
    // A long path scrolls in its field; the tooltip shows it whole.
    view->setToolTip(view->text());
  } else if (auto* combo = dynamic_cast<const TComboBox*>(&control)) {
    SyncCombo(*combo, static_cast<QComboBox*>(widget));
  } else if (auto* list = dynamic_cast<const TCheckListBox*>(&control)) {
    SyncList(*list, static_cast<QListWidget*>(widget));
  } else if (auto* pages = dynamic_cast<const TPageControl*>(&control)) {
    auto* view = static_cast<QStackedWidget*>(widget);
    // An active page without a widget leaves the current page as it is.
    if (pages->ActivePage)
      if (QWidget* page = WidgetOf(*pages->ActivePage)) view->setCurrentWidget(page);
  }
}

void TFormBinder::SyncImage(const TImage& image, QLabel* view) {
  // Loaded only once: after the first pixmap is set, later changes to Bitmap are not shown.
  if (!view->pixmap().isNull()) return;
  if (!image.Bitmap.empty()) {
    // Bitmap holds a whole BMP file, such as VKRSidePicture builds, so it is decoded with the BMP
    // format forced.
    QImage picture = QImage::fromData(image.Bitmap.data(), int(image.Bitmap.size()), "BMP");
    view->setPixmap(QPixmap::fromImage(picture));
  } else if (image.StockIcon == TImage::TStockIcon::Question) {
    view->setPixmap(view->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  }
}

void TFormBinder::SyncCombo(const TComboBox& combo, QComboBox* view) {
  QStringList items;
  for (const auto& item : combo.Items) items << ToQ(item);
  QStringList shown;
  for (int i = 0; i < view->count(); ++i) shown << view->itemText(i);
  // Rebuilt only when the texts differ in content or order. Clearing also clears the edit text,
  // which is why the text is set after this step.
  if (shown != items) {
    view->clear();
    view->addItems(items);
  }
  if (view->currentText() != ToQ(combo.Text)) view->setEditText(ToQ(combo.Text));
  view->setToolTip(view->currentText());
}

void TFormBinder::SyncList(const TCheckListBox& list, QListWidget* view) {
  // Checks the count first, then each shown line against ItemText. A change to a single note
  // rebuilds the whole list.
  bool same = view->count() == int(list.Items.size());
  for (int i = 0; same && i < view->count(); ++i)
    same = view->item(i)->text() == ItemText(list.Items[std::size_t(i)]);
  if (!same) {
    view->clear();
    // Constructing an item with the view as its parent appends it.
    for (const auto& item : list.Items) new QListWidgetItem(ItemText(item), view);
  }
  // Flags and check states are written for every row on every pass. Sync has set syncing_, so the
  // itemChanged signals these writes raise are ignored.
  for (int i = 0; i < view->count(); ++i) {
    const TCheckListBox::TItem& item = list.Items[std::size_t(i)];
    QListWidgetItem* line = view->item(i);
    // A line that is not enabled is greyed and offers no check box to click.
    line->setFlags(item.Enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                : Qt::NoItemFlags);
    line->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace vkr::qt
