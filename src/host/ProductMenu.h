#pragma once
// The product-family menu of the host ("&Velkora" with its items) and the host application's
// services for an expert library. An expert library is a separate module with its own copies
// of the process-wide hooks (UI services, registry opener, busy indicator); the host hands its
// own through IKSHostApplication, which its services object answers for.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ToolsAPI.h"
#include "platform/UserRegistry.h"

namespace vkr {

class TUIServices;
class TBusyIndicator;

/// One item of a product sub-menu.
struct TKSMenuItem {
  std::string Caption;            ///< the text shown, with its '&' accelerator
  std::string Name;               ///< the component name of the item
  std::function<void()> OnClick;  ///< runs when the item is chosen
};

/// A product's sub-menu in the host: the items add-ins placed there, in order.
class TKSMenu {
 public:
  /// Calls OnChange after every change of the items (the host re-renders the menu).
  using TChangeEvent = std::function<void()>;

  /// Appends an item that calls OnClick when chosen. Throws vkr::Exception when an item of
  /// that Name exists. When OnChange raises, the item is taken away again and the error passes on.
  void AddWizard(const std::string& Caption, const std::string& Name,
                 std::function<void()> OnClick);
  /// Removes the item Name; false when there is none.
  bool RemoveItem(const std::string& Name);
  /// Removes every item (the host does so before it unloads the libraries that made them).
  void Clear();
  /// The item Name (compared exactly); nullptr when there is none.
  const TKSMenuItem* FindItem(const std::string& Name) const;
  /// Chooses the item Name as the user would; false when there is none.
  bool Click(const std::string& Name) const;
  /// The items, in menu order.
  const std::vector<TKSMenuItem>& Items() const { return FItems; }

  TChangeEvent OnChange;  ///< see TChangeEvent

 private:
  void Changed() const;
  std::vector<TKSMenuItem> FItems;
};

/// The product's entry in the host's menu bar with its sub-menu.
class TKSProductMenu {
 public:
  /// The menu of the product shown as Caption ("&Velkora").
  explicit TKSProductMenu(std::string Caption) : FCaption(std::move(Caption)) {}
  TKSProductMenu(const TKSProductMenu&) = delete;
  TKSProductMenu& operator=(const TKSProductMenu&) = delete;

  /// The menu bar caption.
  const std::string& Caption() const { return FCaption; }
  /// The product's sub-menu, into which experts add their items.
  TKSMenu& GetSubMenu() { return FSubMenu; }

 private:
  std::string FCaption;
  TKSMenu FSubMenu;
};

/// S without its accelerator markers: every single '&' is dropped, "&&" stands for one '&'.
std::string RemoveAmpersands(const std::string& S);

/// What the host application offers an expert library beside the open-tools services.
class IKSHostApplication : public IUnknown {
 public:
  /// {5C3A9E21-7B4D-4F10-9D2E-3A6B8C0F1E57}
  static constexpr TGUID IID = TGUID::Parse("{5C3A9E21-7B4D-4F10-9D2E-3A6B8C0F1E57}");
  /// The product menu; nullptr when the host has none.
  virtual TKSProductMenu* GetProductMenu() = 0;
  /// The host's dialogs, message boxes and exception display; nullptr for none.
  virtual TUIServices* GetUIServices() = 0;
  /// Opens the per-user settings store; an empty function keeps the library's default.
  virtual TUserRegistryOpener GetRegistryOpener() = 0;
  /// The host's busy display; nullptr for none.
  virtual TBusyIndicator* GetBusyIndicator() = 0;
};

/// The Velkora product menu of the host, found through BorlandIDEServices. Throws
/// vkr::Exception when the host offers none.
TKSProductMenu& Menu();

/// Installs the host application's UI services, registry opener and busy indicator (the ones
/// it offers) as this module's own; does nothing when Services offers no IKSHostApplication.
/// True when the host application was found.
bool ConnectHostApplication(const std::shared_ptr<IUnknown>& Services);

}  // namespace vkr
