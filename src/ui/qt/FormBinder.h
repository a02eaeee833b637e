#pragma once
#include <QObject>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/Forms.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;

namespace vkr::qt {

/// Binds the widgets of a dialog to the controls of its form model: each widget carries the
/// control's name as object name, shows the control's state after every Sync, and turns the
/// user's actions into the model's own operations (Click, UserSetText, ...). Every decision
/// stays in the model; after each user action the binder runs the model's idle work, syncs
/// the widgets and calls AfterEvent.
class TFormBinder : public QObject {
  Q_OBJECT
 public:
  /// Binds widgets to Form; AfterEvent runs after every user action (to end the dialog).
  TFormBinder(TForm& Form, std::function<void()> AfterEvent, QObject* Parent = nullptr);

  /// Creates the widget that shows Control (a label, button, check box, ...), parented to
  /// Parent and bound to the control.
  QWidget* Make(TControl& Control, QWidget* Parent);
  /// The widget bound to Control; nullptr when there is none.
  QWidget* WidgetOf(const TControl& Control) const;
  /// Copies the model's state into every bound widget.
  void Sync();
  /// Runs the model's idle work and syncs; then AfterEvent.
  void Changed();

 private:
  void Connect(TControl& Control, QWidget* Widget);
  // Copies one control's own state (text, items, checks) into its widget.
  void SyncControl(const TControl& control, QWidget* widget);
  static void SyncImage(const TImage& image, QLabel* view);
  static void SyncCombo(const TComboBox& combo, QComboBox* view);
  static void SyncList(const TCheckListBox& list, QListWidget* view);
  TForm& form_;
  std::function<void()> afterEvent_;
  std::map<const TControl*, QWidget*> widgets_;
  std::map<QString, QButtonGroup*> radioGroups_;
  TControl* lastFocus_ = nullptr;
  bool syncing_ = false;
};

/// A model string as a QString (the model holds UTF-8 or ANSI bytes; shown as UTF-8).
QString ToQ(const std::string& Text);
/// A QString as a model string.
std::string FromQ(const QString& Text);

}  // namespace vkr::qt
